#pragma once
// Reads a RIFF WAVE file of 16-bit PCM or 32-bit float samples into a PcmTrack. Float samples
// are scaled by the loudest value of a "PEAK" chunk (full scale when there is none) and
// saturate at the 16-bit limits.
//
// Every size in the file is unsigned and bounded by the bytes that follow it: a "data" chunk
// that claims more than the file holds keeps what is there, any other chunk that runs past the
// end finishes the walk, and every step of the walk moves forward.
//
// Thread safety: one reader serves one read on the caller's thread.

#include <cstdint>
#include <filesystem>
#include <istream>
#include <memory>
#include <vector>

namespace marqo {

class PcmTrack;

class WavReader {
  public:
    // The track named after the path, or null when the file cannot be opened or is not a WAV
    // of a supported format. A WAV without a "data" chunk gives a track without samples.
    static std::shared_ptr<PcmTrack> read(const std::filesystem::path& path);

    // The same over a stream of `size` bytes (the whole file), naming the track `name`.
    static std::shared_ptr<PcmTrack> read(std::istream& in, uint64_t size, const std::filesystem::path& name);

  private:
    WavReader(std::istream& in, uint64_t size) : in(in), fileSize(size) {}

    bool walk(PcmTrack& track);
    bool readFormat(uint32_t size);
    bool readPeak(uint32_t size);
    bool readData(PcmTrack& track, uint64_t size);
    // Skips what is left of a "data" chunk of `size` bytes after `read` of them, and hands the
    // samples to the track.
    bool finishData(PcmTrack& track, uint64_t size, uint64_t read, std::vector<int16_t>&& samples);

    std::istream& in;
    const uint64_t fileSize;
    // Bytes of the file consumed so far.
    uint64_t offset = 0;

    // "fmt " fields (0 until the chunk is read).
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint16_t bitsPerSample = 0;

    // The loudest PEAK value seen (NaN values do not count); 0 without a PEAK chunk.
    float peak = 0;
};

}  // namespace marqo
