#include "document/postprocess/ChordHeuristic.h"

#include <exception>
#include <set>
#include <stdexcept>
#include <vector>

#include "document/model/NoteNames.h"
#include "document/postprocess/ChordTables.h"
#include "document/postprocess/SplitString.h"
#include "foundation/base/Log.h"

namespace marqo {
namespace {

void warnLoadFailed(const std::exception& e) {
    logWarning(std::string("Error generating chord heuristic: ") + e.what());
}

// The distinct notes a shape key sounds, sorted and joined. A part counts as a fret when it
// begins with a digit; its leading digits are read modulo 12, which names the same note as the
// whole number and cannot overflow however long the run of digits is.
std::string notesKeyOfShape(const std::string& shapeKey, const std::vector<int32_t>& tuning) {
    const std::vector<std::string> parts = splitString(shapeKey, ',');
    std::set<std::string> names;
    for (size_t i = 0; i < parts.size() && i < tuning.size(); ++i) {
        const std::string& part = parts[i];
        int32_t fretClass = 0;
        size_t digits = 0;
        while (digits < part.size() && part[digits] >= '0' && part[digits] <= '9') {
            fretClass = (fretClass * 10 + (part[digits] - '0')) % 12;
            ++digits;
        }
        if (digits == 0) continue;  // "x", an empty part or any other text: not played
        names.insert(noteNameAt(tuning, static_cast<int32_t>(i), fretClass));
    }
    std::string key;
    for (const auto& name : names) key += name;
    return key;
}

}  // namespace

void ChordHeuristic::load(const brisel::AssetManager& assets, const std::string& tuningName) {
    nimbjson::json table(nimbjson::Type::Object);
    try {
        table = ChordTables::read(assets, tuningName);
    } catch (const std::exception& e) {
        warnLoadFailed(e);
        table = nimbjson::json(nimbjson::Type::Object);
    }
    const std::vector<int32_t> tuning = parseTuningNotes(tuningName);

    try {
        for (const auto& [shapeKey, entry] : table.asObject()) {
            // at() and asStringRef() throw for an entry that is no object with a string "name".
            const std::string& name = entry.at("name").asStringRef();
            const std::string notesKey = notesKeyOfShape(shapeKey, tuning);
            auto [it, inserted] = chordsByNotes.emplace(notesKey, name);
            if (!inserted && it->second != name) logInfo("Chords conflict " + name + " " + it->second);
        }
    } catch (const std::exception& e) {
        warnLoadFailed(e);
    }
}

const std::string* ChordHeuristic::find(const std::string& notesKey) const {
    auto it = chordsByNotes.find(notesKey);
    return it == chordsByNotes.end() ? nullptr : &it->second;
}

}  // namespace marqo
