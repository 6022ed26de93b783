#pragma once
// Helpers of the engine resource tests: PNG bytes made in the test, and ".mesh" files written
// field by field.

#include "tests/engine/PngTestSupport.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace brisel::testing {

inline std::string encodePng(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba) {
    return marqo::testing::encodePngAs<std::string>(width, height, rgba);
}

// A width x height PNG of one colour.
inline std::string plainPng(uint32_t width, uint32_t height) {
    return encodePng(width, height, std::vector<uint8_t>(size_t(width) * height * 4, 200));
}

using marqo::testing::withDeclaredSize;

// Little-endian int32 fields, as a ".mesh" file stores them.
inline std::string int32Fields(std::initializer_list<int32_t> fields) {
    std::string out;
    for (int32_t field : fields)
        for (int i = 0; i < 4; ++i) out += static_cast<char>(static_cast<uint32_t>(field) >> (8 * i));
    return out;
}

inline constexpr int32_t kMeshMagic = 0x6D657368;

// A version 2 ".mesh" of one triangle: three vertices, scale 100.
inline std::string triangleMeshFile(int32_t scale = 100, int32_t lastIndex = 2) {
    return int32Fields({kMeshMagic, 2, 3, 1, scale}) +
           int32Fields({0, 0, 0, 100, 0, 0, 0, 100, 0}) +    // positions
           int32Fields({0, 0, 100, 0, 0, 100, 0, 0, 100}) +  // normals
           int32Fields({0, 0, 100, 0, 0, 100}) +             // texture coordinates
           int32Fields({0, 1, lastIndex});
}

}  // namespace brisel::testing
