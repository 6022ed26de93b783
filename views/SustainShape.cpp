#include "views/SustainShape.h"

#include <algorithm>
#include <cmath>

#include "document/model/Event.h"
#include "document/model/TimeMath.h"

namespace marqo {

void SustainShape::readNote(const Note& note) {
    bend = note.bend;
    tremolo = note.tremoloPicking;
    chainRemainingMs.clear();
    chainVibrato.clear();
    // Forward once for the events' lengths and the vibrato carried along the tie, then the
    // remaining lengths as sums from the end (what getDurationMs gives at each note).
    std::vector<int64_t> own;
    bool vib = note.hasVibrato();
    own.push_back(0);
    if (auto e = note.event.lock()) own.back() = e->getDurationMs();
    chainVibrato.push_back(vib);
    for (auto next = note.tieNext.lock(); next; next = next->tieNext.lock()) {
        own.push_back(0);
        if (auto e = next->event.lock()) own.back() = e->getDurationMs();
        vib = next->vibrato || (next->tieVibrato ? *next->tieVibrato : vib);
        chainVibrato.push_back(vib);
    }
    chainRemainingMs.assign(own.size(), 0);
    int64_t sum = 0;
    for (size_t k = own.size(); k-- > 0;) {
        sum = timemath::addSaturated(own[k], sum);
        chainRemainingMs[k] = sum;
    }
}

std::pair<float, float> SustainShape::offset(float t, bool withTremolo) const {
    if (t < 0 || static_cast<double>(sustainLength) <= 0.001 || chainRemainingMs.empty()) return {0.0F, 0.0F};
    const float d = t * sustainLength;
    const double remaining = (1.0 - static_cast<double>(t)) * static_cast<double>(chainRemainingMs.front());

    // The note of the chain sounding at t: the last whose remaining length reaches `remaining`
    // (the lengths fall along the chain); the chain's end when none or all do.
    const auto reach =
        std::partition_point(chainRemainingMs.begin(), chainRemainingMs.end(),
                             [remaining](int64_t ms) { return static_cast<double>(ms) >= remaining; });
    size_t cur = static_cast<size_t>(reach - chainRemainingMs.begin());
    cur = cur == 0 ? chainRemainingMs.size() - 1 : cur - 1;
    bool vib = chainVibrato[cur];

    float dz = 0;
    float dx = 0;
    if (bend && !bend->empty()) {
        const std::vector<BendPoint>& points = *bend;
        float value = 0;
        if (t >= points.back().position) {
            value = points.back().value;
            vib = points.back().vibrato;
        } else {
            const auto p = std::find_if(points.begin(), points.end(),
                                        [t](const BendPoint& point) { return point.position >= t; });
            if (p == points.begin()) {
                value = p->value;
                vib = p->vibrato || vib;
            } else {
                const BendPoint& q = *(p - 1);
                value = q.value + (p->value - q.value) * (t - q.position) / (p->position - q.position);
                vib = q.vibrato || vib;
            }
        }
        dz = halfSize * value * 2;
    }
    if (vib) dz += std::sin(d * 0.5F) * halfSize * 0.5F;
    if (slideDx) dx += *slideDx * t;
    if (withTremolo && tremolo) {
        // A triangle wave of period 4.8 world units and amplitude halfSize.
        const float p = static_cast<float>(std::fmod(static_cast<double>(d), 4.8));
        const float h = p >= 2.4F ? p - 2.4F : p;
        const float sign = p < 2.4F ? 1.0F : -1.0F;
        const float tri = h < 1.2F ? h / 1.2F : 1.0F - (h - 1.2F) / 1.2F;
        dx += tri * halfSize * sign;
    }
    return {dz, dx};
}

TrailSegments trailSegments(float length, bool wavers, bool tremolo) {
    if (!(length > 0)) return {};
    float s = length;
    if (wavers) s = std::min(s, 0.3F);
    if (tremolo) s = std::min(s, 0.6F);
    const int64_t n = std::max<int64_t>(static_cast<int64_t>(length / s), 1);
    return {n, s};
}

}  // namespace marqo
