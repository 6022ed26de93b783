// Real files: every track of every corpus file builds all its measure views, with every part of
// the strip switched on, without an exception or an error line.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "document/model/MeasureHeader.h"
#include "import/tab/TabImporter.h"
#include "tests/support/Corpus.h"
#include "tests/support/LogCapture.h"
#include "tests/views/StripFixture.h"
#include "views/MeasureView2d.h"

namespace marqo {
namespace {

namespace fs = std::filesystem;

// Its result becomes the suite's parameter list, so it runs before any fixture exists. A format
// folder that is absent is skipped, so with no corpus at all the list is empty. Names are relative
// to the corpus folder, as in "gp5/" plus the file name, and the test joins them to that folder
// again.
std::vector<std::string> corpusNames() {
    std::vector<std::string> names;
    for (const char* dir : {"gp3", "gp4", "gp5", "gp6", "gp7", "gp8"}) {
        const fs::path folder = testing::corpusGpDir() / dir;
        if (!fs::is_directory(folder)) continue;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(fs::relative(entry.path(), testing::corpusGpDir()).generic_string());
    }
    // Directory iteration has no defined order; sorting keeps the case order the same between runs
    // and machines.
    std::sort(names.begin(), names.end());
    return names;
}

// One asset folder for every file of the corpus.
class StripCorpusTest : public ::testing::TestWithParam<std::string> {
  protected:
    static void SetUpTestSuite() {
        assets = std::make_unique<testing::StripAssets>(
            R"j({"debug": {"overviewShowLockTime": true, "overviewShowRealTime": true},
            "strip": {"tabulature": {"materialsPrefix": "t", "showTrackName": true, "showSectionName": true,
            "showLyrics": true, "showEndingTimeLock": true, "notesRotation": 0.3,
            "stringColor": {"0": "RGB(255,0,0)", "1": "RGB(0,255,0)"}}}})j");
    }
    // Releases the context and its temporary folder at the suite's end instead of leaving them to
    // static destruction.
    static void TearDownTestSuite() { assets.reset(); }
    static inline std::unique_ptr<testing::StripAssets> assets;
};

TEST_P(StripCorpusTest, EveryTrackBuildsAllItsMeasureViews) {
    SV_REQUIRE_CORPUS();
    auto document = TabImporter().importFromFile(testing::corpusGpDir() / GetParam());
    ASSERT_TRUE(document);
    // Locked measures show their mark and debug text too.
    for (size_t i = 0; i < document->measureHeaders.size(); i += 3)
        document->measureHeaders[i]->endLockMs = document->measureHeaders[i]->getEndMs();

    const MeasureConfig config(assets->context->config, "strip");
    // Import, configuration and this pump come before the log capture, which is there for what the
    // views log while building.
    assets->context->scheduler.pump(1);
    auto zoom = TimeZoomController::create(200, 10, 1000);
    testing::LogCapture log;
    for (const auto& track : document->tracks) {
        auto root = brisel::Node::createChild(nullptr, 0);
        const float height = static_cast<float>(track->tuning.size()) * config.lineDistance;
        for (const auto& measure : track->measures) {
            MeasureView2d view(assets->context, measure, config, zoom);
            // The factor 0.2 is the zoom's 200 pixels per second in pixels per millisecond: a
            // measure from 2000 to 4000 ms spans x 400 to 800.
            view.rect = {static_cast<float>(measure->header->getBeginMs()) * 0.2f, 0,
                         static_cast<float>(measure->header->getEndMs()) * 0.2f, height};
            // The view's own rectangle serves as the visible area, so each measure counts as in
            // view and has to build its node.
            ASSERT_NO_THROW(view.updateVisibility(root, view.rect)) << track->name;
            ASSERT_TRUE(view.node) << track->name;
        }
        // Pumped while the capture is still alive, so that errors from work the views queued count
        // too.
        assets->context->scheduler.pump(1);
    }
    EXPECT_TRUE(log.withPrefix("Strumvane E: ").empty());
    // No severity in this prefix: a Brisel line of any level fails the case.
    EXPECT_TRUE(log.withPrefix("Brisel").empty());
}

// With an empty corpus list no case is generated, which googletest would otherwise report as a
// failure.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(StripCorpusTest);
INSTANTIATE_TEST_SUITE_P(Corpus, StripCorpusTest, ::testing::ValuesIn(corpusNames()),
                         testing::corpusCaseName<::testing::TestParamInfo<std::string>>);

}  // namespace
}  // namespace marqo
