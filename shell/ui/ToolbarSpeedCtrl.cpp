#include "shell/ui/ToolbarSpeedCtrl.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "app/context/AppContext.h"
#include "audio/PlaybackSpeedController.h"
#include "win32/window/Controls.h"
#include "win32/window/Font.h"

namespace marqo {

namespace {

constexpr int kCaptionInset = 8;        // pixels left of the caption, at any DPI
constexpr int kGap = 6;                 // between caption, trackbar and read-out, at 96 DPI
constexpr int kMinTrackbarWidth = 120;  // at 96 DPI

}  // namespace

std::shared_ptr<ToolbarSpeedCtrl> ToolbarSpeedCtrl::create(
    std::shared_ptr<AppContext> appContext, const std::shared_ptr<nimbwin::Window>& parentWindow,
    const nimbjson::json& item, std::shared_ptr<PlaybackSpeedController> speedController) {
    if (!speedController) throw std::invalid_argument("no playback speed controller");
    std::shared_ptr<ToolbarSpeedCtrl> control(
        new ToolbarSpeedCtrl(std::move(appContext), parentWindow, item, std::move(speedController)));
    control->connectHandlers();
    control->speedController->addListener(control);
    control->updateSpeed();
    return control;
}

ToolbarSpeedCtrl::ToolbarSpeedCtrl(std::shared_ptr<AppContext> context,
                                   const std::shared_ptr<nimbwin::Window>& parentWindow,
                                   const nimbjson::json& config,
                                   std::shared_ptr<PlaybackSpeedController> speed)
    : ToolbarCtrl(std::move(context)), item(config), speedController(std::move(speed)) {
    // Read first: a missing value leaves before any window is made.
    const int minimum = appContext->config.getCachedInt(Config::IntKey::PcmPlaybackTimeScaleMin);
    maximum = appContext->config.getCachedInt(Config::IntKey::PcmPlaybackTimeScaleMax);
    (void)item.at("width").asInt();
    (void)item.at("height").asInt();
    panel = nimbwin::Window::CreateChildWindow(parentWindow, nimbwin::Rect{});
    label = nimbwin::StaticText::Create(panel, appContext->texts.getText(L"playback_speed"), nimbwin::Rect{},
                                        nimbwin::SS_LEFT);
    trackbar = nimbwin::Trackbar::Create(panel, nimbwin::Rect{}, false);
    // The frequency before the range: the range lays the ticks out again at the frequency then
    // set, a mark per speed at the default one (each mark is a widget of its own).
    trackbar->setTickFrequency(10);
    trackbar->setRange(minimum, maximum);
    trackbar->setPos(100);
    value = nimbwin::StaticText::Create(panel, L"", nimbwin::Rect{}, nimbwin::SS_LEFT);
    auto root = panel->getRoot();
    resize(root ? root->getDpi() : 96);
}

void ToolbarSpeedCtrl::connectHandlers() {
    std::weak_ptr<ToolbarSpeedCtrl> weakSelf = weak_from_this();
    trackbar->setCommandHandler(0, [weakSelf] {
        if (auto self = weakSelf.lock()) self->updateSpeed();
    });
    std::weak_ptr<nimbwin::Window> weakPanel = panel;
    trackbar->setOnReleasedCapture([weakPanel] {
        if (auto owner = weakPanel.lock()) {
            if (auto root = owner->getRoot()) root->setFocus();
        }
    });
}

void ToolbarSpeedCtrl::updateSpeed() {
    const int percent = trackbar->getPos();
    value->setTextW(std::to_wstring(percent) + L"%");
    speedController->setSpeed(percent);
}

void ToolbarSpeedCtrl::onControllerChange(const std::shared_ptr<UIController>& controller) {
    if (!controller || controller->type() != PlaybackSpeedController::kType) return;
    std::weak_ptr<ToolbarSpeedCtrl> weakSelf = weak_from_this();
    std::weak_ptr<UIController> weakController = controller;
    appContext->scheduler.runOrPost(0, [weakSelf, weakController] {
        auto self = weakSelf.lock();
        auto changed = std::static_pointer_cast<PlaybackSpeedController>(weakController.lock());
        if (!self || !changed) return;
        // The trackbar clamps a speed outside its range; updateSpeed hands the clamped one back.
        self->trackbar->setPos(changed->speedPercent.load());
        self->updateSpeed();
    });
}

void ToolbarSpeedCtrl::moveTo(int x, int y) {
    panel->move(x, y, panelWidth, panelHeight);
}

void ToolbarSpeedCtrl::resize(int dpi) {
    const int w = scaleToDpi(item.at("width").asInt(), dpi);
    const int h = scaleToDpi(item.at("height").asInt(), dpi);
    const int s = scaleToDpi(toolbarSize(*appContext), dpi);
    nimbwin::FontDesc desc = label->getMessageFont();
    if (desc.dpi > 0) desc.height = desc.height * dpi / desc.dpi;
    desc.dpi = dpi;
    auto font = nimbwin::Font::Create(desc);
    label->setFont(font);
    value->setFont(font);

    // One row: the texts take what they need (a pixel more, so rounding never wraps them), the
    // trackbar the rest, and gaps keep them apart.
    const auto caption = label->textExtent(label->getTextW());
    const auto widest = value->textExtent(std::to_wstring(std::max(maximum, 100)) + L"%");
    const int captionWidth = caption.width + 1;
    const int valueWidth = widest.width + 1;
    const int gap = scaleToDpi(kGap, dpi);
    const int trackLeft = kCaptionInset + captionWidth + gap;
    panelWidth = std::max(w, trackLeft + scaleToDpi(kMinTrackbarWidth, dpi) + gap + valueWidth);
    panelHeight = s;
    const int trackRight = panelWidth - valueWidth - gap;
    const int trackHeight = std::min(h, s);
    const auto centred = [s](int height) { return (s - height) / 2; };
    panel->setRect({0, 0, panelWidth, panelHeight});
    label->setRect({kCaptionInset, centred(caption.height), kCaptionInset + captionWidth,
                    centred(caption.height) + caption.height});
    trackbar->setRect({trackLeft, centred(trackHeight), trackRight, centred(trackHeight) + trackHeight});
    value->setRect({panelWidth - valueWidth, centred(widest.height), panelWidth,
                    centred(widest.height) + widest.height});
}

}  // namespace marqo
