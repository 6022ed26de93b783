#pragma once
// One object of a HUD widget's "visibility" array: the fields it sets must all equal the frame's
// state (AND); a widget shows when any object of its array matches (OR), and always when the
// array is absent or empty. An object without known keys always matches.

#include <cstdint>
#include <optional>
#include <vector>

#include "foundation/json/Json.h"
#include "hud/HudContext.h"

namespace marqo {

struct VisibilityCondition {
    std::optional<bool> fullScreen;
    std::optional<bool> playing;
    std::optional<bool> userActive;
    std::optional<int32_t> view;
    std::optional<bool> runUpModeEnabled;
    std::optional<bool> repeatModeEnabled;

    bool matches(const HudContext& context) const;

    // The item's "visibility" array, in file order; empty without the key. A value that is not
    // an array of objects, a non-boolean flag or a non-string "view" raises nimbjson::InvalidType.
    static std::vector<VisibilityCondition> parse(const nimbjson::json& item);
    // "library" 1, "overview" 2, "marqo3d" 3, "marqo25d" 4, "marqo2d" 5, "progress" 6, exactly as
    // written; any other text 0.
    static int32_t viewNumber(const std::string& text);
};

// Whether the widget shows under these conditions in this frame.
bool isVisible(const std::vector<VisibilityCondition>& conditions, const HudContext& context);

}  // namespace marqo
