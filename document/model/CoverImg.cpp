/*
 * Builds cover objects whose const members take over the bytes and name by move, so nothing is
 * copied in here.
 */
#include "document/model/CoverImg.h"

#include <utility>

namespace marqo {

std::shared_ptr<CoverImg> CoverImg::create(std::vector<uint8_t> data, std::string name, int32_t type) {
    return std::make_shared<CoverImg>(std::move(data), std::move(name), type);
}

CoverImg::CoverImg(std::vector<uint8_t> data, std::string name, int32_t type)
    : data(std::move(data)), name(std::move(name)), type(type) {}

}  // namespace marqo
