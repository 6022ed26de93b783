#pragma once
// The cover picture of a document: the image file's bytes with the entry name it has in the
// container. Immutable once made (a change replaces the whole object), so it is read from any
// thread without a lock.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace marqo {

class CoverImg {
  public:
    static constexpr int32_t kPng = 0;
    static constexpr int32_t kJpeg = 1;

    static std::shared_ptr<CoverImg> create(std::vector<uint8_t> data, std::string name, int32_t type);

    CoverImg(std::vector<uint8_t> data, std::string name, int32_t type);

    // The image file's bytes.
    const std::vector<uint8_t> data;
    // The entry name in the container, such as "cover.png" or "cover.jpg".
    const std::string name;
    // kPng (0) or kJpeg (1).
    const int32_t type;
};

}  // namespace marqo
