#include "hud/PcmDispSegment.h"

#include <cstdint>

#include "app/context/AppContext.h"
#include "engine/core/Uniform.h"
#include "engine/core/Vector4f.h"
#include "engine/resources/Atlas.h"
#include "engine/resources/MeshBuilder.h"
#include "engine/resources/Texture.h"
#include "engine/scene/Material.h"
#include "engine/scene/Node.h"
#include "hud/PcmDisplay.h"
#include "hud/PcmTextureCache.h"

namespace marqo {

namespace {

// A sample stored as sample + 32767, least significant byte first.
void putTexel(uint8_t* texel, int16_t sample) {
    const uint32_t v = static_cast<uint32_t>(int32_t{sample} + 32767);
    texel[0] = static_cast<uint8_t>(v);
    texel[1] = static_cast<uint8_t>(v >> 8);
    texel[2] = static_cast<uint8_t>(v >> 16);
    texel[3] = static_cast<uint8_t>(v >> 24);
}

}  // namespace

std::shared_ptr<PcmDispSegment> PcmDispSegment::create(const std::shared_ptr<AppContext>& context,
                                                       const std::shared_ptr<brisel::Node>& parent,
                                                       PcmDisplay& display, PcmTextureCache& cache,
                                                       bool joined, int start, int width, int height,
                                                       int colour) {
    auto segment = std::make_shared<PcmDispSegment>();
    segment->context = context;
    segment->width = width;
    segment->start = start;
    const int rows = joined ? 1 : display.channelCount();
    const auto material = context->getMaterial("pcm");
    const brisel::Vector4f rgba = brisel::Vector4f::fromPackedRgb(static_cast<uint32_t>(colour), 1.0f);
    brisel::MeshBuilder builder;
    for (int r = 0; r < rows; ++r) {
        auto node = brisel::Node::createChild(parent, 0);
        const float rowHeight = static_cast<float>(height) / static_cast<float>(rows);
        node->setMesh(builder.flat2dXY({0, static_cast<float>(width)}, {rowHeight * r, rowHeight * (r + 1)},
                                       {0, 1}, {0, 1}, 0, 0));
        node->setMaterial(material, false);
        node->setUniform(brisel::Uniform("color", rgba), false);
        node->setTexture(0, rowTexture(display, cache, joined, start, width, r));
        segment->nodes.push_back(std::move(node));
    }
    return segment;
}

PcmDispSegment::~PcmDispSegment() {
    if (!context) return;
    for (auto& node : nodes) context->removeNode(std::move(node));
}

void PcmDispSegment::place(int scrollColumn) {
    const auto x = static_cast<float>(static_cast<int64_t>(start) - scrollColumn);
    brisel::Matrix4f m;
    m.m[3] = x;
    for (const auto& node : nodes) node->setLocalMatrix(m);
}

std::string PcmDispSegment::textureKey(bool joined, int width, int start, int row) {
    return std::string(joined ? "j" : "x") + "w" + std::to_string(width) + "s" + std::to_string(start) + "c" +
           std::to_string(row);
}

std::vector<uint8_t> PcmDispSegment::rowTexels(PcmDisplay& display, bool joined, int start, int width,
                                               int row) {
    const auto w = static_cast<size_t>(width > 0 ? width : 0);
    std::vector<uint8_t> pixels(w * 2 * 4, 0);
    for (size_t i = 0; i < w; ++i) {
        const int64_t column = int64_t{start} + static_cast<int64_t>(i);
        PcmDisplay::Peak p = PcmDisplay::kNotComputed;
        if (column <= INT32_MAX)
            p = joined ? display.joinedPeakAt(static_cast<int>(column))
                       : display.peakAt(row, static_cast<int>(column));
        putTexel(&pixels[i * 4], PcmDisplay::minOf(p));
        putTexel(&pixels[(w + i) * 4], PcmDisplay::maxOf(p));
    }
    return pixels;
}

std::shared_ptr<brisel::Texture> PcmDispSegment::rowTexture(PcmDisplay& display, PcmTextureCache& cache,
                                                            bool joined, int start, int width, int row) {
    const std::string key = textureKey(joined, width, start, row);
    if (auto found = cache.find(key)) return found;
    const std::vector<uint8_t> pixels = rowTexels(display, joined, start, width, row);
    auto texture = brisel::Texture::createFromPixels(width, 2, brisel::Atlas::kRgba, pixels.data());
    cache.insert(key, texture);
    return texture;
}

}  // namespace marqo
