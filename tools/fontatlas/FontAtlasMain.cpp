// fontatlas: renders the glyphs of a font into one RGBA PNG (white, coverage in alpha) and writes
// its sprite list, one line "codepoint x y w h" per glyph. Every sprite is a full line-height
// cell as wide as the glyph's advance, so text laid out cell after cell keeps the font's
// baseline and spacing; the space gets an empty cell. Cells are separated by a gutter of
// transparent pixels so that linear filtering does not bleed one glyph into the next.
//
// Usage: fontatlas <font file> <pixel height> <output base> [first-last ...]
// Ranges are decimal code points; the default is the printable ASCII and Latin-1 characters and
// a few typographic and music signs. Writes <output base>.png and <output base>.meta.

#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kGutter = 2;
constexpr int kAtlasWidth = 512;

struct Cell {
    uint32_t codePoint = 0;
    int width = 0;
    std::vector<uint8_t> alpha;  // width x line height
    int x = 0;
    int y = 0;
};

std::vector<uint32_t> defaultCodePoints() {
    std::vector<uint32_t> list;
    for (uint32_t c = 32; c <= 126; ++c) list.push_back(c);
    for (uint32_t c = 160; c <= 255; ++c) list.push_back(c);
    for (uint32_t c : {0x2013u, 0x2014u, 0x2018u, 0x2019u, 0x201Cu, 0x201Du, 0x2022u, 0x2026u, 0x266Du,
                       0x266Eu, 0x266Fu, 0x25B6u, 0x25A0u})
        list.push_back(c);
    return list;
}

bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int row = 0; row < height; ++row)
        png_write_row(png, rgba.data() + static_cast<size_t>(row) * static_cast<size_t>(width) * 4);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: fontatlas <font file> <pixel height> <output base> [first-last ...]\n");
        return 2;
    }
    const std::string fontPath = argv[1];
    const int pixelHeight = std::stoi(argv[2]);
    const std::string base = argv[3];
    std::vector<uint32_t> codePoints;
    for (int i = 4; i < argc; ++i) {
        const std::string range = argv[i];
        const size_t dash = range.find('-');
        const uint32_t first = static_cast<uint32_t>(std::stoul(range.substr(0, dash)));
        const uint32_t last =
            dash == std::string::npos ? first : static_cast<uint32_t>(std::stoul(range.substr(dash + 1)));
        for (uint32_t c = first; c <= last; ++c) codePoints.push_back(c);
    }
    if (codePoints.empty()) codePoints = defaultCodePoints();

    FT_Library library;
    FT_Face face;
    if (FT_Init_FreeType(&library) || FT_New_Face(library, fontPath.c_str(), 0, &face)) {
        std::fprintf(stderr, "fontatlas: cannot open %s\n", fontPath.c_str());
        return 1;
    }
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelHeight));
    const int ascender = static_cast<int>(std::lround(face->size->metrics.ascender / 64.0));
    const int lineHeight = static_cast<int>(std::lround(face->size->metrics.height / 64.0));

    std::vector<Cell> cells;
    for (uint32_t c : codePoints) {
        const FT_UInt index = FT_Get_Char_Index(face, c);
        if (index == 0 && c != 32) continue;  // the font lacks it: the program shows a gap
        if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) ||
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL))
            continue;
        const FT_GlyphSlot slot = face->glyph;
        Cell cell;
        cell.codePoint = c;
        cell.width = std::max(1, static_cast<int>(std::lround(slot->advance.x / 64.0)));
        cell.alpha.assign(static_cast<size_t>(cell.width) * static_cast<size_t>(lineHeight), 0);
        const FT_Bitmap& bitmap = slot->bitmap;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            const int y = ascender - slot->bitmap_top + static_cast<int>(row);
            if (y < 0 || y >= lineHeight) continue;
            for (unsigned col = 0; col < bitmap.width; ++col) {
                const int x = slot->bitmap_left + static_cast<int>(col);
                if (x < 0 || x >= cell.width) continue;  // overhang is clipped to the cell
                const uint8_t value = bitmap.buffer[static_cast<long>(row) * bitmap.pitch + col];
                uint8_t& target = cell.alpha[static_cast<size_t>(y) * static_cast<size_t>(cell.width) +
                                             static_cast<size_t>(x)];
                target = std::max(target, value);
            }
        }
        cells.push_back(std::move(cell));
    }

    // Shelf packing, left to right, rows of one line height, a gutter around every cell.
    int x = kGutter, y = kGutter;
    for (Cell& cell : cells) {
        if (x + cell.width + kGutter > kAtlasWidth) {
            x = kGutter;
            y += lineHeight + kGutter;
        }
        cell.x = x;
        cell.y = y;
        x += cell.width + kGutter;
    }
    const int height = y + lineHeight + kGutter;
    // White everywhere, transparent outside the glyphs: filtering across an edge then only fades.
    std::vector<uint8_t> rgba(static_cast<size_t>(kAtlasWidth) * static_cast<size_t>(height) * 4, 255);
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 0;
    std::ofstream meta(base + ".meta", std::ios::binary);
    for (const Cell& cell : cells) {
        for (int row = 0; row < lineHeight; ++row) {
            for (int col = 0; col < cell.width; ++col) {
                uint8_t* pixel = &rgba[(static_cast<size_t>(cell.y + row) * kAtlasWidth +
                                        static_cast<size_t>(cell.x + col)) *
                                       4];
                pixel[0] = pixel[1] = pixel[2] = 255;
                pixel[3] = cell.alpha[static_cast<size_t>(row) * static_cast<size_t>(cell.width) +
                                      static_cast<size_t>(col)];
            }
        }
        meta << cell.codePoint << ' ' << cell.x << ' ' << cell.y << ' ' << cell.width << ' ' << lineHeight
             << '\n';
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    if (!meta || !writePng(base + ".png", kAtlasWidth, height, rgba)) {
        std::fprintf(stderr, "fontatlas: cannot write %s\n", base.c_str());
        return 1;
    }
    std::printf("%zu glyphs, %d x %d pixels, line height %d\n", cells.size(), kAtlasWidth, height,
                lineHeight);
    return 0;
}
