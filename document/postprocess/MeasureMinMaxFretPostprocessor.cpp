/*
 * Nests two walks, tracks then measures, and leaves the fret computation and its storage to each
 * measure itself.
 */
#include "document/postprocess/MeasureMinMaxFretPostprocessor.h"

namespace marqo {

void MeasureMinMaxFretPostprocessor::calculate(const std::shared_ptr<Document>& document) {
    document->forEachTrack([](const std::shared_ptr<Track>& track) {
        track->forEachMeasure(
            [](const std::shared_ptr<Measure>& measure) { measure->calculateMinMaxFrets(); });
    });
}

}  // namespace marqo
