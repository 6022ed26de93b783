/*
 * Decides whether a HUD widget shows in a frame. parse turns the widget's JSON into a list of
 * conditions, translating view names to numbers through viewNumber. isVisible then tests that list
 * against the frame's HudContext, asking matches for one condition at a time and stopping at the
 * first that fits.
 */
#include "hud/VisibilityCondition.h"

#include <string>

namespace marqo {

int32_t VisibilityCondition::viewNumber(const std::string& text) {
    static const char* const kNames[] = {"library", "overview", "marqo3d", "marqo25d", "marqo2d", "progress"};
    for (int32_t i = 0; i < 6; ++i)
        if (text == kNames[i]) return i + 1;
    // Once parse stores it, this 0 is a set value: an unknown name makes the condition ask for
    // view 0 instead of dropping the view test.
    return 0;
}

std::vector<VisibilityCondition> VisibilityCondition::parse(const nimbjson::json& item) {
    std::vector<VisibilityCondition> out;
    if (!item.has("visibility")) return out;
    for (const nimbjson::json& element : item.at("visibility").asArray()) {
        VisibilityCondition condition;
        for (const auto& [key, value] : element.asObject()) {
            if (key == "fullScreen")
                condition.fullScreen = value.asBool();
            else if (key == "playing")
                condition.playing = value.asBool();
            else if (key == "userActive")
                condition.userActive = value.asBool();
            else if (key == "runUpModeEnabled")
                condition.runUpModeEnabled = value.asBool();
            else if (key == "repeatModeEnabled")
                condition.repeatModeEnabled = value.asBool();
            else if (key == "view")
                condition.view = viewNumber(value.asString());
        }
        out.push_back(condition);
    }
    return out;
}

bool VisibilityCondition::matches(const HudContext& c) const {
    // An unset field returns true before actual.value() is reached, so the context's value is read
    // only where the condition asks for it.
    const auto same = [](const auto& wanted, const auto& actual) {
        return !wanted || *wanted == actual.value();
    };
    return same(fullScreen, c.fullScreen) && same(playing, c.playing) && same(userActive, c.userActive) &&
           same(view, c.view) && same(runUpModeEnabled, c.runUpModeEnabled) &&
           same(repeatModeEnabled, c.repeatModeEnabled);
}

bool isVisible(const std::vector<VisibilityCondition>& conditions, const HudContext& context) {
    if (conditions.empty()) return true;
    for (const VisibilityCondition& condition : conditions)
        if (condition.matches(context)) return true;
    return false;
}

}  // namespace marqo
