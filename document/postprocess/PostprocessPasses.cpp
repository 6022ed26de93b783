/*
 * Wraps each postprocessor in a plain function that runs to its end before the change callback
 * fires, so a listener finds the results in place. Chord naming takes two steps: startChordNaming
 * builds the shared run once, then runChordNamesPass uses it for one track at a time.
 */
#include "document/postprocess/PostprocessPasses.h"

#include "document/postprocess/ChordNamesPostprocesor.h"
#include "document/postprocess/MeasureMinMaxFretPostprocessor.h"
#include "document/postprocess/StrokeRepeatsPostprocessor.h"

namespace marqo {
namespace {

void notifyChange(const std::function<void()>& changed) {
    if (changed) changed();
}

}  // namespace

void runMeasureMinMaxFretPass(const std::shared_ptr<Document>& document,
                              const std::function<void()>& changed) {
    MeasureMinMaxFretPostprocessor().calculate(document);
    notifyChange(changed);
}

void runStrokeRepeatsPass(const std::shared_ptr<Document>& document, const std::function<void()>& changed) {
    StrokeRepeatsPostprocessor().calculate(document);
    notifyChange(changed);
}

std::shared_ptr<const ChordNamingRun> startChordNaming(std::shared_ptr<brisel::AssetManager> assets) {
    auto heuristic = std::make_shared<ChordHeuristic>();
    // Loading finishes here, before the run exists; as the run holds the heuristic as const, no
    // pass can alter it later.
    heuristic->load(*assets, kChordHeuristicTuning);
    // Takes a copy of the pointer, because the next statement moves `assets` into the run.
    auto tables = std::make_shared<ChordTables>(assets);
    return std::make_shared<const ChordNamingRun>(
        ChordNamingRun{std::move(assets), std::move(heuristic), std::move(tables)});
}

void runChordNamesPass(const ChordNamingRun& run, const std::shared_ptr<Track>& track,
                       const std::function<void()>& changed) {
    ChordNamesPostprocesor(run.assets, track, run.tables).process(*run.heuristic);
    notifyChange(changed);
}

}  // namespace marqo
