#include "document/postprocess/ChordTables.h"

#include <exception>

#include "foundation/base/TextConversion.h"
#include "foundation/json/Parser.h"

namespace marqo {

ChordTables::ChordTables(std::shared_ptr<brisel::AssetManager> assets) : assets_(std::move(assets)) {}

nimbjson::json ChordTables::read(const brisel::AssetManager& assets, const std::string& tuningName) {
    auto asset = assets.open(wideFromUtf8("chords/" + tuningName + ".json"));
    const std::string text = asset->readAll();
    // The parser accepts nothing but an object at the top level.
    return nimbjson::Parser(text).parse();
}

std::shared_ptr<const nimbjson::json> ChordTables::get(const std::string& tuningName) {
    std::lock_guard lock(mutex_);
    auto it = tables_.find(tuningName);
    if (it != tables_.end()) return it->second;
    std::shared_ptr<const nimbjson::json> table;
    try {
        auto parsed = std::make_shared<const nimbjson::json>(read(*assets_, tuningName));
        if (parsed->type() == nimbjson::Type::Object) table = std::move(parsed);
    } catch (const std::exception&) {
        // A tuning without a usable table gets no chord names; that is no fault worth a line.
    }
    tables_.emplace(tuningName, table);
    return table;
}

}  // namespace marqo
