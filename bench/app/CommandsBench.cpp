// What a command line costs: one line through the registry (split, lookup, run, listener), and
// the state queries with which the menu and the toolbar refresh 60 items after every line.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "document/model/Document.h"
#include "foundation/base/Log.h"
#include "tests/support/app/TestApplication.h"

namespace {

using marqo::testing::TestApplication;

// The application with its registered commands and an open document; the log goes nowhere.
std::unique_ptr<TestApplication> benchApplication() {
    marqo::setLogSink([](std::string_view) {});
    auto app = std::make_unique<TestApplication>();
    app->documents.findOrAdd(marqo::Document::create());
    return app;
}

// 60 lines as a menu and toolbar hold them: every command, some with an argument.
std::vector<std::string> menuLines() {
    const char* names[] = {"PlayPause",        "Restart",         "Stop",           "RewindToBegin",
                           "RepeatModeToggle", "RunUpToggle",     "Undo",           "Redo",
                           "Overview",         "Marqo2d",         "Marqo25d",       "Marqo3d",
                           "Library",          "AddBackingTrack", "AddCoverImage",  "RemoveBackingTrack",
                           "RemoveCoverImage", "ReloadConfig",    "Open",           "Save",
                           "SaveAs",           "ImportTab",       "Reimport",       "ReimportFrom",
                           "CloseDocument",    "AddLibrary",      "Exit",           "About",
                           "ToggleDebugHud",   "CheckUpdate",     "FFmpegSettings", "DocInfo"};
    std::vector<std::string> lines(std::begin(names), std::end(names));
    for (int i = 1; lines.size() < 60; ++i) {
        for (const char* withArgument :
             {"Track ", "SetSection ", "SelectLyricLine ", "Language ", "Speed "}) {
            if (lines.size() < 60) lines.push_back(withArgument + std::to_string(i));
        }
    }
    return lines;
}

void BM_ExecuteOneLine(benchmark::State& state) {
    auto app = benchApplication();
    int notified = 0;
    app->context->commands->setListener([&] { ++notified; });
    for (auto _ : state) app->executeCommand("Speed Up 10");
    benchmark::DoNotOptimize(notified);
}
BENCHMARK(BM_ExecuteOneLine);

void BM_QueryStatesOf60MenuLines(benchmark::State& state) {
    auto app = benchApplication();
    const std::vector<std::string> lines = menuLines();
    int enabled = 0;
    for (auto _ : state) {
        for (const std::string& line : lines) {
            app->context->commands->queryState(line, [&](CommandState s) { enabled += s.enabled; });
        }
    }
    benchmark::DoNotOptimize(enabled);
}
BENCHMARK(BM_QueryStatesOf60MenuLines);

}  // namespace

BENCHMARK_MAIN();
