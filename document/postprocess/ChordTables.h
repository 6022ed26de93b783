#pragma once
// The chord tables of one post-processing run: each tuning's "chords/<tuning>.json" is read and
// parsed once, however many tracks use that tuning, and then shared read-only by the run's
// per-track chord-name passes.
//
// Thread safety: get() may be called from any thread at once. `mutex` guards `tables` and is
// held while a missing table is read, so two tracks of one tuning never parse it twice. The
// tables handed out are never changed again and are read without a lock.

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "engine/assets/AssetManager.h"
#include "foundation/json/Json.h"

namespace marqo {

class ChordTables {
  public:
    explicit ChordTables(std::shared_ptr<brisel::AssetManager> assets);

    // The parsed table of a tuning name; null, silently, when it is missing, unreadable or not a
    // JSON object (remembered too, so it is tried once).
    std::shared_ptr<const nimbjson::json> get(const std::string& tuningName);

    // Reads and parses "chords/<tuningName>.json"; throws on any fault (brisel::FileNotFound,
    // nimbjson::InvalidParseToken).
    static nimbjson::json read(const brisel::AssetManager& assets, const std::string& tuningName);

  private:
    std::shared_ptr<brisel::AssetManager> assets_;
    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<const nimbjson::json>> tables_;
};

}  // namespace marqo
