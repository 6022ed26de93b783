/*
 * Computes light levels from times. A highlight can only raise the light and stamps its time; an
 * update can only lower it, by the time passed since that stamp. The limits start at 0, so one of
 * the init methods must run first. The note ramp at the end keeps no state.
 */
#include "views/HighlightEnvelope.h"

#include <algorithm>

#include "foundation/config/Config.h"

namespace marqo {

void HighlightEnvelope::init(std::pair<float, float> lights, std::pair<int64_t, int64_t> distances,
                             int64_t extinguishMs) {
    minLight = lights.first;
    maxLight = lights.second;
    minHighlightDistMs = distances.first;
    maxHighlightDistMs = distances.second;
    extinguishTimeMs = extinguishMs;
    light = minLight;
    lastHighlightMs = 0;
}

void HighlightEnvelope::initFromConfig(Config& config, const std::string& section) {
    const int64_t extinguish = config.get(section + "extinguishTimeMs").asInt();
    const int64_t minDist = config.get(section + "minHighlightDistMs").asInt();
    const int64_t maxDist = config.get(section + "maxHighlightDistMs").asInt();
    const float lo = config.get(section + "minLight").asFloat();
    const float hi = config.get(section + "maxLight").asFloat();
    init({lo, hi}, {minDist, maxDist}, extinguish);
}

bool HighlightEnvelope::highlight(int64_t nowMs, int64_t distanceMs) {
    // Stamped even when the note is too far off or too dim to raise the light, so each call
    // restarts the fade.
    lastHighlightMs = nowMs;
    if (distanceMs >= maxHighlightDistMs) return false;
    float target = maxLight;
    if (distanceMs >= minHighlightDistMs) {
        // With lights 0.2 to 1.0 and distances 500 to 1500 ms, a note 1000 ms ahead gives 0.6.
        // Equal distances never get here, so the divisor is not 0.
        target = maxLight - (maxLight - minLight) * static_cast<float>(distanceMs - minHighlightDistMs) /
                                static_cast<float>(maxHighlightDistMs - minHighlightDistMs);
    }
    if (target > light) {
        light = target;
        return true;
    }
    return false;
}

bool HighlightEnvelope::update(int64_t nowMs) {
    if (nowMs < lastHighlightMs) {
        // Without clearing the stamp, every frame until the old time would reset again.
        lastHighlightMs = 0;
        light = minLight;
        return true;
    }
    if (light <= minLight) return false;
    const int64_t elapsed = nowMs - lastHighlightMs;
    float target = minLight;
    if (elapsed <= extinguishTimeMs) {
        // With no fade time only an elapsed 0 gets here: the line still stands at maxLight.
        const float fraction =
            extinguishTimeMs > 0 ? static_cast<float>(elapsed) / static_cast<float>(extinguishTimeMs) : 0.0F;
        // The line starts at maxLight, not at the current light: with lights 0.2 to 1.0 and a 400
        // ms fade, a light of 0.6 holds for 200 ms before it sinks.
        target = maxLight - fraction * (maxLight - minLight);
    }
    if (target < light) {
        light = std::max(target, minLight);
        return true;
    }
    return false;
}

float noteBrightness(int64_t startMs, int64_t endMs, int64_t nowMs, int64_t attackMs, int64_t releaseMs) {
    float fadeIn = 1;
    if (nowMs < startMs + attackMs)
        fadeIn = static_cast<float>(nowMs - startMs) / static_cast<float>(attackMs);
    float fadeOut = 1;
    if (nowMs > endMs - releaseMs)
        fadeOut = static_cast<float>(endMs - nowMs) / static_cast<float>(releaseMs);
    // The mean of both ramps: 50 ms into a 100 ms attack, with the release still far off, it is (1
    // + 0.5) / 2 = 0.75.
    return (fadeOut + fadeIn) * 0.5F;
}

}  // namespace marqo
