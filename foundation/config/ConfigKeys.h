/*
 * Gives a fixed set of settings compile-time names, so that callers use a typed key instead of a
 * path string. An enumerator's number is both its row in the matching path table of ConfigKeys.cpp
 * and a position within the count declared after the enumeration, which also sizes Config's cache
 * array for that kind. A new key therefore needs its enumerator, the count and the path row
 * changed together. The enumerations are scoped, so a key of one kind does not convert to another
 * without a cast.
 */
#pragma once
// The keys of the cached configuration values: one enumeration per value kind, numbered from 0,
// each key standing for one fixed key path of the configuration (see configKeyPath).

#include <cstddef>

namespace marqo {

enum class ConfigIntKey : int {
    OverviewPcmTrackHeight = 0,
    OverviewDraggableWidth = 1,
    OverviewDraggableHeight = 2,
    OverviewPcmDisplaySegmentSize = 3,
    OverviewTimelineScrollResolution = 4,
    PcmPlaybackBufferTime = 5,
    PcmPlaybackTimeScaleFrameTime = 6,
    PcmPlaybackTimeScaleMin = 7,
    PcmPlaybackTimeScaleMax = 8,
    MaxDocLibrarySize = 9,
    Marqo3dViewAttackTimeMs = 10,
    Marqo3dViewReleaseTimeMs = 11,
    Marqo3dViewGhostNoteTimeMs = 12,
    HudLyricsAheadTimeMs = 13,
    HudLyricsAnimSpeedMs = 14,
};
// One more than the last number, 14 + 1. It sizes kIntPaths and Config's cachedInts_; a key
// numbered 15 added without raising it would get nullptr from configKeyPath.
inline constexpr std::size_t kConfigIntKeyCount = 15;

enum class ConfigFloatKey : int {
    OverviewPixelsPerSecondDefault = 0,
    OverviewPixelsPerSecondMin = 1,
    OverviewPixelsPerSecondMax = 2,
    OverviewTabulatureSpaceAbove = 3,
    Marqo25dViewPixelsPerSecondDefault = 4,
    Marqo25dViewPixelsPerSecondMin = 5,
    Marqo25dViewPixelsPerSecondMax = 6,
    Marqo25dViewTabulatureSpaceAbove = 7,
    Marqo25dViewDragMsFactor = 8,
    Marqo2dViewPixelsPerSecondDefault = 9,
    Marqo2dViewPixelsPerSecondMin = 10,
    Marqo2dViewPixelsPerSecondMax = 11,
    Marqo2dViewTabulatureSpaceAbove = 12,
    Marqo2dViewDragMsFactor = 13,
    Marqo3dViewPixelsPerSecondDefault = 14,
    Marqo3dViewPixelsPerSecondMin = 15,
    Marqo3dViewPixelsPerSecondMax = 16,
    Marqo3dViewDragMsFactor = 17,
    Marqo3dViewStringsDistance = 18,
    Marqo3dViewFretWidth = 19,
    Marqo3dViewFretNumberTextSize = 20,
    Marqo3dViewChordNameTextSize = 21,
    Marqo3dViewPalmDimFactor = 22,
    Marqo3dViewRenderDistance = 23,
    LibraryViewLeftPanelWidth = 24,
    LibraryViewLeftPanelControlWidth = 25,
    LibraryViewLeftPanelControlHeight = 26,
    LibraryViewLeftPanelTopDistance = 27,
    LibraryViewLeftPanelVerticalDistance = 28,
    LibraryViewDocumentsButtonWidth = 29,
    LibraryViewDocumentsButtonHeight = 30,
    LibraryViewDocumentsCoverSize = 31,
    LibraryViewDocumentsVerticalDistance = 32,
    LibraryViewDocumentsHorisontalDistance = 33,
    HudLyricsSize = 34,
};
inline constexpr std::size_t kConfigFloatKeyCount = 35;

enum class ConfigColorKey : int {
    OverviewTabulaturePcmColor = 0,
    OverviewPcmDisplayColor = 1,
    // The seven string colours are consecutive, so the path ending in n has the number n + 2, up
    // to 8 for n = 6.
    Marqo3dViewStringColor0 = 2,
    Marqo3dViewStringColor1 = 3,
    Marqo3dViewStringColor2 = 4,
    Marqo3dViewStringColor3 = 5,
    Marqo3dViewStringColor4 = 6,
    Marqo3dViewStringColor5 = 7,
    Marqo3dViewStringColor6 = 8,
    Marqo3dViewFretColor = 9,
    Marqo3dViewFretPathColor = 10,
    Marqo3dViewFretboardNumberColor = 11,
    Marqo3dViewFretboardNumberInlayColor = 12,
    Marqo3dViewBeatBarColor = 13,
    Marqo3dViewMeasureBarColor = 14,
};
inline constexpr std::size_t kConfigColorKeyCount = 15;

enum class ConfigBoolKey : int {
    DebugOverviewShowLockTime = 0,
    DebugOverviewShowRealTime = 1,
};
inline constexpr std::size_t kConfigBoolKeyCount = 2;

// The key path of a key; nullptr for a value outside the enumeration.
const char* configKeyPath(ConfigIntKey key);
// The argument's type selects the table: number 0 is "overview/pcmTrackHeight" as an integer key
// but "overview/pixelsPerSecond/default" as a float key.
const char* configKeyPath(ConfigFloatKey key);
const char* configKeyPath(ConfigColorKey key);
const char* configKeyPath(ConfigBoolKey key);

}  // namespace marqo
