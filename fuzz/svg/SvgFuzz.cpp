/*
 * Parses arbitrary bytes as XML and, unless the parse refuses them or they nest too deeply, builds
 * an SVG document from the tree and renders it twice.
 */
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/xml/Xml.h"
#include "win32/svg/SvgDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    nimbxml::xml root(nimbxml::xml::kDocument);
    try {
        if (!root.parse(text)) return 0;
    } catch (const nimbxml::NestingTooDeep&) {
        return 0;
    }
    nimbsvg::SvgDocument document(root);
    document.renderNatural();
    document.render(32, 0);
    return 0;
}
