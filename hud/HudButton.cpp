/*
 * Draws a button as a small tree of nodes and posts its command to the UI thread when a press is
 * released on it. The tree is built by the first `update`, and again when the size changes or the
 * node is gone. The mouse handlers touch no nodes: they change `state`, which the next `update`
 * turns into a scale.
 */
#include "hud/HudButton.h"

#include <stdexcept>

#include "app/context/AppContext.h"
#include "engine/resources/MeshBuilder.h"
#include "engine/resources/Texture.h"
#include "engine/scene/Font.h"
#include "engine/scene/Material.h"
#include "engine/scene/Node.h"

namespace marqo {

HudButton::HudButton(std::shared_ptr<AppContext> context, const nimbjson::json& item)
    : HudWidget(std::move(context), item) {
    // Each key is optional; with none of them the button is a bare background whose command is
    // empty.
    if (item.has("icon")) icon = item.at("icon").asString();
    if (item.has("cmd")) cmd = item.at("cmd").asString();
    if (item.has("text")) text = appContext->texts.getText(item.at("text").asWString());
    if (item.has("material")) material = item.at("material").asString();
}

float HudButton::scale() const {
    if (state == kHovered) return 1.1f;
    if (state == kPressed) return 0.9f;
    return 1.0f;
}

void HudButton::update(const HudContext& context) {
    const float w = static_cast<float>(right - left);
    const float h = static_cast<float>(bottom - top);
    if (auto old = node.lock(); old && (builtWidth != w || builtHeight != h)) {
        old->removeFromParent();
        // Reset by hand, so that `expired` below holds even if something else still keeps the old
        // node alive.
        node.reset();
    }
    if (node.expired()) build(context.root);
    auto top_ = node.lock();
    top_->setPosition(static_cast<float>(left), static_cast<float>(top), z);
    if (auto scaled = scaleNode.lock()) {
        brisel::Matrix4f m;
        const float s = scale();
        m.m[0] = s;
        m.m[5] = s;
        m.m[10] = s;
        scaled->setLocalMatrix(m);
    }
    HudWidget::update(context);
}

void HudButton::build(const std::shared_ptr<brisel::Node>& root) {
    const float w = static_cast<float>(right - left);
    const float h = static_cast<float>(bottom - top);
    builtWidth = w;
    builtHeight = h;
    auto top_ = brisel::Node::createChild(root, 0);
    node = top_;
    auto centre = brisel::Node::createChild(top_, 0);
    // Scaling happens below this centre node, so the button grows and shrinks about its middle: a
    // 100 by 40 button has it at (50, 20).
    centre->setPosition(w / 2, h / 2, 0);
    auto scaled = brisel::Node::createChild(centre, 0);
    scaleNode = scaled;
    auto background = brisel::Node::createChild(scaled, brisel::Node::kTransparent);
    backgroundNode = background;
    auto backgroundMaterial = appContext->getMaterial("hud.button.background");
    background->setMaterial(backgroundMaterial, false);
    const auto& textures = backgroundMaterial->textures;
    if (textures.empty() || !textures.front())
        throw std::out_of_range("hud.button.background has no texture");
    // Corners keep their size while the middle stretches. With a texture 32 wide, `corner` is 16,
    // and a 100 by 40 button gets x stops -50, -34, 34, 50 and y stops -20, -4, 4, 20. Both sides
    // must be at least twice `corner`, or the inner stops cross.
    const float corner = textures.front()->width() / 2;
    brisel::MeshBuilder builder;
    background->setMesh(builder.flat9p({-w / 2, -w / 2 + corner, w / 2 - corner, w / 2},
                                       {-h / 2, -h / 2 + corner, h / 2 - corner, h / 2}, {0, 0.5f, 0.5f, 1},
                                       {0, 0.5f, 0.5f, 1}, 0, 0));
    if (!icon.empty()) {
        auto iconNode = brisel::Node::createChild(background, brisel::Node::kTransparent);
        iconNode->setMaterial(appContext->getMaterial(icon), false);
        // The icon is a square as wide as the background's middle part: 100 - 2 * 16 = 68.
        const float side = w - 2 * corner;
        iconNode->setScale(side, side, side);
        iconNode->setPosition(0, 0, 0.1f);
        iconNode->setMesh(builder.unitCXY(0));
    }
    // Text appears only when the item names a material for it as well.
    if (!text.empty() && !material.empty()) {
        auto textNode = brisel::Node::createChild(background, brisel::Node::kTransparent);
        brisel::Font font(appContext->getMaterial(material));
        font.createText(textNode, text, 0, 0, 0, h * 3 * 0.25f);
        textNode->setPosition(0, 0, 0.1f);
    }
}

void HudButton::onMouseDown(int x, int y) {
    if (hitTest(x, y)) state = kPressed;
}

void HudButton::onMouseMove(int x, int y) {
    // Leaving the button cancels a press: coming back gives `kHovered`, not `kPressed`, so a
    // release there runs nothing.
    if (!hitTest(x, y))
        state = kNormal;
    else if (state == kNormal)
        state = kHovered;
}

void HudButton::onMouseUp(int x, int y) {
    if (state != kPressed || !hitTest(x, y)) return;
    state = kNormal;
    // The lambda holds its own copies of the context pointer and command, so it doesn't need the
    // button to be alive when it runs.
    appContext->postToUiThread([context = appContext, line = cmd] { context->commands->execute(line); });
}

}  // namespace marqo
