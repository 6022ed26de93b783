/*
 * Decodes arbitrary bytes as an MP3 and traps when a returned track has no channels or a sample
 * rate of zero.
 */
#include "audio/Mp3Loader.h"
#include "document/model/PcmTrack.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    auto track = marqo::Mp3Loader::loadFromMemory(bytes);
    if (track && (track->channels == 0 || track->sampleRate == 0)) __builtin_trap();
    return 0;
}
