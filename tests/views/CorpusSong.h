#pragma once
// Real songs for the view benchmarks and corpus tests: the corpus's largest song, its
// post-processing as the document life cycle runs it, the busiest track of a kind, and the
// summary of a series of frame times.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "document/model/Document.h"
#include "document/model/Event.h"
#include "document/model/Measure.h"
#include "document/model/Note.h"
#include "document/model/Track.h"
#include "document/postprocess/PostprocessPasses.h"

namespace marqo::bench {

using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The largest Guitar Pro file below SV_TESTDATA_DIR/gp; empty without the folder.
inline std::filesystem::path largestSong() {
    namespace fs = std::filesystem;
    fs::path best;
    uintmax_t bestSize = 0;
    const fs::path root = fs::path(SV_TESTDATA_DIR) / "gp";
    if (!fs::is_directory(root)) return {};
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        const auto ext = entry.path().extension().string();
        if (ext != ".gp" && ext != ".gpx" && ext != ".gp3" && ext != ".gp4" && ext != ".gp5") continue;
        if (entry.file_size() > bestSize) {
            bestSize = entry.file_size();
            best = entry.path();
        }
    }
    return best;
}

// The three passes the life cycle posts after opening a document, run here one after another.
inline void postProcess(const std::shared_ptr<Document>& document,
                        const std::shared_ptr<brisel::AssetManager>& assets) {
    runMeasureMinMaxFretPass(document, {});
    runStrokeRepeatsPass(document, {});
    const auto run = startChordNaming(assets);
    for (const auto& track : document->tracks) runChordNamesPass(*run, track, {});
}

// The index of the track with the most notes among those `accept` takes (0 when none does);
// `notes` gets its note count.
inline int32_t busiestTrack(const Document& document, const std::function<bool(const Track&)>& accept,
                            size_t& notes) {
    int32_t best = 0;
    notes = 0;
    for (size_t i = 0; i < document.tracks.size(); ++i) {
        const Track& track = *document.tracks[i];
        if (!accept(track)) continue;
        size_t count = 0;
        for (const auto& measure : track.measures)
            for (const auto& event : measure->events) count += event->notes.size();
        if (count > notes) {
            notes = count;
            best = static_cast<int32_t>(i);
        }
    }
    return best;
}

// Every fret of the track lies on a neck of `numFrets` frets (drum tracks carry drum numbers).
inline bool fretsOnTheNeck(const Track& track, int64_t numFrets) {
    for (const auto& measure : track.measures)
        for (const auto& event : measure->events)
            for (const auto& note : event->notes)
                if (note->fret < 0 || note->fret > numFrets) return false;
    return true;
}

struct Summary {
    double median = 0, p95 = 0, worst = 0;
};

inline Summary summarise(std::vector<double> values) {
    if (values.empty()) return {};
    std::sort(values.begin(), values.end());
    const auto at = [&](double q) {
        return values[static_cast<size_t>(q * static_cast<double>(values.size() - 1))];
    };
    return {at(0.5), at(0.95), values.back()};
}

}  // namespace marqo::bench
