/*
 * Turns one slice of sample peaks into textured quads that only need shifting sideways as the
 * overview scrolls. For each row, create asks rowTexture for a white texture, found in the shared
 * cache or filled column by column through litSpan, and litQuad then cuts the mesh down to the lit
 * part. The colour is a uniform on the node, so one texture can serve slices of different colours.
 * The nodes own the textures. The row's y is built into the mesh, which leaves place only x to
 * set.
 */
#include "hud/PcmDispSegment.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <sstream>

#include "app/context/AppContext.h"
#include "engine/core/Uniform.h"
#include "engine/core/Vector4f.h"
#include "engine/resources/Atlas.h"
#include "engine/resources/Mesh.h"
#include "engine/resources/Texture.h"
#include "engine/scene/Material.h"
#include "engine/scene/Node.h"
#include "hud/PcmDisplay.h"
#include "hud/PcmDisplayStrip.h"
#include "hud/PcmTextureCache.h"

namespace marqo {

namespace {

// The sample values a row spans from its top to its bottom.
constexpr double kLevelSpan = 65536.0;
// The level at a row's top edge. The largest 16-bit sample, 32767, falls 1/65536 of the row's
// height below it, and -32768 falls exactly on the bottom edge.
constexpr double kTopLevel = 32768.0;

}  // namespace

// Builds the slice unplaced: place has to be called before its x is right. Rows share the height
// equally, so a height of 100 with two channels gives rows of 50 at y 0 and 50.
std::shared_ptr<PcmDispSegment> PcmDispSegment::create(const std::shared_ptr<AppContext>& context,
                                                       const std::shared_ptr<brisel::Node>& parent,
                                                       PcmDisplay& display, PcmTextureCache& cache,
                                                       bool joined, int start, int width, int height,
                                                       int colour) {
    auto segment = std::make_shared<PcmDispSegment>();
    segment->context = context;
    segment->width = width;
    segment->start = start;
    // channelCount returns at least 1, even with no track, so the division for rowHeight is never
    // by zero.
    const int rows = joined ? 1 : display.channelCount();
    const auto material = context->getMaterial("pcm");
    const brisel::Vector4f rgba = brisel::Vector4f::fromPackedRgb(static_cast<uint32_t>(colour), 1.0f);
    const float rowHeight = static_cast<float>(height) / static_cast<float>(rows);
    for (int r = 0; r < rows; ++r) {
        auto node = brisel::Node::createChild(parent, 0);
        const float top = rowHeight * static_cast<float>(r);
        node->setMaterial(material, false);
        // A row with nothing lit still gets its node, without a mesh or texture, so nodes has one
        // entry per row whatever the audio holds.
        if (auto texture = rowTexture(display, cache, joined, start, width, r, top, rowHeight)) {
            node->setMesh(litQuad(*texture->atlas, top));
            node->setTexture(0, texture);
        }
        node->setUniform(brisel::Uniform("color", rgba), false);
        segment->nodes.push_back(std::move(node));
    }
    return segment;
}

// The context is set by create; a segment made without it has no nodes to hand over.
PcmDispSegment::~PcmDispSegment() {
    if (!context) return;
    for (auto& node : nodes) context->removeNode(std::move(node));
}

void PcmDispSegment::place(int scrollColumn) {
    // Subtracted in 64 bits, since two far-apart ints could overflow. A slice starting at column
    // 1024 with the scroll at 1000 lands at x = 24.
    const auto x = static_cast<float>(static_cast<int64_t>(start) - scrollColumn);
    brisel::Matrix4f m;
    m.m[3] = x;
    for (const auto& node : nodes) node->setLocalMatrix(m);
}

// Covers the slice's shape alone: neither the track, the zoom nor the colour is part of it. A
// texture of the same shape drawn from other audio or another zoom would be found under the same
// key, so such textures must be out of the cache before new ones are asked for.
std::string PcmDispSegment::shapeKey(bool joined, int width, int start, int row, float top, float height) {
    std::ostringstream key;
    key << (joined ? "j" : "x") << "w" << width << "s" << start << "c" << row << "t" << top << "h" << height;
    return key.str();
}

// In a row of height 64 at top 0, a flat span at level 0 maps to y = 32 and widens to 31.5 to
// 32.5. From -16384 to 16384 it gives 15.5 to 48.5.
PcmDispSegment::Span PcmDispSegment::litSpan(int16_t smallest, int16_t largest, float top, float height) {
    // A smallest value above the largest means no peaks, as in the pair 32767 and -32768 that
    // joinedPeakAt returns when no channel has any.
    if (largest < smallest || height <= 0) return {};
    // A level maps to y = top + height * (32768 - level) / 65536; half a pixel is 32768 / height
    // levels, so the span widens by half a pixel at each end.
    const double h = height;
    const double from = top + h * (kTopLevel - largest) / kLevelSpan - 0.5;
    const double to = top + h * (kTopLevel - smallest) / kLevelSpan + 0.5;
    // Clamped to the row, so the half pixel added to a full-scale span doesn't reach into the
    // neighbouring row.
    return {static_cast<float>(std::max<double>(from, top)),
            static_cast<float>(std::min<double>(to, top + h))};
}

std::shared_ptr<brisel::Texture> PcmDispSegment::rowTexture(PcmDisplay& display, PcmTextureCache& cache,
                                                            bool joined, int start, int width, int row,
                                                            float top, float height) {
    const std::string key = shapeKey(joined, width, start, row, top, height);
    if (auto found = cache.find(key)) return found;
    // A row taller than a texture can be (a hand-edited band height) draws nothing rather than
    // asking for gigabytes.
    if (!(height > 0) || height > static_cast<float>(PcmDisplayStrip::kMaxSegmentSize)) return nullptr;
    // A part row gets a whole texel row: a height of 33.3 makes 34.
    const auto rows = static_cast<int64_t>(std::ceil(height));
    if (width <= 0 || width > PcmDisplayStrip::kMaxSegmentSize) return nullptr;
    auto atlas = std::make_shared<brisel::Atlas>();
    atlas->width = static_cast<uint64_t>(width);
    atlas->height = static_cast<uint64_t>(rows);
    atlas->channelsKind = brisel::Atlas::kRgba;
    atlas->nearest = true;
    atlas->pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(rows) * 4, 0);
    bool lit = false;
    for (int i = 0; i < width; ++i) {
        // Counted in 64 bits because start + i can pass the largest int near the end of the range.
        // The columns beyond it stay clear.
        const int64_t column = int64_t{start} + i;
        if (column > INT32_MAX) break;
        const PcmDisplay::Peak p = joined ? display.joinedPeakAt(static_cast<int>(column))
                                          : display.peakAt(row, static_cast<int>(column));
        const Span span = litSpan(PcmDisplay::minOf(p), PcmDisplay::maxOf(p), top, height);
        if (span.to <= span.from) continue;
        // Texel k's centre is at top + k + 0.5: lit from the first centre at or below `from` to
        // the last one above `to`, as the rasteriser would fill a quad from `from` to `to`.
        const auto first =
            std::clamp<int64_t>(static_cast<int64_t>(std::ceil(span.from - top - 0.5f)), 0, rows);
        const auto end = std::clamp<int64_t>(static_cast<int64_t>(std::ceil(span.to - top - 0.5f)), 0, rows);
        for (int64_t k = first; k < end; ++k) {
            uint8_t* texel =
                atlas->pixels.data() +
                (static_cast<size_t>(k) * static_cast<size_t>(width) + static_cast<size_t>(i)) * 4;
            std::fill(texel, texel + 4, uint8_t{255});
            lit = true;
        }
    }
    // Silence still lights a line, so this is reached only when no column lit a texel. The empty
    // result isn't cached, and the next request for this slice scans its columns again.
    if (!lit) return nullptr;
    // Not in the engine's cache: the nodes that draw it own it, the waveform cache knows it weakly.
    auto texture = brisel::Texture::create(std::move(atlas), 0, 1, 0, 1);
    cache.insert(key, texture);
    return texture;
}

std::shared_ptr<brisel::Mesh> PcmDispSegment::litQuad(const brisel::Atlas& texels, float top) {
    const auto width = static_cast<int64_t>(texels.width);
    const auto rows = static_cast<int64_t>(texels.height);
    int64_t left = width, right = 0, first = rows, end = 0;
    // A pixel array shorter than the stated size is not read; the bounds then stay inverted and
    // the full quad is returned below.
    if (texels.pixels.size() >= static_cast<size_t>(width * rows * 4)) {
        for (int64_t k = 0; k < rows; ++k) {
            const uint8_t* row = texels.pixels.data() + static_cast<size_t>(k * width * 4);
            for (int64_t i = 0; i < width; ++i) {
                // Alpha alone decides, as rowTexture writes lit texels as 255 in all four bytes
                // and leaves the others 0.
                if (row[i * 4 + 3] == 0) continue;
                left = std::min(left, i);
                right = std::max(right, i + 1);
                first = std::min(first, k);
                // Needs no max, because k only grows, whereas left and right move both ways from
                // row to row.
                end = k + 1;
            }
        }
    }
    if (right <= left || end <= first) return rowQuad(static_cast<int>(width), top, static_cast<float>(rows));
    const auto at = [](int64_t n) { return static_cast<float>(n); };
    // The texture coordinates shrink with the corners, so a texel still covers one pixel. With 60
    // rows lit from 10 up to 50, the quad runs from top + 10 to top + 50 and v from 10/60 to
    // 50/60.
    const float u0 = at(left) / at(width), u1 = at(right) / at(width);
    const float v0 = at(first) / at(rows), v1 = at(end) / at(rows);
    return std::make_shared<brisel::Mesh>(
        "pcm:lit",
        std::vector<brisel::Vector3f>{{at(left), top + at(first), 0},
                                      {at(right), top + at(first), 0},
                                      {at(right), top + at(end), 0},
                                      {at(left), top + at(end), 0}},
        std::vector<brisel::Vector3f>(4, {0, 0, 1}),
        std::vector<brisel::TexCoord>{{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}},
        std::vector<uint32_t>{0, 1, 2, 0, 2, 3});
}

std::shared_ptr<brisel::Mesh> PcmDispSegment::rowQuad(int width, float top, float height) {
    const float w = static_cast<float>(width);
    // Rounded up like the texture's row count. Using the plain height would squeeze 34 texels into
    // 33.3 pixels.
    const float bottom = top + std::ceil(height);
    // The corners in the order of the engine's flat quads, so the pass's culling keeps them; the
    // texture's first row at the top.
    return std::make_shared<brisel::Mesh>(
        "pcm:quad", std::vector<brisel::Vector3f>{{0, top, 0}, {w, top, 0}, {w, bottom, 0}, {0, bottom, 0}},
        std::vector<brisel::Vector3f>(4, {0, 0, 1}),
        std::vector<brisel::TexCoord>{{0, 0}, {1, 0}, {1, 1}, {0, 1}},
        std::vector<uint32_t>{0, 1, 2, 0, 2, 3});
}

}  // namespace marqo
