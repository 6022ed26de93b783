#pragma once
// Names inside a ".svd" container that the writer and the loader share.

#include <string>
#include <string_view>

#include "document/model/TimeMath.h"

namespace marqo::svd {

inline constexpr const char* kIndexEntry = "index.json";
inline constexpr const char* kDocEntry = "doc.json";
inline constexpr const char* kMp3BackTrackEntry = "backTrack.mp3";
// A backing track that did not come from MP3 is kept as 16-bit PCM WAV under this name.
inline constexpr const char* kWavBackTrackEntry = "backTrack.wav";
// The tablature entry is this prefix followed by the document's tabFileType ("tab.gp5").
inline constexpr const char* kTabEntryPrefix = "tab.";

// "fileVersion" of doc.json and "version" of index.json.
inline constexpr int kContainerVersion = 1;
// Ticks of a quarter note, written for readers of the file; never read back.
inline constexpr int kDurationQuarter = timemath::kTicksPerQuarter;

// Whether a cover entry of this name would collide with an entry the writer adds itself
// (the JSON entries, a backing track or any tablature entry).
inline bool isReservedEntryName(std::string_view name) {
    return name == kIndexEntry || name == kDocEntry || name == kMp3BackTrackEntry ||
           name == kWavBackTrackEntry || name.substr(0, 4) == kTabEntryPrefix;
}

}  // namespace marqo::svd
