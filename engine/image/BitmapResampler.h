#pragma once
// The area-averaging scaler. It treats the four bytes of a pixel as four independent channels,
// so it serves RGBA and BGRA buffers alike. One resampler serves one resample.

#include <cstdint>
#include <vector>

namespace marqo {

class BitmapResampler {
  public:
    BitmapResampler(uint64_t srcWidth, uint64_t srcHeight, const std::vector<uint8_t>& source);

    // outWidth x outHeight x 4 bytes; the resampler's own buffer is handed over.
    std::vector<uint8_t> resample(uint64_t outWidth, uint64_t outHeight);

  private:
    const std::vector<uint8_t>& source_;
    uint64_t srcWidth_;
    uint64_t srcHeight_;
    std::vector<uint8_t> output_;
    uint64_t outWidth_ = 0;
    uint64_t outHeight_ = 0;
};

}  // namespace marqo
