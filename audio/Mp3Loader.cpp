#include "audio/Mp3Loader.h"

#include "document/model/PcmTrack.h"
#include "foundation/base/Limits.h"
#include "platform/system/MemoryHints.h"

#include <mpg123.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <fstream>
#include <optional>

namespace marqo {
namespace {

// The MP3 bytes as a seekable stream for the decoder, so it can look for the ID3v1 tag at the
// end and read the Info frame's length, as it does for a file.
struct MemoryStream {
    const uint8_t* data;
    size_t size;
    size_t position = 0;
};

mpg123_ssize_t readStream(void* handle, void* buffer, size_t count) {
    auto* stream = static_cast<MemoryStream*>(handle);
    const size_t n = std::min(count, stream->size - stream->position);
    if (n == 0) return 0;
    std::memcpy(buffer, stream->data + stream->position, n);
    stream->position += n;
    return static_cast<mpg123_ssize_t>(n);
}

off_t seekStream(void* handle, off_t offset, int whence) {
    auto* stream = static_cast<MemoryStream*>(handle);
    off_t base = 0;
    if (whence == SEEK_CUR)
        base = static_cast<off_t>(stream->position);
    else if (whence == SEEK_END)
        base = static_cast<off_t>(stream->size);
    else if (whence != SEEK_SET)
        return -1;
    const off_t target = base + offset;
    if (target < 0 || target > static_cast<off_t>(stream->size)) return -1;
    stream->position = static_cast<size_t>(target);
    return target;
}

struct HandleDeleter {
    void operator()(mpg123_handle* handle) const {
        mpg123_close(handle);
        mpg123_delete(handle);
    }
};
using Handle = std::unique_ptr<mpg123_handle, HandleDeleter>;

struct Decoded {
    long rate = 0;
    int channels = 0;
    std::vector<int16_t> samples;
};

Handle openDecoder(MemoryStream& stream) {
    int error = MPG123_OK;
    Handle handle(mpg123_new(nullptr, &error));
    if (!handle) return nullptr;
    mpg123_handle* mh = handle.get();
    // No messages on standard error; ID3v2 tags are skipped, not parsed (covers are read elsewhere).
    if (mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_SKIP_ID3V2, 0) != MPG123_OK) return nullptr;
    // Signed 16-bit output at the stream's own rate and channel count: every rate, mono or stereo.
    if (mpg123_format_none(mh) != MPG123_OK) return nullptr;
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i) {
        if (mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16) != MPG123_OK) {
            return nullptr;
        }
    }
    if (mpg123_replace_reader_handle(mh, readStream, seekStream, nullptr) != MPG123_OK) return nullptr;
    if (mpg123_open_handle(mh, &stream) != MPG123_OK) return nullptr;
    return handle;
}

// Room for the samples when the stream's length is not known in advance; grown by half as
// often as needed (within the limit).
constexpr size_t kUnknownLengthSamples = size_t{1} << 20;

std::optional<Decoded> decode(const std::vector<uint8_t>& bytes) {
    MemoryStream stream{bytes.data(), bytes.size()};
    Handle handle = openDecoder(stream);
    if (!handle) return std::nullopt;
    mpg123_handle* mh = handle.get();

    Decoded out;
    int encoding = 0;
    if (mpg123_getformat(mh, &out.rate, &out.channels, &encoding) != MPG123_OK || out.channels <= 0) {
        return std::nullopt;  // no frame in the stream
    }
    // The length, found by walking the frame headers (or named by the Info frame), sizes the
    // samples once, checked against the limit before anything is allocated; the decoder then
    // writes every sample straight into its place.
    size_t expected = 0;
    if (mpg123_scan(mh) == MPG123_OK) {
        const off_t length = mpg123_length(mh);
        if (length > 0) {
            const uint64_t total = static_cast<uint64_t>(length) * static_cast<uint64_t>(out.channels);
            if (total > limits::kAudioMaxSamples) return std::nullopt;
            expected = static_cast<size_t>(total);
        }
    }
    out.samples.reserve(expected);
    platform::prepareForWriting(out.samples.data(), expected * sizeof(int16_t));
    out.samples.resize(expected);
    size_t filled = 0;
    for (;;) {
        if (filled == out.samples.size()) {
            // More than the scan found, or no length known: the rare path that grows.
            if (filled >= limits::kAudioMaxSamples) return std::nullopt;
            const size_t grown = std::max(filled + filled / 2, filled + kUnknownLengthSamples);
            out.samples.resize(std::min<size_t>(grown, limits::kAudioMaxSamples));
        }
        size_t done = 0;
        const int result = mpg123_read(mh, reinterpret_cast<unsigned char*>(out.samples.data() + filled),
                                       (out.samples.size() - filled) * sizeof(int16_t), &done);
        if (result == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0;
            if (mpg123_getformat(mh, &rate, &channels, &encoding) != MPG123_OK) return std::nullopt;
            // A stream that changes its rate or channel count part way keeps the audio before the change.
            if (rate != out.rate || channels != out.channels) break;
        }
        filled += done / sizeof(int16_t);
        if (result == MPG123_DONE) break;
        if (result != MPG123_OK && result != MPG123_NEW_FORMAT) return std::nullopt;
    }
    // A stream from which no frame decodes gives nothing a player could use. Whole frames only;
    // shrinking keeps the memory where it is.
    const auto channels = static_cast<size_t>(out.channels);
    if (out.rate <= 0 || filled < channels) return std::nullopt;
    out.samples.resize(filled / channels * channels);
    return out;
}

// Decodes `bytes` into `track` and, once it decoded, takes them over; false when nothing usable
// decodes (the bytes then stay with the caller).
bool fill(PcmTrack& track, std::vector<uint8_t>& bytes) {
    if (bytes.size() > limits::kAudioMaxFileBytes) return false;
    std::optional<Decoded> decoded = decode(bytes);
    if (!decoded) return false;
    track.setSamples(static_cast<uint64_t>(decoded->channels), static_cast<uint32_t>(decoded->rate),
                     std::move(decoded->samples));
    track.setMp3Data(std::move(bytes));
    return true;
}

}  // namespace

std::shared_ptr<PcmTrack> Mp3Loader::loadFromMemory(const std::vector<uint8_t>& bytes) {
    try {
        std::vector<uint8_t> kept(bytes);
        return loadFromMemory(std::move(kept));
    } catch (const std::exception&) {
        return nullptr;
    }
}

std::shared_ptr<PcmTrack> Mp3Loader::loadFromMemory(std::vector<uint8_t>&& bytes) {
    try {
        auto track = PcmTrack::create();
        return fill(*track, bytes) ? track : nullptr;
    } catch (const std::exception&) {
        // Loading reports every failure (an allocation that cannot be made included) as null.
        return nullptr;
    }
}

std::shared_ptr<PcmTrack> Mp3Loader::loadFromFile(const std::filesystem::path& path) {
    try {
        // The size first: it fails for anything but a regular file, which a named pipe would
        // make the open wait for a writer.
        std::error_code error;
        const uintmax_t size = std::filesystem::file_size(path, error);
        if (error || size > limits::kAudioMaxFileBytes) return nullptr;
        std::ifstream file(path, std::ios::binary);
        if (!file) return nullptr;
        std::vector<uint8_t> bytes(static_cast<size_t>(size));
        if (!file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
            return nullptr;
        auto track = PcmTrack::create(path);  // named after the file it came from
        return fill(*track, bytes) ? track : nullptr;
    } catch (const std::exception&) {
        return nullptr;
    }
}

}  // namespace marqo
