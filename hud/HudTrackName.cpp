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
        const auto height = static_cast<float>(bottom - top);
        const float width = font.createText(textNode, wideFromUtf8(track->name), 2, 1, 0, height).width;
        // A name wider than the widget shrinks to its width (about its right end, centred in its
        // height) instead of running out of the panel on the left.
        const auto room = static_cast<float>(right - left);
        scale = width > room && width > 0 ? room / width : 1.0f;
        textNode->setScale(scale, scale, scale);
    }
    if (auto shown = node.lock())
        shown->setPosition(static_cast<float>(right),
                           static_cast<float>(top) + static_cast<float>(bottom - top) * (1 - scale) / 2, z);
    HudWidget::update(context);
}

}  // namespace marqo
