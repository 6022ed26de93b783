/*
 * Caches the caption's node and rebuilds it when the speed differs from the one last shown or the
 * node has gone, then repositions it each frame.
 */
#include "hud/HudPlaybackSpeed.h"

#include "app/context/AppContext.h"
#include "engine/scene/Font.h"
#include "engine/scene/Node.h"

namespace marqo {

void HudPlaybackSpeed::update(const HudContext& context) {
    if (context.speedPercent != shownSpeed) {
        if (auto old = node.lock()) old->removeFromParent();
        node.reset();
        shownSpeed = context.speedPercent;
    }
    if (node.expired()) {
        const std::wstring caption =
            appContext->texts.getText(L"playback_speed_percent", {std::to_wstring(shownSpeed)});
        auto textNode = brisel::Node::createChild(context.root, 0);
        node = textNode;
        brisel::Font font(appContext->getMaterial("hud.playbackspeed.font"));
        // Text takes three quarters of the widget's height, so a widget 40 high gets text 30 high.
        font.createText(textNode, caption, 2, 1, 0, static_cast<float>(bottom - top) * 3 * 0.25f);
    }
    node.lock()->setPosition(static_cast<float>(right), static_cast<float>(top), z);
    HudWidget::update(context);
}

}  // namespace marqo
