// Reads and writes a generated document of about 10 MB with nimbjson and, for comparison, with
// nlohmann-json, both from the same text.
//
// The document is shaped like a large song document: tracks of measures of events with notes,
// mixing objects, arrays, integers, doubles, booleans, nulls and short UTF-8 strings. It uses
// only standard JSON (double quotes, the escapes \n, \" and \\), so both libraries read it.

#include "foundation/json/Parser.h"
#include "foundation/json/Writer.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <random>
#include <string>

namespace {

using nimbjson::json;

// Decimal megabytes, compared with the size of the written text and not with memory use.
constexpr std::size_t kTargetBytes = 10 * 1000 * 1000;

// Each field draws from the shared generator in turn, so adding, removing or reordering a draw
// changes all the content after it.
json makeNote(std::mt19937& random) {
    json note;
    note["string"] = static_cast<int>(random() % 6);
    note["fret"] = static_cast<int>(random() % 24);
    // Dividing by 7 gives mostly long fractions, such as 100 / 7 = 14.2857..., so number reading
    // and writing handle many digits.
    note["velocity"] = static_cast<double>(random() % 1000) / 7.0;
    note["tied"] = random() % 4 == 0;
    // About one note in five gets a string with quotes, a line break and a two-byte UTF-8
    // character; the others get null.
    note["effect"] = random() % 5 == 0 ? json("slide \"up\"\n\xC3\xA9") : json();
    return note;
}

json makeMeasure(std::mt19937& random, int index) {
    json measure;
    measure["index"] = index;
    // The offset puts every value beyond 32 bits: index 199 gives 398,000 + 5,000,000,000 =
    // 5,000,398,000. The cast makes the multiplication 64-bit as well.
    measure["startMs"] = static_cast<long long>(index) * 2000 + 5'000'000'000LL;
    measure["tempo"] = 60.0 + static_cast<double>(random() % 12000) / 100.0;
    measure["marker"] = "Verse \\" + std::to_string(index);
    json events(nimbjson::Type::Array);
    for (int e = 0; e < 4; ++e) {
        json event;
        // A power of two from 1 to 16.
        event["duration"] = 1 << (random() % 5);
        event["dotted"] = random() % 3 == 0;
        json notes(nimbjson::Type::Array);
        // The count of one to three notes is drawn once, in the initializer; drawing it in the
        // condition would change the limit at each pass.
        for (int n = 0, count = 1 + static_cast<int>(random() % 3); n < count; ++n)
            notes.push_back(makeNote(random));
        event["notes"] = std::move(notes);
        events.push_back(std::move(event));
    }
    measure["events"] = std::move(events);
    return measure;
}

// Grows the document measure by measure until its text reaches the target size.
const std::string& documentText() {
    // Built on the first call and then kept, since the library may call a benchmark function
    // several times while it settles the iteration count. The fixed seed gives the same content on
    // each run.
    static const std::string text = [] {
        std::mt19937 random(42);
        json document;
        document["fileVersion"] = 1;
        document["uuid"] = "0b6f3e52-93a4-4d2c-9c1e-3f0e6f1a2b7d";
        json tracks(nimbjson::Type::Array);
        const int measuresPerTrack = 200;
        std::string written;
        // The size is checked after whole tracks, so the text ends up somewhat above the target,
        // by less than one track's text.
        for (int t = 0; written.size() < kTargetBytes; ++t) {
            json track;
            track["name"] = "Guitar " + std::to_string(t);
            track["tuning"] = "EADGBE";
            json measures(nimbjson::Type::Array);
            for (int m = 0; m < measuresPerTrack; ++m) measures.push_back(makeMeasure(random, m));
            track["measures"] = std::move(measures);
            tracks.push_back(std::move(track));
            // Assigned without a move, because the next pass appends to the same array.
            document["tracks"] = tracks;
            written = nimbjson::Writer(document).toString(2);
        }
        return written;
    }();
    return text;
}

// The text is fetched before the loop, which keeps its generation out of the timing; the parsed
// value is destroyed inside the loop, so freeing it is part of the figure.
void BM_NimbjsonParse(benchmark::State& state) {
    const std::string& text = documentText();
    for (auto _ : state) {
        json value = nimbjson::Parser(text).parse();
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["document_bytes"] = static_cast<double>(text.size());
}

void BM_NlohmannParse(benchmark::State& state) {
    const std::string& text = documentText();
    for (auto _ : state) {
        nlohmann::json value = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_NimbjsonWrite(benchmark::State& state) {
    const std::string& text = documentText();
    // Parsed once outside the loop, so that writing alone is timed.
    const json value = nimbjson::Parser(text).parse();
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string out = nimbjson::Writer(value).toString(2);
        // Sums the real output sizes, so each library's throughput rests on the text it wrote
        // itself, even if the two format numbers differently.
        bytes += out.size();
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void BM_NlohmannWrite(benchmark::State& state) {
    const std::string& text = documentText();
    const nlohmann::json value = nlohmann::json::parse(text);
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string out = value.dump(2);
        bytes += out.size();
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

BENCHMARK(BM_NimbjsonParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NlohmannParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NimbjsonWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NlohmannWrite)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
