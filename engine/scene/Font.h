#pragma once
// Bitmap-font text: turns a wide string into scene nodes under a parent, in the XY plane (flat
// screens) or the XZ plane (the 3D view), laid out in lines with horizontal and vertical
// alignment, and reports the size of the block. A font is a material whose "font" line names a
// font atlas: every glyph is a sprite named by the decimal number of its code point ("65" for
// the capital A), scaled to the asked height with its own aspect ratio. A character without a
// sprite advances by a quarter of the height and draws nothing; the line feed ends a line.
//
// Alignment codes, hAlign (start of each line) / vAlign (first line's offset, H = lines x height):
// 0 centred (-width / 2, -H / 2), 1 start (0, 0), 2 end (-width, -H). A vAlign outside 0..2
// counts as 1; an hAlign outside 0..2 leaves the pen where the previous line ended.
//
// Thread safety: a value used on the rendering thread (it builds nodes).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace brisel {

class Atlas;
class Material;
class Node;
class Shader;

struct TextSize {
    float height = 0;
    float width = 0;
};

struct LineWidths {
    float maxWidth = 0;
    std::vector<float> widths;
};

class Font {
  public:
    // Copies the material's font atlas and shader and keeps the material.
    explicit Font(const std::shared_ptr<Material>& material);

    // Builds the text in the XY plane under `parent` (lines follow one another towards +y).
    // `extra` is reserved and not read.
    TextSize createText(const std::shared_ptr<Node>& parent, const std::wstring& text, int32_t hAlign,
                        int32_t vAlign, int64_t extra, float height);
    // The same in the XZ plane at y = 0 (lines towards +z).
    TextSize createTextXZ(const std::shared_ptr<Node>& parent, const std::wstring& text, int32_t hAlign,
                          int32_t vAlign, int64_t extra, float height);
    // One width per line; a last line of width 0 adds no entry.
    LineWidths measureLines(const std::wstring& text, float height) const;
    // The number of leading characters that keep every line within `maxWidth`: the text a
    // caller that never shows wider lines builds. Measuring stops at the first character past it.
    size_t prefixWithin(const std::wstring& text, float height, float maxWidth) const;

    // 0: the whole text as one mesh on one node; 1: one child node per glyph.
    int32_t mode = 1;
    std::shared_ptr<Atlas> fontAtlas;
    std::shared_ptr<Shader> shader;
    std::shared_ptr<Material> material;

  private:
    TextSize build(const std::shared_ptr<Node>& parent, const std::wstring& text, int32_t hAlign,
                   int32_t vAlign, float height, bool planeXZ);
};

}  // namespace brisel
