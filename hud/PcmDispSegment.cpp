#include "hud/PcmDispSegment.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <sstream>

#include "app/context/AppContext.h"
#include "engine/core/Uniform.h"
#include "engine/core/Vector4f.h"
#include "engine/resources/Mesh.h"
#include "engine/scene/Material.h"
#include "engine/scene/Node.h"
#include "hud/PcmDisplay.h"
#include "hud/PcmTextureCache.h"

namespace marqo {

namespace {

// The sample values a row spans from its top to its bottom.
constexpr double kLevelSpan = 65536.0;
constexpr double kTopLevel = 32768.0;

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
    const float rowHeight = static_cast<float>(height) / static_cast<float>(rows);
    for (int r = 0; r < rows; ++r) {
        auto node = brisel::Node::createChild(parent, 0);
        node->setMesh(
            rowMesh(display, cache, joined, start, width, r, rowHeight * static_cast<float>(r), rowHeight));
        node->setMaterial(material, false);
        node->setUniform(brisel::Uniform("color", rgba), false);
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

std::string PcmDispSegment::shapeKey(bool joined, int width, int start, int row, float top, float height) {
    std::ostringstream key;
    key << (joined ? "j" : "x") << "w" << width << "s" << start << "c" << row << "t" << top << "h" << height;
    return key.str();
}

PcmDispSegment::Span PcmDispSegment::litSpan(int16_t smallest, int16_t largest, float top, float height) {
    if (largest < smallest || height <= 0) return {};
    // A level maps to y = top + height * (32768 - level) / 65536; half a pixel is 32768 / height
    // levels, so the span widens by half a pixel at each end.
    const double h = height;
    const double from = top + h * (kTopLevel - largest) / kLevelSpan - 0.5;
    const double to = top + h * (kTopLevel - smallest) / kLevelSpan + 0.5;
    return {static_cast<float>(std::max<double>(from, top)),
            static_cast<float>(std::min<double>(to, top + h))};
}

std::shared_ptr<brisel::Mesh> PcmDispSegment::rowMesh(PcmDisplay& display, PcmTextureCache& cache,
                                                      bool joined, int start, int width, int row, float top,
                                                      float height) {
    const std::string key = shapeKey(joined, width, start, row, top, height);
    if (auto found = cache.find(key)) return found;
    std::vector<brisel::Vector3f> positions;
    std::vector<brisel::TexCoord> texcoords;
    std::vector<uint32_t> indices;
    for (int i = 0; i < width; ++i) {
        const int64_t column = int64_t{start} + i;
        if (column > INT32_MAX) break;
        const PcmDisplay::Peak p = joined ? display.joinedPeakAt(static_cast<int>(column))
                                          : display.peakAt(row, static_cast<int>(column));
        const Span span = litSpan(PcmDisplay::minOf(p), PcmDisplay::maxOf(p), top, height);
        if (span.to <= span.from) continue;
        const auto x = static_cast<float>(i);
        const auto base = static_cast<uint32_t>(positions.size());
        // The corners in the order of the engine's flat quads, so the pass's culling keeps them.
        positions.insert(positions.end(),
                         {{x, span.from, 0}, {x + 1, span.from, 0}, {x + 1, span.to, 0}, {x, span.to, 0}});
        texcoords.insert(texcoords.end(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
        indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    if (positions.empty()) return nullptr;
    std::vector<brisel::Vector3f> normals(positions.size(), {0, 0, 1});
    // Not in the engine's cache: the nodes that draw it own it, the waveform cache knows it weakly.
    auto mesh = std::make_shared<brisel::Mesh>("pcm:" + key, std::move(positions), std::move(normals),
                                               std::move(texcoords), std::move(indices));
    cache.insert(key, mesh);
    return mesh;
}

}  // namespace marqo
