/*
 * Reads a widget's placement once from its item, then lets update turn the parsed conditions into
 * the node's visible flag, which hitTest reads back, so a widget hidden by its conditions takes no
 * hits.
 */
#include "hud/HudWidget.h"

#include "app/context/AppContext.h"
#include "engine/scene/Node.h"

namespace marqo {

HudWidget::HudWidget(std::shared_ptr<AppContext> context, const nimbjson::json& item)
    : appContext(std::move(context)) {
    load(item);
    visibility = VisibilityCondition::parse(item);
    // An item without "z" keeps depth 0.
    if (item.has("z")) z = item.at("z").asFloat();
}

void HudWidget::update(const HudContext& context) {
    auto shown = node.lock();
    if (!shown) return;
    shown->setVisible(isVisible(visibility, context));
}

bool HudWidget::hitTest(int x, int y) const {
    auto shown = node.lock();
    if (!shown || !shown->isVisible() || !computed) return false;
    const double px = x;
    const double py = y;
    return left <= px && px <= right && top <= py && py <= bottom;
}

}  // namespace marqo
