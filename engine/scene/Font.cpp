/*
 * Lays text out by walking it twice with the same advances. The first walk measures the lines,
 * because centred and end-aligned lines need their width before their first glyph can be placed;
 * the second moves a pen over the text and emits the glyphs. Both public text calls end in one
 * builder and differ only in the plane, while the mode, set beforehand, decides between a node per
 * glyph and a single mesh.
 */
#include "engine/scene/Font.h"

#include <algorithm>

#include "engine/resources/Atlas.h"
#include "engine/resources/Mesh.h"
#include "engine/resources/MeshBuilder.h"
#include "engine/resources/Texture.h"
#include "engine/scene/Material.h"
#include "engine/scene/Node.h"

namespace brisel {
namespace {

constexpr wchar_t kLineFeed = L'\n';
// The advance of a character the atlas has no sprite for, as a fraction of the height.
constexpr float kMissingAdvance = 0.25f;

// The sprite of a character, or empty.
std::shared_ptr<Texture> glyph(const std::shared_ptr<Atlas>& atlas, wchar_t c) {
    // Without an atlas each character counts as missing, so four characters at height 10 still
    // measure 10 wide.
    if (!atlas) return nullptr;
    return atlas->getTexture(std::to_string(static_cast<uint32_t>(c)));
}

float advanceOf(const std::shared_ptr<Texture>& texture, float height) {
    if (!texture) return kMissingAdvance * height;
    // The sprite is scaled to the asked height: 32 x 64 pixels at height 16 advance 32 * (16 / 64)
    // = 8. A sprite of height 0 advances by 0 instead of dividing by zero.
    const float h = texture->height();
    return h > 0 ? texture->width() * (height / h) : 0.0f;
}

float lineStart(int32_t hAlign, float width, float current) {
    switch (hAlign) {
        case 0:
            return -width / 2;
        case 1:
            return 0;
        case 2:
            return -width;
        default:
            return current;
    }
}

}  // namespace

Font::Font(const std::shared_ptr<Material>& material_) : material(material_) {
    if (material) {
        fontAtlas = material->fontAtlas.get();
        shader = material->shader.get();
    }
}

LineWidths Font::measureLines(const std::wstring& text, float height) const {
    LineWidths result;
    float w = 0;
    for (wchar_t c : text) {
        if (c == kLineFeed) {
            result.widths.push_back(w);
            result.maxWidth = std::max(result.maxWidth, w);
            w = 0;
        } else {
            w += advanceOf(glyph(fontAtlas, c), height);
        }
    }
    // Only a last line with some width is added, so "ab\n" has one entry, while "\n\n" has two of
    // width 0. The block's height in build comes from this count.
    if (w > 0) {
        result.widths.push_back(w);
        result.maxWidth = std::max(result.maxWidth, w);
    }
    return result;
}

size_t Font::prefixWithin(const std::wstring& text, float height, float maxWidth) const {
    float w = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == kLineFeed) {
            w = 0;
            continue;
        }
        w += advanceOf(glyph(fontAtlas, text[i]), height);
        // A line of exactly maxWidth still fits. With advances of 4 and a limit of 10 the sums are
        // 4, 8 and 12, so the answer is 2.
        if (w > maxWidth) return i;
    }
    return text.size();
}

TextSize Font::createText(const std::shared_ptr<Node>& parent, const std::wstring& text, int32_t hAlign,
                          int32_t vAlign, int64_t /*extra*/, float height) {
    return build(parent, text, hAlign, vAlign, height, false);
}

TextSize Font::createTextXZ(const std::shared_ptr<Node>& parent, const std::wstring& text, int32_t hAlign,
                            int32_t vAlign, int64_t /*extra*/, float height) {
    return build(parent, text, hAlign, vAlign, height, true);
}

TextSize Font::build(const std::shared_ptr<Node>& parent, const std::wstring& text, int32_t hAlign,
                     int32_t vAlign, float height, bool planeXZ) {
    // Any other mode builds nothing and reports a size of 0 by 0.
    if (mode != 0 && mode != 1) return {};
    const LineWidths lines = measureLines(text, height);
    const TextSize size{static_cast<float>(lines.widths.size()) * height, lines.maxWidth};
    const float totalHeight = size.height;

    // Two lines of height 10 start at -10 when centred, and the second then lies at 0.
    float v = 0;
    if (vAlign == 0)
        v = -totalHeight / 2;
    else if (vAlign == 2)
        v = -totalHeight;
    size_t line = 0;
    // The pen can reach a line that measureLines left out, such as the empty one after a final
    // line feed; its width counts as 0.
    auto widthOf = [&](size_t index) { return index < lines.widths.size() ? lines.widths[index] : 0.0f; };
    float x = lineStart(hAlign, widthOf(0), 0);

    MeshBuilder builder;
    std::shared_ptr<Node> container;
    if (mode == 1) container = Node::createChild(parent, 0);
    // One quad serves all glyph nodes; each node's matrix gives it its size and place.
    const std::shared_ptr<Mesh> unitQuad =
        mode == 1 ? (planeXZ ? builder.unitXZ(0) : builder.unitXY(0)) : nullptr;

    for (wchar_t c : text) {
        if (c == kLineFeed) {
            ++line;
            v += height;
            x = lineStart(hAlign, widthOf(line), x);
            continue;
        }
        const std::shared_ptr<Texture> texture = glyph(fontAtlas, c);
        const float advance = advanceOf(texture, height);
        if (texture && mode == 1) {
            auto node = Node::createChild(container, Node::kTransparent);
            node->setMesh(unitQuad);
            node->setTexture(0, texture);
            node->setShader(shader);
            Matrix4f matrix;
            matrix.m[0] = advance;
            if (planeXZ) {
                matrix.m[10] = height;
                matrix.setTranslation(x, 0, v);
            } else {
                matrix.m[5] = height;
                matrix.setTranslation(x, v, 0);
            }
            node->setLocalMatrix(matrix);
        } else if (texture) {
            // The single mesh is drawn with the whole atlas, so each glyph's rectangle goes into
            // its own corners: umin 0.5 with urange 0.25 gives 0.5 to 0.75.
            const float ua = texture->umin, ub = texture->umin + texture->urange;
            const float va = texture->vmin, vb = texture->vmin + texture->vrange;
            auto at = [&](float px, float pv) { return planeXZ ? Vector3f{px, 0, pv} : Vector3f{px, pv, 0}; };
            const Vector3f normal = planeXZ ? Vector3f{0, 1, 0} : Vector3f{0, 0, 1};
            const std::uint64_t a = builder.addVertex(at(x, v), normal, {ua, va});
            const std::uint64_t b = builder.addVertex(at(x + advance, v), normal, {ub, va});
            const std::uint64_t c2 = builder.addVertex(at(x, v + height), normal, {ua, vb});
            const std::uint64_t d = builder.addVertex(at(x + advance, v + height), normal, {ub, vb});
            builder.addStripIndices({a, b, c2, d}, false);
        }
        // Moves on for missing sprites too, as measureLines does; otherwise the drawn line would
        // not match the width it was aligned by.
        x += advance;
    }

    if (mode == 1) {
        if (material) container->setMaterial(material, true);
        return size;
    }
    auto node = Node::createChild(parent, Node::kTransparent);
    node->setShader(shader);
    if (fontAtlas) node->setTexture(0, fontAtlas->getWholeTexture());
    node->setMesh(builder.createNumberedMesh());
    if (material) node->setMaterial(material, false);
    return size;
}

}  // namespace brisel
