#include "views/MeasureConfig.h"

#include "foundation/base/Log.h"
#include "foundation/config/Config.h"

namespace marqo {

namespace {

// Appends "<key>/0", "<key>/1", ... until the first absent index.
void readPalette(Config& config, const std::filesystem::path& key, std::vector<brisel::Vector4f>& palette) {
    // The end of the list is found by the exception for a missing key, so a gap cuts the palette
    // short: with entries 0, 1 and 3, only the first two are read. Other exceptions pass through
    // to the caller.
    for (uint64_t i = 0;; ++i) {
        try {
            palette.push_back(
                brisel::Vector4f::fromPackedRgb(config.getColor(key / std::to_string(i)), 1.0f));
        } catch (const Config::NotFoundException&) {
            return;
        }
    }
}

}  // namespace

MeasureConfig::MeasureConfig(Config& config, const std::filesystem::path& section) {
    const std::filesystem::path base = section / "tabulature";
    readPalette(config, base / "stringColor", stringColors);
    readPalette(config, base / "fretColor", fretColors);
    useFretsColors = config.getBool(base / "useFretsColors", useFretsColors);
    showTrackName = config.getBool(base / "showTrackName", showTrackName);
    showSectionName = config.getBool(base / "showSectionName", showSectionName);
    showEndingTimeLock = config.getBool(base / "showEndingTimeLock", showEndingTimeLock);
    showLyrics = config.getBool(base / "showLyrics", showLyrics);
    lineDistance = config.getFloat(base / "lineDistance", lineDistance);
    lineThicknes = config.getFloat(base / "lineThicknes", lineThicknes);
    notesRotation = config.getFloat(base / "notesRotation", notesRotation);
    palmDimFactor = config.getFloat(base / "palmDimFactor", palmDimFactor);
    durationGapCover = config.getFloat(base / "durationGapCover", durationGapCover);
    materialsPrefix = config.getString(base / "materialsPrefix", materialsPrefix);

    // String lines always take the string palette; notes take the fret palette when asked to.
    if (stringColors.empty() || (useFretsColors && fretColors.empty())) {
        // One message is logged even if both palettes are empty, and it then names stringColor.
        logWarning("MeasureConfig: " + base.generic_string() + " has an empty " +
                   (stringColors.empty() ? "stringColor" : "fretColor") + " palette; drawing it grey");
    }
}

brisel::Vector4f MeasureConfig::paletteColor(const std::vector<brisel::Vector4f>& palette, int64_t index) {
    if (palette.empty()) return kFallbackColor;
    const auto size = static_cast<int64_t>(palette.size());
    // The remainder takes the sign of the index in C++, so the size is added and the remainder
    // taken again. With 6 colours, index -1 gives -1, then 5, and index 7 gives 1, then 7, then 1.
    return palette[static_cast<size_t>(((index % size) + size) % size)];
}

}  // namespace marqo
