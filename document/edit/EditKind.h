#pragma once
// The quantities an undoable change can edit: the kind of an EditRecord. Records merge only
// with records of the same kind.

#include <cstdint>

namespace marqo::editkind {

inline constexpr int32_t kDocumentVersion = 0;
inline constexpr int32_t kMeasureLength = 1;
inline constexpr int32_t kMeasureEndLock = 2;
inline constexpr int32_t kPcmTrackOffset = 3;
inline constexpr int32_t kTabOffset = 4;
inline constexpr int32_t kPcmTrack = 5;
// Shared by the cover and the song information, whose values differ in type.
inline constexpr int32_t kCoverAndDocInfo = 6;
inline constexpr int32_t kLyricLine = 7;

}  // namespace marqo::editkind
