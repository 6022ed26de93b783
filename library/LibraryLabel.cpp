/*
 * Places a text through two nodes, an outer one for the position and an inner one for the drawn
 * text, and holds both only weakly.
 */
#include "library/LibraryLabel.h"

#include "engine/scene/Node.h"
#include "foundation/base/TextConversion.h"

namespace marqo {

std::shared_ptr<LibraryLabel> LibraryLabel::create(const std::shared_ptr<AppContext>& ctx,
                                                   const std::shared_ptr<brisel::Node>& parent,
                                                   const std::string& text, float x, float y) {
    auto label = std::make_shared<LibraryLabel>(ctx);
    auto own = brisel::Node::createChild(parent, 0);
    own->setPosition(x, y, 0);
    label->node = own;
    label->text = wideFromUtf8(text);
    label->buildText();
    return label;
}

void LibraryLabel::buildText() {
    // The old text goes first, so a rebuild never shows two; without the outer node nothing new is
    // made.
    if (auto old = textNode.lock()) old->removeFromParent();
    const std::shared_ptr<brisel::Node> own = node.lock();
    if (!own) return;
    textNode = makeLibraryText(*context, own, "libraryview.label.text", text, 0, 0, 20, 0, 0, 0.1f);
}

}  // namespace marqo
