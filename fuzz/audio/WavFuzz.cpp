/*
 * Reads arbitrary bytes as a WAV stream and traps when a track with channels holds samples that do
 * not fill whole frames.
 */
#include "audio/WavReader.h"
#include "document/model/PcmTrack.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    auto track = marqo::WavReader::read(in, size, "fuzz.wav");
    if (track && track->channels > 0 && track->samples.size() % track->channels != 0) __builtin_trap();
    return 0;
}
