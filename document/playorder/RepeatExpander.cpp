#include "document/playorder/RepeatExpander.h"

#include "foundation/base/Limits.h"

#include <algorithm>
#include <utility>

namespace marqo {

RepeatExpander::RepeatExpander(std::shared_ptr<gpdoc::GPDocument> song)
    : song_(std::move(song)), headerCount_(song_ ? static_cast<int32_t>(song_->measureHeaders.size()) : 0) {}

const gpdoc::MeasureHeader& RepeatExpander::header(int32_t index) const {
    return song_->measureHeaders[static_cast<size_t>(index)];
}

int32_t RepeatExpander::nextClose(int32_t index) {
    if (nextClose_.empty()) {
        nextClose_.assign(static_cast<size_t>(headerCount_) + 1, headerCount_);
        for (int32_t k = headerCount_ - 1; k >= 0; --k) {
            nextClose_[static_cast<size_t>(k)] =
                header(k).repeatClose ? k : nextClose_[static_cast<size_t>(k) + 1];
        }
    }
    return nextClose_[static_cast<size_t>(index)];
}

void RepeatExpander::append(int32_t index) {
    if (order_.size() >= static_cast<size_t>(limits::kPlayOrderMaxMeasures)) throw PlayOrderTooLong();
    order_.push_back(index);
}

void RepeatExpander::appendRange(int32_t first, int32_t last) {
    for (int32_t i = first; i <= last; ++i) append(i);
}

std::vector<int32_t> RepeatExpander::buildPlayOrder() {
    order_.clear();
    endings_.clear();
    nextClose_.clear();  // made again from the headers as they are now

    // A song whose first repeat mark is a close (or that has none) starts with a repeat block.
    int32_t i = 0;
    bool startsWithOpen = false;
    for (int32_t k = 0; k < headerCount_; ++k) {
        if (header(k).repeatOpen || header(k).repeatClose) {
            startsWithOpen = header(k).repeatOpen;
            break;
        }
    }
    if (!startsWithOpen) i = expandRepeat(0);

    while (i < headerCount_) {
        if (header(i).repeatOpen) {
            i = expandRepeat(i);
        } else {
            append(i);
            ++i;
        }
    }
    return order_;
}

int32_t RepeatExpander::expandRepeat(int32_t start) {
    const int32_t n = headerCount_;

    // The body ends before the next open or the first ending, or at the first close.
    int32_t last = n - 1;
    for (int32_t i = start; i < n; ++i) {
        const auto& h = header(i);
        if (i > start && (h.repeatOpen || !h.alternateEndings.empty())) {
            last = i - 1;
            break;
        }
        if (h.repeatClose) {
            last = i;
            break;
        }
    }

    int32_t next = n;
    for (int32_t i = start + 1; i < n; ++i) {
        if (header(i).repeatOpen) {
            next = i;
            break;
        }
    }

    collectAlternateEndings(start, next - 1);

    if (endings_.empty()) {
        // The first close from here on gives the plays (a signed byte; empty means 2).
        int32_t plays = 1;
        const int32_t close = nextClose(start);
        if (close < n) {
            const auto& h = header(close);
            plays = h.repeatCount ? static_cast<int8_t>(*h.repeatCount) : 2;
        }
        for (int32_t p = 0; p < plays; ++p) appendRange(start, last);
        return last + 1;
    }

    // The block ends with its last ending; the measures after it are walked as usual.
    int32_t blockEnd = last;
    for (const auto& pass : endings_) {
        for (const Range& r : pass) blockEnd = std::max(blockEnd, r.last);
    }
    // The first close in first .. blockEnd, -1 when there is none: only a close leads back.
    auto closeFrom = [this, blockEnd](int32_t first) {
        const int32_t close = nextClose(first);
        return close <= blockEnd ? close : int32_t{-1};
    };
    auto playsOf = [this](int32_t close) {
        const auto& h = header(close);
        return h.repeatCount ? int32_t{static_cast<int8_t>(*h.repeatCount)} : 2;
    };

    const bool bodyCloses = header(last).repeatClose;
    const int32_t endingsClose = closeFrom(last + 1);
    if (!bodyCloses && endingsClose < 0 && !header(start).repeatOpen) {
        // No repeat around the endings: everything is played once, in file order.
        appendRange(start, last);
        return last + 1;
    }

    // The first close after the body gives the plays; endings naming later passes add passes.
    const auto endingPasses = static_cast<int32_t>(endings_.size());
    const int32_t passes = std::max(endingPasses, endingsClose >= 0 ? playsOf(endingsClose) : 0);
    const int32_t bodyPlays = bodyCloses ? playsOf(last) : 0;
    for (int32_t p = 1;; ++p) {
        appendRange(start, last);
        // A close at the body's end goes back at once while it has plays left; the endings are
        // reached on the pass that uses it up.
        if (p < bodyPlays) continue;
        int32_t passEnd = -1;
        if (p <= endingPasses) {
            for (const Range& r : endings_[static_cast<size_t>(p - 1)]) {
                appendRange(r.first, r.last);
                passEnd = r.last;
            }
        }
        // Going back needs a close at or after the last measure this pass played (the body's
        // own close is used up by now).
        const bool leadsBack = closeFrom(passEnd >= 0 ? passEnd : last + 1) >= 0;
        if (p >= passes || !leadsBack) break;
    }
    return blockEnd + 1;
}

void RepeatExpander::collectAlternateEndings(int32_t first, int32_t last) {
    endings_.clear();
    int32_t lastMarked = last;
    for (int32_t i = first; i <= last; ++i) {
        const auto& h = header(i);
        // A measure that starts an ending ends the endings still running before it.
        if (std::any_of(h.alternateEndings.begin(), h.alternateEndings.end(),
                        [](uint8_t p) { return p != 0; })) {
            lastMarked = i;
            for (auto& ranges : endings_) {
                if (!ranges.empty() && ranges.back().last < 0) ranges.back().last = i - 1;
            }
        }
        for (uint8_t pass : h.alternateEndings) {
            if (pass == 0) continue;  // pass numbers start at 1; 0 names no pass
            if (endings_.size() < pass) endings_.resize(pass);
            endings_[pass - 1u].push_back(Range{i, -1});
        }
        if (h.repeatClose) {
            for (auto& ranges : endings_) {
                if (!ranges.empty() && ranges.back().last < 0) ranges.back().last = i;
            }
        }
    }
    // An ending that no close ends runs to the last measure carrying an ending: the measures
    // after it are not part of the repeat.
    for (auto& ranges : endings_) {
        if (!ranges.empty() && ranges.back().last < 0) ranges.back().last = lastMarked;
    }
}

}  // namespace marqo
