#include "hud/HudTrackName.h"

#include "app/context/AppContext.h"
#include "document/model/Track.h"
#include "engine/scene/Font.h"
#include "engine/scene/Node.h"
#include "foundation/base/TextConversion.h"

namespace marqo {

void HudTrackName::update(const HudContext& context) {
    if (shownTrack.lock() != context.track) {
        if (auto old = node.lock()) old->removeFromParent();
        node.reset();
        shownTrack = context.track;
    }
    auto track = shownTrack.lock();
    if (node.expired() && track) {
        auto textNode = brisel::Node::createChild(context.root, 0);
        node = textNode;
        brisel::Font font(appContext->getMaterial("hud.trackname.font"));
        font.createText(textNode, wideFromUtf8(track->name), 2, 1, 0, static_cast<float>(bottom - top));
    }
    if (auto shown = node.lock()) shown->setPosition(static_cast<float>(right), static_cast<float>(top), z);
    HudWidget::update(context);
}

}  // namespace marqo
