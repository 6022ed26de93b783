#pragma once
// Signal helpers of the audio tests: sine tones and a pitch estimate.

#include <cmath>
#include <cstdint>
#include <vector>

namespace marqo::test {

// Interleaved 16-bit frames of a sine per channel (channel c at frequencies[c]).
inline std::vector<int16_t> sineFrames(int64_t frames, uint32_t rate, const std::vector<double>& frequencies,
                                       double amplitude = 16000.0) {
    const size_t channels = frequencies.size();
    std::vector<int16_t> out(static_cast<size_t>(frames) * channels);
    for (int64_t f = 0; f < frames; ++f) {
        for (size_t c = 0; c < channels; ++c) {
            const double phase = 2.0 * M_PI * frequencies[c] * static_cast<double>(f) / rate;
            out[static_cast<size_t>(f) * channels + c] =
                static_cast<int16_t>(std::lround(amplitude * std::sin(phase)));
        }
    }
    return out;
}

// One channel of interleaved samples.
inline std::vector<double> channelOf(const std::vector<int16_t>& interleaved, size_t channels, size_t channel,
                                     size_t firstFrame = 0, size_t frameCount = SIZE_MAX) {
    std::vector<double> out;
    const size_t frames = interleaved.size() / channels;
    for (size_t f = firstFrame; f < frames && out.size() < frameCount; ++f) {
        out.push_back(interleaved[f * channels + channel]);
    }
    return out;
}

// Frequency from the time between the first and the last upward zero crossing, with linear
// interpolation of each crossing inside its sample step; 0 for fewer than two crossings.
inline double zeroCrossingFrequency(const std::vector<double>& signal, double rate) {
    double first = -1, last = -1;
    int crossings = 0;
    for (size_t i = 1; i < signal.size(); ++i) {
        if (signal[i - 1] < 0 && signal[i] >= 0) {
            const double at = static_cast<double>(i - 1) + (-signal[i - 1]) / (signal[i] - signal[i - 1]);
            if (first < 0) first = at;
            last = at;
            ++crossings;
        }
    }
    if (crossings < 2) return 0;
    return (crossings - 1) * rate / (last - first);
}

}  // namespace marqo::test
