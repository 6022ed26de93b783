/*
 * Keeps a sliding window of fixed-width waveform segments over the visible columns. An update
 * turns the scroll position and rectangle into a first and last grid column, trims the list at
 * both ends, fills it up again at both ends and then places what it holds. Segments still in view
 * are reused, so a small scroll costs little more than placements.
 */
#include "hud/PcmDisplayStrip.h"

#include <algorithm>
#include <limits>

#include "hud/PcmDisplay.h"
#include "hud/PcmTextureCache.h"

namespace marqo {

namespace {

// Scroll columns are kept this far inside the int range, so the grid arithmetic below cannot
// overflow (the limit is years of song at any zoom).
constexpr int64_t kColumnLimit = std::numeric_limits<int>::max() / 4;

}  // namespace

PcmDisplayStrip::PcmDisplayStrip(std::shared_ptr<AppContext> ctx, bool join, int rgb)
    : context(std::move(ctx)), joined(join), colour(rgb) {}

void PcmDisplayStrip::update(int scrollColumn, const Rect& rect, PcmDisplay& display, PcmTextureCache& cache,
                             const std::shared_ptr<brisel::Node>& parent) {
    const int64_t seg = segmentSize > 0 ? segmentSize : kFallbackSegmentSize;
    const int64_t scroll = std::clamp<int64_t>(scrollColumn, -kColumnLimit, kColumnLimit);
    const int64_t width = std::clamp<int64_t>(static_cast<int64_t>(rect.right - rect.left), 0, kColumnLimit);
    const int height = static_cast<int>(rect.bottom - rect.top);
    const auto left = static_cast<int64_t>(rect.left);
    // With scroll 600, width 1000, seg 256 and left 10, first is 512 + 10 = 522 and last is 1536 +
    // 256 + 10 = 1802: five segments.
    const int64_t first = scroll - scroll % seg + left;
    const int64_t last = (scroll + width) - (scroll + width) % seg + seg + left;

    while (!segments.empty() && segments.front()->start + segments.front()->width < first)
        segments.pop_front();
    while (!segments.empty() && segments.back()->start > last) segments.pop_back();
    const auto make = [&](int64_t start) {
        return PcmDispSegment::create(context, parent, display, cache, joined, static_cast<int>(start),
                                      static_cast<int>(seg), height, colour);
    };
    // A jump beyond the old window has emptied the list. Restarting at first also makes the back()
    // calls below valid.
    if (segments.empty()) {
        segments.push_back(make(first));
    } else {
        while (segments.front()->start > first) segments.push_front(make(segments.front()->start - seg));
    }
    while (segments.back()->start + segments.back()->width < last)
        segments.push_back(make(int64_t{segments.back()->start} + segments.back()->width));
    for (const auto& segment : segments) segment->place(static_cast<int>(scroll));
}

}  // namespace marqo
