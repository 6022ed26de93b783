/*
 * Builds one box for a fret and hangs it into the scene once per bar line, so all segments share
 * mesh and material and differ in position and colour. Highlight and update pass the time to the
 * envelope and recolour the segments only when it reports a change. The segments are held weakly
 * in two lists, as measure and beat lines take different colours.
 */
#include "views/Lane.h"

#include <algorithm>

#include "app/context/AppContext.h"
#include "engine/core/Vector4f.h"
#include "engine/resources/MeshBuilder.h"
#include "engine/scene/Node.h"

namespace marqo {

std::shared_ptr<Lane> Lane::create(const std::shared_ptr<AppContext>& appContext,
                                   std::pair<float, float> span) {
    return std::make_shared<Lane>(appContext, span);
}

Lane::Lane(const std::shared_ptr<AppContext>& context, std::pair<float, float> span) : appContext(context) {
    envelope.initFromConfig(appContext->config, "marqo3dView/laneHihglight/");
    const float w = appContext->config.getCachedFloat(ConfigFloatKey::Marqo3dViewFretWidth);
    brisel::MeshBuilder builder;
    // The box is centred on 0 in y and z but already spans the fret in x, so a segment's node
    // needs only its depth y.
    mesh = builder.cuboid({span.first, span.second}, {-w / 2, w / 2}, {-w / 2, w / 2}, {{0.0F, 1.0F}},
                          {{0.0F, 1.0F}}, 0);
    material = appContext->getMaterial("marqo3d.barline3d");
}

void Lane::addBarLine(const std::shared_ptr<brisel::Node>& parent, bool measure, float y) {
    // Segments of measures already dropped are forgotten here too, so a lane that stays dark
    // does not keep one entry per segment ever made.
    prune();
    auto node = brisel::Node::createChild(parent, brisel::Node::kTransparent);
    node->setMesh(mesh);
    node->setMaterial(material, false);
    node->setPosition(0, y, 0);
    // Needed here because later recolouring waits for a change of light; a segment added while the
    // light is steady would otherwise stay without its colour.
    colour(*node, measure);
    (measure ? measureLines : beatLines).push_back(node);
}

void Lane::highlight(int64_t nowMs, int64_t distanceMs) {
    if (envelope.highlight(nowMs, distanceMs)) applyLight();
}

void Lane::update(int64_t nowMs) {
    if (envelope.update(nowMs)) applyLight();
}

void Lane::prune() {
    // An expired reference means the measure's nodes are gone; dropping it keeps segmentCount
    // close to what the scene holds.
    const auto expired = [](const std::weak_ptr<brisel::Node>& node) { return node.expired(); };
    std::erase_if(measureLines, expired);
    std::erase_if(beatLines, expired);
}

void Lane::applyLight() {
    prune();
    for (const auto& weak : measureLines)
        if (auto node = weak.lock()) colour(*node, true);
    for (const auto& weak : beatLines)
        if (auto node = weak.lock()) colour(*node, false);
}

void Lane::colour(brisel::Node& node, bool measure) {
    const Color c = appContext->config.getCachedColor(measure ? ConfigColorKey::Marqo3dViewMeasureBarColor
                                                              : ConfigColorKey::Marqo3dViewBeatBarColor);
    // The colour is set per node, since the material is shared by both kinds of line.
    node.setUniform(brisel::Uniform("color", brisel::Vector4f::fromPackedRgb(c, envelope.light)), false);
}

}  // namespace marqo
