#include "document/postprocess/ChordNamesPostprocesor.h"

#include <mutex>
#include <string>

namespace marqo {
namespace {

// The table's name for a shape key: null when the shape is not listed or its entry has no
// string "name"; `listed` tells the two apart.
const std::string* shapeName(const nimbjson::json& shapes, const std::string& key, bool& listed) {
    const auto& members = shapes.asObject();
    auto it = members.find(key);
    listed = it != members.end();
    if (!listed) return nullptr;
    const nimbjson::json& entry = it->second;
    if (entry.type() != nimbjson::Type::Object || !entry.has("name")) return nullptr;
    const nimbjson::json& name = entry.at("name");
    return name.type() == nimbjson::Type::String ? &name.asStringRef() : nullptr;
}

}  // namespace

ChordNamesPostprocesor::ChordNamesPostprocesor(std::shared_ptr<brisel::AssetManager> assetManager,
                                               std::shared_ptr<Track> namedTrack,
                                               std::shared_ptr<ChordTables> sharedTables)
    : assets(std::move(assetManager)), track(std::move(namedTrack)), tables(std::move(sharedTables)) {}

bool ChordNamesPostprocesor::loadTuningChords() {
    if (tables) {
        shapes = tables->get(track->getTuningName());
    } else {
        shapes = ChordTables(assets).get(track->getTuningName());
    }
    return shapes != nullptr;
}

void ChordNamesPostprocesor::process(const ChordHeuristic& heuristic) {
    if (!loadTuningChords()) return;

    // The last name given on this track; "" after a stroke that got none.
    std::string previous;
    for (const auto& measure : track->measures) {
        std::lock_guard lock(measure->mutex);
        for (const auto& event : measure->events) {
            if (event->notes.empty()) continue;  // a rest keeps the repetition going

            bool listed = false;
            const std::string* name = shapeName(*shapes, event->getChordShapeKey(), listed);
            if (!listed) name = heuristic.find(event->getChordNotesKey());
            if (!name) {
                previous.clear();
                continue;
            }
            event->setChordName(*name, *name == previous);
            previous = *name;
        }
    }
}

}  // namespace marqo
