#pragma once
// A decoded backing track: interleaved signed 16-bit samples placed on the song's timeline by an
// offset in frames (milliseconds = frames * 1000 / sampleRate).
//
// Thread safety: a loader fills the track once (setSamples, setMp3Data) before it is attached
// to a document; afterwards the samples, channel count and rate never change and are read from
// any thread without a lock. Only offsetFrames changes later (offset drags on the rendering
// thread, undo on the UI thread) while the mixer's refills read it on workers: it is atomic,
// and every query below loads it once.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "document/model/Object.h"

namespace marqo {

class PcmTrack : public Object {
  public:
    // The most channels a track may have: WAV's channel count is a 16-bit field, and keeping
    // under it keeps every frame * channels product far inside 64 bits.
    static constexpr uint64_t kMaxChannels = 65535;

    static std::shared_ptr<PcmTrack> create();
    // The WAV reader names the file the samples came from.
    static std::shared_ptr<PcmTrack> create(const std::filesystem::path& sourcePath);

    std::shared_ptr<Object> findById(uint64_t id) override;

    // Stores the format and takes the samples by exchanging the vectors (the argument receives
    // the previous contents). Throws std::invalid_argument for 0 or more than kMaxChannels
    // channels or a rate of 0: such a track cannot be placed on the timeline.
    void setSamples(uint64_t channels, uint32_t sampleRate, std::vector<int16_t>&& samples);
    // Copies the MP3 bytes the samples were decoded from; only these are saved with a document.
    void setMp3Data(const std::vector<uint8_t>& data);
    // Takes the MP3 bytes over without copying them (the argument is left empty).
    void setMp3Data(std::vector<uint8_t>&& data);

    // Frames of data: samples.size() / channels (0 before setSamples).
    int64_t getFrameCount() const;
    // (ms * sampleRate) / 1000, truncating.
    int64_t msToFrames(int64_t ms) const;
    // Timeline time of the first frame: (offsetFrames * 1000) / sampleRate.
    int64_t getOffsetMs() const;
    // Timeline time at which the track ends: ((offsetFrames + frames) * 1000) / sampleRate.
    int64_t getEndMs() const;
    // The sample at a timeline sample index (timeline frame * channels + channel); 0 outside
    // the data.
    int32_t getSample(int32_t sampleIndex) const;
    // Smallest and largest sample of one channel over the timeline frames of [fromMs, toMs],
    // both ends clamped into the track; frames outside the data count as 0.
    std::pair<int16_t, int16_t> getMinMax(int32_t fromMs, int32_t toMs, int32_t channel) const;
    // Fills `out` with `count` interleaved frames starting at timeline frame `firstFrame`:
    // silence before the track starts and after it ends. Returns count. Never reads outside
    // the samples.
    int64_t readFrames(int16_t* out, int64_t firstFrame, int64_t count) const;

    // Number of interleaved channels; 0 until samples are set.
    uint64_t channels = 0;
    // Frames per second; 0 until samples are set.
    uint32_t sampleRate = 0;
    // Timeline position of the first frame, in frames (negative: before the origin). Stored in
    // the container as "pcmTrackOffsetSamples".
    std::atomic<int32_t> offsetFrames{0};
    // The decoded audio, interleaved: sample index = frame * channels + channel.
    std::vector<int16_t> samples;
    // The MP3 file the samples were decoded from; empty for a track that did not come from MP3.
    std::vector<uint8_t> mp3Data;
    // The file the samples were read from (WAV reader); empty otherwise.
    std::filesystem::path sourcePath;
};

}  // namespace marqo
