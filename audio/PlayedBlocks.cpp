/*
 * Keeps the latest blocks in a ring, their byte ranges joined end to end by `streamEnd`.
 * `heardFrame` walks them from the oldest to find the one holding the played byte.
 */
#include "audio/PlayedBlocks.h"

namespace marqo {

void PlayedBlocks::reset() {
    first = 0;
    count = 0;
    streamEnd = 0;
}

void PlayedBlocks::written(uint64_t bytes, int64_t start, int64_t end) {
    const Span span{streamEnd, streamEnd + bytes, start, end};
    streamEnd += bytes;
    if (count < kRemembered) {
        spans[(first + count) % kRemembered] = span;
        ++count;
    } else {
        // When full, the oldest slot takes the newest block.
        spans[first] = span;
        first = (first + 1) % kRemembered;
    }
}

int64_t PlayedBlocks::heardFrame(uint64_t playedBytes) const {
    if (count == 0) return 0;
    const Span& oldest = spans[first];
    if (playedBytes <= oldest.streamStart) return oldest.start;
    for (size_t i = 0; i < count; ++i) {
        const Span& span = spans[(first + i) % kRemembered];
        // Also passes over empty blocks, so `length` below is never zero.
        if (playedBytes >= span.streamEnd) continue;
        // Inside this block: the bytes played of it, scaled to the timeline it covers.
        const auto into = static_cast<int64_t>(playedBytes - span.streamStart);
        const auto length = static_cast<int64_t>(span.streamEnd - span.streamStart);
        // Bytes 4000 to 8000 covering frames 1000 to 1500 give 1250 at byte 6000.
        return span.start + into * (span.end - span.start) / length;
    }
    return spans[(first + count - 1) % kRemembered].end;
}

}  // namespace marqo
