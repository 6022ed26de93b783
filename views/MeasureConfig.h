#pragma once
// The settings one tablature strip is drawn with (string lines, note bars, fret numbers, marks),
// read once from the "tabulature" object of its owner's configuration section ("marqo2dView",
// "marqo25dView" or "overview") when the owner is built. The owner keeps the record by value; its
// measure views point at it and hand it to their event and note views by const reference.
// Nothing re-reads it: a changed setting takes effect when the owner is built again.
//
// Thread safety: a plain value, read-only after construction.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Vector4f.h"

namespace marqo {

class Config;

struct MeasureConfig {
    // The colour an empty palette stands in with: a mid grey that shows on light and dark
    // backgrounds alike.
    static constexpr brisel::Vector4f kFallbackColor{0.5f, 0.5f, 0.5f, 1.0f};

    // Reads "<section>/tabulature/...": the two palettes up to their first absent index, then the
    // scalars, each keeping its default when absent or of the wrong kind. A palette colour that
    // is present but not a string raises Config::InvalidTypeException out of the constructor.
    // A palette the strip draws with that is empty logs one warning.
    MeasureConfig(Config& config, const std::filesystem::path& section);

    // The palette's entry at index modulo its size; kFallbackColor for an empty palette.
    static brisel::Vector4f paletteColor(const std::vector<brisel::Vector4f>& palette, int64_t index);

    float lineDistance = 10.0f;
    // Spelled with one s, as its configuration key.
    float lineThicknes = 1.0f;
    float notesRotation = 0.0f;
    bool showTrackName = false;
    bool showSectionName = false;
    bool useFretsColors = false;
    float palmDimFactor = 0.6f;
    float durationGapCover = 0.1f;
    bool showLyrics = false;
    std::string materialsPrefix;
    bool showEndingTimeLock = false;
    std::vector<brisel::Vector4f> stringColors;
    std::vector<brisel::Vector4f> fretColors;
};

}  // namespace marqo
