/*
 * Parses arbitrary bytes as XML and copies the finished tree, so reading, deep copying and
 * destruction run; too deep nesting is accepted.
 */
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/xml/Xml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    nimbxml::xml root(nimbxml::xml::kDocument);
    try {
        root.parse(text);
        nimbxml::xml copy = root;
    } catch (const nimbxml::NestingTooDeep&) {
    }
    return 0;
}
