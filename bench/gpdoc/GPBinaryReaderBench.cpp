// Time to read a Guitar Pro file held in memory, and to write out the repeats of a long song.
//  - BM_ReadLargestCorpusFile: the largest GP3/GP4/GP5 file of the shared corpus.
//  - BM_ReadGenerated2000Bars8Tracks: a GP5.10 file of 2,000 measures and 8 tracks; each measure
//    holds eight eighth notes of one to three notes, every fourth with a bend or a slide, a mix
//    table change every 16 measures and a repeat every 8 measures.
//  - BM_PlayOrderGenerated: the play order of that song.
//  - BM_PlayOrderOpensWithoutClose: 20,000 repeat opens and no close among 90,000 measures.

#include "GPTestWriter.h"
#include "document/playorder/RepeatExpander.h"
#include "import/gpdoc/GPBinaryReader.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Keeps the first file met of the greatest size, since the comparison is strict, and passes over a
// format folder that isn't there. With no file found, the path stays empty, the stream fails to
// open and the result is an empty vector, which the caller has to check; name is then empty too.
std::vector<char> largestCorpusFile(std::string& name) {
    fs::path largest;
    uintmax_t largestSize = 0;
    for (const char* dir : {"gp3", "gp4", "gp5"}) {
        const fs::path folder = fs::path(SV_TESTDATA_DIR) / "gp" / dir;
        if (!fs::is_directory(folder)) continue;
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.file_size() > largestSize) {
                largestSize = entry.file_size();
                largest = entry.path();
            }
        }
    }
    name = largest.filename().string();
    std::ifstream in(largest, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// Every value is computed from the measure, track, beat and note indices, so each run builds the
// same song and timings stay comparable.
gpdoc::GPDocument generatedSong() {
    constexpr int kMeasures = 2000;
    constexpr int kTracks = 8;
    gpdoc::GPDocument doc;
    doc.title = u8"Generated";
    for (int m = 0; m < kMeasures; ++m) {
        gpdoc::MeasureHeader h;
        if (m == 0) {
            h.numerator = 4;
            h.denominator = 4;
            // Four groups of two add up to the eight beats put into every measure below.
            h.beams = std::vector<uint32_t>{2, 2, 2, 2};
        }
        // Opens fall on measures 0, 8, 16 and closes on 7, 15, 23. Because 2,000 is a multiple of
        // 8, the last section closes at measure 1999 and no open is left unmatched.
        h.repeatOpen = m % 8 == 0;
        h.repeatClose = m % 8 == 7;
        if (h.repeatClose) h.repeatCount = 2;
        if (m % 32 == 0) h.markerName = u8"Section";
        h.tripletFeel = 0;
        doc.measureHeaders.push_back(h);
    }
    for (int t = 0; t < kTracks; ++t) {
        gpdoc::Track track;
        // The digit is a single character, so names stay numeric only up to nine tracks.
        track.name = u8"Track " + std::u8string(1, static_cast<char8_t>(u8'1' + t));
        track.settings = 0;
        track.autoAccentuation = track.midiBank = track.humanize = 0;
        track.rseInstrument = track.rseSoundBank = track.rseEffectNumber = 0;
        track.rseEffectName = track.rseEffectCategory = u8"";
        // The reference points into track.staves: add no other staff while it is in use, and don't
        // use it after the track is moved into the document.
        auto& staff = track.staves.emplace_back();
        staff.tuning = {40, 45, 50, 55, 59, 64};
        staff.stringCount = 6;
        for (int m = 0; m < kMeasures; ++m) {
            // Two voices, of which only the first receives beats.
            gpdoc::Measure measure(2);
            for (int b = 0; b < 8; ++b) {
                gpdoc::Beat beat;
                beat.status = 1;
                beat.duration = 1;
                beat.displayFlags = 0;
                // One to three notes: measure 0, beat 2 gives 2 % 3 = 2, so n runs over 0, 1 and
                // 2.
                for (int n = 0; n <= (m + b) % 3; ++n) {
                    gpdoc::Note note;
                    // Yields strings 5, 3 and 1, all different and within the six strings; a
                    // fourth note would land on -1.
                    note.string = 5 - n * 2;
                    note.fret = (m + b + n) % 15;
                    note.velocity = 6;
                    note.swapAccidentals = false;
                    // Tied to n == 0, which every beat has, so each measure gets bends on beats 0
                    // and 4 and slides on beats 2 and 6.
                    if (b % 4 == 0 && n == 0) note.bend = gpdoc::Bend{1, 50, {{0, 0, false}, {6, 50, false}}};
                    if (b % 4 == 2 && n == 0) note.legatoSlide = true;
                    beat.notes.push_back(note);
                }
                if (b == 0 && m % 16 == 0) {
                    gpdoc::MixTableChange mix;
                    mix.instrument = -1;
                    mix.volume = 100;
                    mix.balance = mix.chorus = mix.reverb = mix.phaser = mix.tremolo = -1;
                    mix.tempo = 120;
                    beat.mixTableChange = mix;
                }
                measure[0].push_back(beat);
            }
            staff.measures.push_back(std::move(measure));
        }
        doc.tracks.push_back(std::move(track));
    }
    return doc;
}

// Built on the first call and kept until the program ends, so the benchmarks share one copy and a
// reader may refer to it freely.
const std::vector<char>& generatedFile() {
    static const std::vector<char> bytes = gptest::writeSong(generatedSong(), 510);
    return bytes;
}

// Each pass parses with a new reader, and the walk over the beats is timed along with it. Every
// track read must have at least one staff.
void readLoop(benchmark::State& state, const std::vector<char>& bytes) {
    size_t beats = 0;
    for (auto _ : state) {
        gpdoc::GPBinaryReader reader(bytes);
        auto doc = reader.read();
        benchmark::DoNotOptimize(doc);
        // Reset on each pass so that the counter reports one reading, not the sum over all
        // iterations.
        beats = 0;
        for (const auto& t : doc->tracks) {
            for (const auto& m : t.staves[0].measures) {
                for (const auto& v : m) beats += v.size();
            }
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
    state.counters["beats"] = static_cast<double>(beats);
}

void BM_ReadLargestCorpusFile(benchmark::State& state) {
    std::string name;
    static const std::vector<char> bytes = largestCorpusFile(name);
    if (bytes.empty()) {
        state.SkipWithError("no corpus under SV_TESTDATA_DIR");
        return;
    }
    state.SetLabel(name);
    readLoop(state, bytes);
}
BENCHMARK(BM_ReadLargestCorpusFile)->Unit(benchmark::kMillisecond);

void BM_ReadGenerated2000Bars8Tracks(benchmark::State& state) {
    readLoop(state, generatedFile());
}
BENCHMARK(BM_ReadGenerated2000Bars8Tracks)->Unit(benchmark::kMillisecond);

void BM_PlayOrderGenerated(benchmark::State& state) {
    // Reading happens before the loop, so only the expansion is timed; a new expander per pass
    // keeps one result from serving the next.
    gpdoc::GPBinaryReader reader(generatedFile());
    const auto doc = reader.read();
    size_t length = 0;
    for (auto _ : state) {
        marqo::RepeatExpander expander(doc);
        length = expander.buildPlayOrder().size();
    }
    state.counters["played_measures"] = static_cast<double>(length);
}
BENCHMARK(BM_PlayOrderGenerated)->Unit(benchmark::kMicrosecond);

void BM_PlayOrderOpensWithoutClose(benchmark::State& state) {
    auto doc = std::make_shared<gpdoc::GPDocument>();
    doc->measureHeaders.resize(90000);
    // The opens sit together at the front, followed by 70,000 plain measures. Scanning to the end
    // from each open would take about 1.6 billion steps (20,000 x 90,000 less 200 million), so
    // such an approach would show up clearly here.
    for (size_t i = 0; i < 20000; ++i) doc->measureHeaders[i].repeatOpen = true;
    size_t length = 0;
    for (auto _ : state) {
        marqo::RepeatExpander expander(doc);
        length = expander.buildPlayOrder().size();
    }
    state.counters["played_measures"] = static_cast<double>(length);
}
BENCHMARK(BM_PlayOrderOpensWithoutClose)->Unit(benchmark::kMillisecond);

}  // namespace

// Defines main, so it must stand outside the namespaces and appear once per executable.
BENCHMARK_MAIN();
