/*
 * Hands each event its direct predecessor, measure by measure, and leaves the comparison to the
 * event.
 */
#include "document/postprocess/StrokeRepeatsPostprocessor.h"

namespace marqo {

void StrokeRepeatsPostprocessor::calculate(const std::shared_ptr<Document>& document) {
    document->forEachTrack([](const std::shared_ptr<Track>& track) {
        track->forEachMeasure([](const std::shared_ptr<Measure>& measure) {
            const auto& events = measure->events;
            // Starting at 1 keeps i - 1 valid and skips empty measures.
            for (size_t i = 1; i < events.size(); ++i) events[i]->updateStrokeRepeat(events[i - 1]);
        });
    });
}

}  // namespace marqo
