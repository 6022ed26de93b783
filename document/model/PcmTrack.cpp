/*
 * Holds decoded interleaved audio and places it on the song's timeline through an offset in
 * frames. Timeline frame f corresponds to data frame f - offset; positions outside the data read
 * as silence. setSamples must supply the format before the sample queries can give anything
 * useful. The offset is atomic, and getMinMax and readFrames load it once per call so that a
 * change in between cannot shift part of a result.
 */
#include "document/model/PcmTrack.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

namespace marqo {

namespace {

// (a * b) / c without overflow of the product, truncating toward zero; c must not be 0.
int64_t mulDiv(int64_t a, int64_t b, int64_t c) {
    // The 128-bit product cannot overflow, but the quotient may still exceed 64 bits, so it is
    // capped at either end.
    const __int128 q = static_cast<__int128>(a) * b / c;
    if (q > std::numeric_limits<int64_t>::max()) return std::numeric_limits<int64_t>::max();
    if (q < std::numeric_limits<int64_t>::min()) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(q);
}

}  // namespace

std::shared_ptr<PcmTrack> PcmTrack::create() {
    return std::make_shared<PcmTrack>();
}

std::shared_ptr<PcmTrack> PcmTrack::create(const std::filesystem::path& sourcePath) {
    auto track = std::make_shared<PcmTrack>();
    track->sourcePath = sourcePath;
    return track;
}

std::shared_ptr<Object> PcmTrack::findById(uint64_t wanted) {
    return findSelf(wanted);
}

void PcmTrack::setSamples(uint64_t newChannels, uint32_t newSampleRate, std::vector<int16_t>&& newSamples) {
    // Both checks come before any assignment, so a throw leaves the track's old format and samples
    // untouched.
    if (newChannels == 0 || newChannels > kMaxChannels) {
        throw std::invalid_argument("PcmTrack: unsupported channel count " + std::to_string(newChannels));
    }
    if (newSampleRate == 0) throw std::invalid_argument("PcmTrack: a backing track needs a sample rate");
    channels = newChannels;
    sampleRate = newSampleRate;
    // The caller's vector receives the previous samples, which are freed when it is.
    samples.swap(newSamples);
}

void PcmTrack::setMp3Data(const std::vector<uint8_t>& data) {
    mp3Data = data;
}

void PcmTrack::setMp3Data(std::vector<uint8_t>&& data) {
    mp3Data = std::move(data);
    // A moved-from vector is only promised to be valid; clearing makes it certainly empty for the
    // caller.
    data.clear();
}

int64_t PcmTrack::getFrameCount() const {
    if (channels == 0) return 0;
    // Integer division drops an incomplete last frame: 7 samples in 2 channels are 3 frames.
    return static_cast<int64_t>(samples.size() / channels);
}

int64_t PcmTrack::msToFrames(int64_t ms) const {
    // The divisor is constant, so a sample rate of 0 needs no check and gives 0. At 44100 Hz, 1500
    // ms are 66150 frames.
    return mulDiv(ms, sampleRate, 1000);
}

int64_t PcmTrack::getOffsetMs() const {
    if (sampleRate == 0) return 0;
    return int64_t{offsetFrames.load(std::memory_order_relaxed)} * 1000 / sampleRate;
}

int64_t PcmTrack::getEndMs() const {
    if (sampleRate == 0) return 0;
    const int64_t endFrame = offsetFrames.load(std::memory_order_relaxed) + getFrameCount();
    return mulDiv(endFrame, 1000, sampleRate);
}

int32_t PcmTrack::getSample(int32_t sampleIndex) const {
    const int64_t offsetSamples =
        int64_t{offsetFrames.load(std::memory_order_relaxed)} * static_cast<int64_t>(channels);
    // sampleIndex counts interleaved samples on the timeline. With 2 channels and an offset of 100
    // frames, index 203 is data sample 3, the second channel of data frame 1.
    const int64_t j = int64_t{sampleIndex} - offsetSamples;
    if (j < 0 || static_cast<uint64_t>(j) >= samples.size()) return 0;
    return samples[static_cast<size_t>(j)];
}

std::pair<int16_t, int16_t> PcmTrack::getMinMax(int32_t fromMs, int32_t toMs, int32_t channel) const {
    if (channels == 0 || sampleRate == 0) return {0, 0};
    const int64_t offset = offsetFrames.load(std::memory_order_relaxed);
    const int64_t ch = static_cast<int64_t>(channels);
    const int64_t lastFrame = getFrameCount() + offset - 1;
    auto clampFrame = [&](int64_t f) {
        if (f > lastFrame) f = lastFrame;
        // Tested after the upper limit, because a negative offset can put lastFrame below 0; frame
        // 0 then wins and reads as silence.
        if (f < 0) f = 0;
        return f;
    };
    // At 44100 Hz, 10 to 20 ms covers frames 441 to 882, both included. Clamping also bounds the
    // loop by the track's end, however long the requested span is.
    const int64_t fromFrame = clampFrame(int64_t{sampleRate} * fromMs / 1000);
    const int64_t toFrame = clampFrame(int64_t{sampleRate} * toMs / 1000);
    // Reads with the offset loaded once, so one column sees one offset.
    auto sampleAt = [&](int64_t frame) -> int16_t {
        const int64_t j = (frame - offset) * ch + channel;
        if (j < 0 || static_cast<uint64_t>(j) >= samples.size()) return 0;
        return samples[static_cast<size_t>(j)];
    };
    // Starting from a real sample gives a defined result even when the range is reversed and the
    // loop does not run.
    int16_t lo = sampleAt(fromFrame);
    int16_t hi = lo;
    for (int64_t f = fromFrame; f <= toFrame; ++f) {
        const int16_t s = sampleAt(f);
        lo = std::min(lo, s);
        hi = std::max(hi, s);
    }
    return {lo, hi};
}

// Fills out with count frames in three stretches: silence, data, silence. The buffer must hold
// count * channels samples. With offset 100, 50 data frames and a request for 100 frames from 80,
// it writes 20 silent frames, copies 50 and ends with 30 silent ones.
int64_t PcmTrack::readFrames(int16_t* out, int64_t firstFrame, int64_t count) const {
    if (count <= 0) return count;
    const int64_t ch = static_cast<int64_t>(channels);
    if (ch == 0) return count;
    const int64_t offset = offsetFrames.load(std::memory_order_relaxed);
    const int64_t endFrame = offset + getFrameCount();
    const int64_t lastWanted = firstFrame + count;

    // Silence before the track starts.
    const int64_t silentBefore = std::clamp<int64_t>(offset - firstFrame, 0, count);
    std::fill_n(out, silentBefore * ch, int16_t{0});
    int64_t f = firstFrame + silentBefore;
    int16_t* dst = out + silentBefore * ch;

    // The data frames that fall inside the request.
    const int64_t stop = std::min(lastWanted, endFrame);
    // Past this test f is at least offset, so the source index below cannot be negative. A request
    // wholly before or after the data skips the copy.
    if (f < stop) {
        const int64_t n = stop - f;
        std::memcpy(dst, samples.data() + (f - offset) * ch, static_cast<size_t>(n * ch) * sizeof(int16_t));
        dst += n * ch;
        f = stop;
    }

    // Silence after the track ends.
    std::fill(dst, out + count * ch, int16_t{0});
    return count;
}

}  // namespace marqo
