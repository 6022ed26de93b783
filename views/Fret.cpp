/*
 * Shows one fret as a bar on the board and a long beam along y, both coloured by the light of one
 * envelope. create fills in the envelope's settings, the context and both nodes, which the other
 * methods use without checking, so a fret must come from there. highlight and update pass the time
 * to the envelope and recolour the nodes only when it returns true. playFlare adds a short-lived
 * glow under the bar that its own animation removes.
 */
#include "views/Fret.h"

#include "app/context/AppContext.h"
#include "engine/core/Animation.h"
#include "engine/core/Vector4f.h"
#include "engine/resources/MeshBuilder.h"
#include "engine/resources/Texture.h"
#include "engine/scene/Material.h"
#include "engine/scene/Node.h"

namespace marqo {

std::shared_ptr<Fret> Fret::create(const std::shared_ptr<AppContext>& appContext, int index,
                                   const std::shared_ptr<brisel::Node>& parent, float x, float topZ,
                                   float bottomZ) {
    auto fret = std::make_shared<Fret>();
    fret->envelope.initFromConfig(appContext->config, "marqo3dView/fretHihglight/");
    fret->appContext = appContext;
    fret->index = index;
    fret->topZ = topZ;
    fret->bottomZ = bottomZ;
    const float w = appContext->config.getCachedFloat(ConfigFloatKey::Marqo3dViewFretWidth);
    auto material = appContext->getMaterial("marqo3d.fretboard.fret");
    brisel::MeshBuilder builder;
    auto bar = builder.cuboid({-w / 2, w / 2}, {0, w}, {bottomZ, topZ}, {{0.0F, 1.0F}}, {{0.0F, 1.0F}}, 0);
    // The beam is as thick as the fret is wide and runs from y -100 to 900, the axis along which
    // the chords are placed.
    auto beam =
        builder.cuboid({-w / 2, w / 2}, {-100, 900}, {-w / 2, w / 2}, {{0.0F, 1.0F}}, {{0.0F, 1.0F}}, 0);
    fret->barNode = brisel::Node::createChild(parent, 0);
    fret->barNode->setPosition(x, 0, 0);
    fret->barNode->setMesh(bar);
    fret->barNode->setMaterial(material, false);
    fret->beamNode = brisel::Node::createChild(parent, 0);
    fret->beamNode->setPosition(x, 0, 0);
    fret->beamNode->setMesh(beam);
    fret->beamNode->setMaterial(material, false);
    // This needs both nodes and the envelope, so it comes last; it gives the nodes a colour before
    // the first highlight.
    fret->applyLight();
    return fret;
}

void Fret::highlight(int64_t nowMs, int64_t distanceMs) {
    if (envelope.highlight(nowMs, distanceMs)) applyLight();
}

void Fret::update(int64_t nowMs) {
    if (envelope.update(nowMs)) applyLight();
}

void Fret::applyLight() {
    Config& config = appContext->config;
    // The colours are looked up on each call and not kept in the fret. The light scales them: at
    // 0.5 a component of 0.8 becomes 0.4.
    const auto bar =
        brisel::Vector4f::fromPackedRgb(config.getCachedColor(ConfigColorKey::Marqo3dViewFretColor), 1);
    const auto beam =
        brisel::Vector4f::fromPackedRgb(config.getCachedColor(ConfigColorKey::Marqo3dViewFretPathColor), 1);
    barNode->setUniform(brisel::Uniform("color", bar.scaled(envelope.light)), false);
    beamNode->setUniform(brisel::Uniform("color", beam.scaled(envelope.light)), false);
}

void Fret::playFlare(brisel::Animator& animator) {
    // A fret shows one flare at a time. The earlier animation holds its own node, so it runs out
    // without touching the new one.
    if (auto running = flareNode.lock()) running->removeFromParent();
    auto flare = brisel::Node::createChild(barNode, brisel::Node::kTransparent);
    auto material = appContext->getMaterial("marqo3d.fretboard.flare");
    const std::shared_ptr<brisel::Texture>& texture = material->textures.at(0);
    // at(0) throws the same exception type for an empty list, so callers see one kind of error for
    // both cases.
    if (!texture) throw std::out_of_range("flare material without a texture");
    const float aspect = texture->width() / texture->height();
    const float span = topZ - bottomZ;
    brisel::MeshBuilder builder;
    // The positive x first: the glow is mirrored in x, so it faces a camera in front of the board.
    auto quad = builder.flat2dXZ({span * aspect * 0.5F, -span * aspect * 0.5F}, {-span * 0.5F, span * 0.5F},
                                 {0.0F, 1.0F}, {0.0F, 1.0F}, 0, 0);
    flare->setMaterial(material, false);
    flare->setMesh(quad);
    // The quad is centred on its origin, so half its height lifts the lower edge to the bar node's
    // z of 0. The negative y puts it in front of the bar.
    flare->setPosition(0, -appContext->config.getCachedFloat(ConfigFloatKey::Marqo3dViewFretWidth),
                       span * 0.5F);
    flareNode = flare;
    animator.add(brisel::SlideAnimation::create(
        200,
        [flare](const std::shared_ptr<brisel::SlideAnimation>&, float p) {
            // Alpha starts at 1.5, passes 1 when p is a third and reaches 0 at the end, so the
            // glow stays strong before it fades.
            flare->setUniform(brisel::Uniform("alpha", (1 - p) * 1.5F), false);
        },
        [flare] { flare->removeFromParent(); }));
}

}  // namespace marqo
