#pragma once
// Signal helpers of the audio tests: sine tones, a pitch estimate and a power spectrum.

#include <algorithm>
#include <cmath>
#include <complex>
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

// Power spectrum of `signal` (Hann window, zero-padded to a power of two): bin k holds the
// power at k x rate / (2 x (bins - 1)) Hz.
struct Spectrum {
    std::vector<double> power;
    double binHz = 0;

    // Frequency of the strongest bin between `fromHz` and `toHz`, refined between its neighbours.
    double peakHz(double fromHz = 20.0, double toHz = 20000.0) const {
        const size_t from = std::max<size_t>(1, static_cast<size_t>(fromHz / binHz));
        const size_t to = std::min(power.size() - 2, static_cast<size_t>(toHz / binHz));
        size_t best = from;
        for (size_t k = from; k <= to; ++k) {
            if (power[k] > power[best]) best = k;
        }
        const double a = std::sqrt(power[best - 1]), b = std::sqrt(power[best]),
                     c = std::sqrt(power[best + 1]);
        const double denominator = a - 2 * b + c;
        const double shift = denominator != 0 ? 0.5 * (a - c) / denominator : 0.0;
        return (static_cast<double>(best) + shift) * binHz;
    }
    // Share of the whole power that lies within `relative` (0.02: 2 %) of `hz`.
    double shareNear(double hz, double relative) const {
        double total = 0, near = 0;
        for (size_t k = 1; k < power.size(); ++k) {
            total += power[k];
            const double f = static_cast<double>(k) * binHz;
            if (std::abs(f - hz) <= hz * relative) near += power[k];
        }
        return total > 0 ? near / total : 0.0;
    }
};

inline Spectrum powerSpectrum(const std::vector<double>& signal, double rate) {
    size_t n = 1;
    while (n < signal.size()) n *= 2;
    std::vector<std::complex<double>> x(n);
    for (size_t i = 0; i < signal.size(); ++i) {
        const double window = 0.5 - 0.5 * std::cos(2 * M_PI * static_cast<double>(i) / (signal.size() - 1));
        x[i] = signal[i] * window;
    }
    // Iterative radix-2 FFT.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(x[i], x[j]);
    }
    for (size_t length = 2; length <= n; length <<= 1) {
        const std::complex<double> step = std::polar(1.0, -2 * M_PI / static_cast<double>(length));
        for (size_t i = 0; i < n; i += length) {
            std::complex<double> w(1.0);
            for (size_t k = 0; k < length / 2; ++k) {
                const auto u = x[i + k], v = x[i + k + length / 2] * w;
                x[i + k] = u + v;
                x[i + k + length / 2] = u - v;
                w *= step;
            }
        }
    }
    Spectrum out;
    out.binHz = rate / static_cast<double>(n);
    out.power.resize(n / 2 + 1);
    for (size_t k = 0; k <= n / 2; ++k) out.power[k] = std::norm(x[k]);
    return out;
}

}  // namespace marqo::test
