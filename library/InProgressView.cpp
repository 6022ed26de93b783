/*
 * Draws the progress screen from the newest record in the context's progress mailbox. `update`
 * turns a record into the message text and a target, moves the shown percentage toward that target
 * and rebuilds its text; `draw` renders the resulting node tree with a projection centred on the
 * view. While the rounded figures differ, `update` asks for another frame, so the movement goes on
 * without new records.
 */
#include "library/InProgressView.h"

#include <string>

#include "app/context/AppContext.h"
#include "engine/scene/Font.h"
#include "foundation/base/TextConversion.h"

namespace marqo {

namespace {

constexpr float kTextHeight = 20;
// The percentage stands this far above the message (y grows downwards).
constexpr float kPercentY = -50;
// The share of the remaining distance the shown percentage closes each frame.
constexpr double kSmoothing = 0.05;
constexpr int32_t kCentred = 0;

}  // namespace

std::shared_ptr<InProgressView> InProgressView::create(const std::shared_ptr<AppContext>& context) {
    return std::make_shared<InProgressView>(context);
}

InProgressView::InProgressView(const std::shared_ptr<AppContext>& context)
    : ViewGL(context, "inprogressview", kProgress) {}

void InProgressView::update() {
    if (const std::shared_ptr<InProgressInfo> info = appContext->inProgress.take()) {
        if (messageNode) messageNode->removeFromParent();
        messageNode = brisel::Node::createChild(rootNode, 0);
        messageNode->setPosition(0, 0, 0);
        brisel::Font font(appContext->getMaterial("inprogressview.message.text"));
        messageText = wideFromUtf8(info->text);
        font.createText(messageNode, messageText, kCentred, kCentred, 0, kTextHeight);
        targetPercent = info->percent;
    }
    // From 0 toward 50 the first frames give 2.5 and 4.875. The steps keep getting smaller, so the
    // test below compares rounded figures; with the raw values frames would go on long after the
    // text stopped changing.
    shownPercent = targetPercent == 100 ? 100 : shownPercent + (targetPercent - shownPercent) * kSmoothing;
    // The figure glides towards the target: frames follow until it shows the target.
    if (static_cast<int>(shownPercent + 0.5) != static_cast<int>(targetPercent + 0.5)) needsRedraw = true;

    if (percentNode) percentNode->removeFromParent();
    percentNode = brisel::Node::createChild(rootNode, 0);
    percentNode->setPosition(0, kPercentY, 0);
    percentText = std::to_wstring(static_cast<int>(shownPercent + 0.5)) + L"%";
    brisel::Font font(appContext->getMaterial("inprogressview.progress.text"));
    font.createText(percentNode, percentText, kCentred, kCentred, 0, kTextHeight);
}

void InProgressView::draw() {
    brisel::RenderingState& state = *renderingState;
    const int w = static_cast<int>(rect.width());
    const int h = static_cast<int>(rect.height());
    state.clearColour = backgroundColour;
    batcher->clear();
    state.setViewportSize(w, h);
    const float halfW = static_cast<float>(w) / 2;
    const float halfH = static_cast<float>(h) / 2;
    // Bottom and top are swapped to turn y downwards: a view of 800 x 600 spans x from -400 to 400
    // and y from -300 at the top to 300 at the bottom.
    state.projection = brisel::Matrix4f::orthographic(-halfW, halfW, halfH, -halfH, -1, 1);
    state.view = brisel::Matrix4f();
    state.shadowsEnabled = false;
    state.sortMode = 4;
    rootNode->collect(*batcher);
    batcher->render(renderingState);
    stats->addRenderedNodes(state.drawnCount);
}

}  // namespace marqo
