/*
 * Runs the inherited build first and then hangs one text label on the button's face node. The
 * label is held weakly, so the button alone does not keep it alive.
 */
#include "library/TextLibraryButton.h"

#include "app/context/AppContext.h"
#include "engine/scene/Node.h"
#include "foundation/base/TextConversion.h"

namespace marqo {

std::shared_ptr<TextLibraryButton> TextLibraryButton::create(const std::shared_ptr<AppContext>& ctx,
                                                             const std::shared_ptr<brisel::Animator>&,
                                                             const std::shared_ptr<brisel::Node>& parent,
                                                             const std::string& text,
                                                             const std::string& command, float x, float y,
                                                             float width, float height) {
    auto button = std::make_shared<TextLibraryButton>(ctx);
    button->build(parent, x, y, width, height);
    button->setCommand(command);
    // Set before buildText, which reads the member and takes no argument.
    button->text = text;
    button->buildText();
    return button;
}

void TextLibraryButton::buildText() {
    // The old label goes first, so a repeated call replaces the text instead of drawing a second
    // one over it; without a face the button ends up with no label.
    if (auto old = textNode.lock()) old->removeFromParent();
    const std::shared_ptr<brisel::Node> face = faceNode.lock();
    if (!face) return;
    textNode =
        makeLibraryText(*context, face, "libraryview.button.text", wideFromUtf8(text), 0, 0, 20, 0, 0, 0.1f);
}

}  // namespace marqo
