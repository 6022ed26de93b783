/*
 * Maps each cached configuration key to the key path under which its value is stored. There is one
 * table per value kind, and the number of a key is its row in that table. The configKeyPath
 * overloads pick the table by the key's type and share pathAt for the bounds check. The tables are
 * constant and hold string literals, so lookups need no lock and the returned pointers stay valid
 * for the whole run.
 */
#include "foundation/config/ConfigKeys.h"

namespace marqo {
namespace {

// Row order is the mapping: row 9 must be "maxDocLibrarySize" because MaxDocLibrarySize is 9.
// Extra rows fail to compile, but missing ones become null pointers at the end, and two swapped
// rows silently read each other's setting.
constexpr const char* kIntPaths[kConfigIntKeyCount] = {
    "overview/pcmTrackHeight",
    "overview/draggable/width",
    "overview/draggable/height",
    "overview/pcmDisplay/segmentSize",
    "overview/timelineScroll/resolution",
    "pcmPlayback/bufferTime",
    "pcmPlayback/timeScale/frameTime",
    "pcmPlayback/timeScale/min",
    "pcmPlayback/timeScale/max",
    "maxDocLibrarySize",
    "marqo3dView/attackTimeMs",
    "marqo3dView/releaseTimeMs",
    "marqo3dView/ghostNoteTimeMs",
    "hud/lyricsAheadTimeMs",
    "hud/lyricsAnimSpeedMs",
};

// A row inserted in the middle shifts all rows after it, so the enumerators must be renumbered in
// the same change.
constexpr const char* kFloatPaths[kConfigFloatKeyCount] = {
    "overview/pixelsPerSecond/default",
    "overview/pixelsPerSecond/min",
    "overview/pixelsPerSecond/max",
    "overview/tabulature/spaceAbove",
    "marqo25dView/pixelsPerSecond/default",
    "marqo25dView/pixelsPerSecond/min",
    "marqo25dView/pixelsPerSecond/max",
    "marqo25dView/tabulature/spaceAbove",
    "marqo25dView/dragMsFactor",
    "marqo2dView/pixelsPerSecond/default",
    "marqo2dView/pixelsPerSecond/min",
    "marqo2dView/pixelsPerSecond/max",
    "marqo2dView/tabulature/spaceAbove",
    "marqo2dView/dragMsFactor",
    "marqo3dView/pixelsPerSecond/default",
    "marqo3dView/pixelsPerSecond/min",
    "marqo3dView/pixelsPerSecond/max",
    "marqo3dView/dragMsFactor",
    "marqo3dView/stringsDistance",
    "marqo3dView/fretWidth",
    "marqo3dView/fretNumberTextSize",
    "marqo3dView/chordNameTextSize",
    "marqo3dView/palmDimFactor",
    "marqo3dView/renderDistance",
    "libraryView/leftPanel/width",
    "libraryView/leftPanel/controlWidth",
    "libraryView/leftPanel/controlHeight",
    "libraryView/leftPanel/topDistance",
    "libraryView/leftPanel/verticalDistance",
    "libraryView/documents/buttonWidth",
    "libraryView/documents/buttonHeight",
    "libraryView/documents/coverSize",
    "libraryView/documents/verticalDistance",
    "libraryView/documents/horisontalDistance",
    "hud/lyricsSize",
};

// The digits ending the stringColor paths are object member names, not array positions, since a
// key path component names an object member.
constexpr const char* kColorPaths[kConfigColorKeyCount] = {
    "overview/tabulature/pcmColor",
    "overview/pcmDisplay/color",
    "marqo3dView/stringColor/0",
    "marqo3dView/stringColor/1",
    "marqo3dView/stringColor/2",
    "marqo3dView/stringColor/3",
    "marqo3dView/stringColor/4",
    "marqo3dView/stringColor/5",
    "marqo3dView/stringColor/6",
    "marqo3dView/fretColor",
    "marqo3dView/fretPathColor",
    "marqo3dView/fretboardNumberColor",
    "marqo3dView/fretboardNumberInlayColor",
    "marqo3dView/beatBarColor",
    "marqo3dView/measureBarColor",
};

constexpr const char* kBoolPaths[kConfigBoolKeyCount] = {
    "debug/overviewShowLockTime",
    "debug/overviewShowRealTime",
};

// N is deduced from the table, so the bound follows its size. With the 15 integer paths, index 14
// gives the last row, while 15 and -1 give nullptr.
template <std::size_t N>
const char* pathAt(const char* const (&paths)[N], int index) {
    return index >= 0 && static_cast<std::size_t>(index) < N ? paths[index] : nullptr;
}

}  // namespace

// An enumeration based on int can hold numbers without an enumerator, for instance after a cast;
// pathAt turns those into nullptr.
const char* configKeyPath(ConfigIntKey key) {
    return pathAt(kIntPaths, static_cast<int>(key));
}
const char* configKeyPath(ConfigFloatKey key) {
    return pathAt(kFloatPaths, static_cast<int>(key));
}
const char* configKeyPath(ConfigColorKey key) {
    return pathAt(kColorPaths, static_cast<int>(key));
}
const char* configKeyPath(ConfigBoolKey key) {
    return pathAt(kBoolPaths, static_cast<int>(key));
}

}  // namespace marqo
