/*
 * Turns configuration items into widgets, sends the pointer to whichever handle or widget took the
 * press, and refreshes the widgets each frame. `build` stores the scene root and fills
 * `layout.widgets`, the map that layout, hit testing and updates share; until `attachWidgetRoot`
 * has run as well, `update` does nothing. A press sets `activeDrag` or `pressedWidget`, and later
 * moves and the release go there first. `update` fills one `HudContext`, passes it to the widgets
 * in turn, then lets `Draggables` settle the handles.
 */
#include "hud/Hud.h"

#include <chrono>
#include <exception>

#include "app/context/AppContext.h"
#include "app/context/GlobalApplication.h"
#include "app/context/NoDocumentException.h"
#include "app/core/Application.h"
#include "app/core/DocumentWrapper.h"
#include "audio/AudioMixer.h"
#include "audio/PlaybackSpeedController.h"
#include "engine/scene/Node.h"
#include "foundation/base/Log.h"
#include "hud/HudButton.h"
#include "hud/HudGuide.h"
#include "hud/HudLyricsView.h"
#include "hud/HudPlaybackSpeed.h"
#include "hud/HudTrackName.h"
#include "hud/HudTrackPreview.h"
#include "views/ViewGL.h"

namespace marqo {

namespace {

// An empty result makes `build` skip the item before reading its "id", so an item of another kind
// needs a "type" but no id.
std::shared_ptr<HudWidget> makeWidget(const std::string& type, const std::shared_ptr<AppContext>& context,
                                      const nimbjson::json& item) {
    if (type == "trackNameWidget") return std::make_shared<HudTrackName>(context, item);
    if (type == "guide") return std::make_shared<HudGuide>(context, item);
    if (type == "trackPreviewWidget") return std::make_shared<HudTrackPreview>(context, item);
    if (type == "lyricsWidget") return std::make_shared<HudLyricsView>(context, item);
    if (type == "button") return std::make_shared<HudButton>(context, item);
    if (type == "playbackSpeedWidget") return std::make_shared<HudPlaybackSpeed>(context, item);
    // Other types are not HUD kinds.
    return {};
}

}  // namespace

// Members initialise in declaration order, and `drawingStats` is declared before `draggables`: it
// copies the pointer before `draggables` moves it away. With the declarations swapped it would end
// up empty.
Hud::Hud(std::shared_ptr<AppContext> context, std::shared_ptr<DrawingStats> stats)
    : appContext(std::move(context)), drawingStats(stats), draggables(std::move(stats)) {}

void Hud::build(const std::shared_ptr<brisel::Node>& newRoot,
                const std::shared_ptr<PlaybackPosController>& start,
                const std::shared_ptr<PlaybackPosController>& stop) {
    startMarker = start;
    stopMarker = stop;
    root = newRoot;
    // A repeated `build` takes the new root and markers but keeps the existing widgets and their
    // state.
    if (!layout.widgets.empty()) return;
    const nimbjson::json items = appContext->config.get("marqoHud/widgets");
    for (const nimbjson::json& item : items.asArray()) {
        const std::string type = item.at("type").asString();
        auto widget = makeWidget(type, appContext, item);
        if (!widget) continue;
        layout.widgets[item.at("id").asString()] = widget;
    }
}

void Hud::attachWidgetRoot() {
    // Widgets such as `HudButton` hold their nodes weakly: once the old root lets them go, they
    // build themselves again under the new one.
    if (widgetRoot) widgetRoot->removeFromParent();
    widgetRoot = brisel::Node::createChild(root, 0);
}

std::shared_ptr<HudWidget> Hud::widget(const std::string& id) const {
    auto found = layout.widgets.find(id);
    if (found == layout.widgets.end()) return {};
    // `build` stores only HudWidget objects in this map, which is what makes the unchecked
    // downcast valid here and in the loops below.
    return std::static_pointer_cast<HudWidget>(found->second);
}

void Hud::relayout(float width, float height) {
    layout.width = width;
    layout.height = height;
    layout.compute();
}

bool Hud::onMouseLeftDown(int x, int y) {
    appContext->userActivity.touch();
    // Handles are asked before widgets, so a handle lying over a widget takes the press. The
    // strong pointer in `activeDrag` keeps the handle alive until the release, even if its owner
    // lets it go meanwhile.
    if (auto handle = draggables.findAt(x, y)) {
        activeDrag = handle;
        handle->startDrag({}, x, y);
        return true;
    }
    // Where widgets overlap, the first in id order takes the press, whatever their depth.
    for (const auto& [id, entry] : layout.widgets) {
        auto widget = std::static_pointer_cast<HudWidget>(entry);
        if (!widget->hitTest(x, y)) continue;
        widget->onMouseDown(x, y);
        pressedWidget = widget;
        return true;
    }
    return false;
}

void Hud::onMouseLeftUp(int x, int y) {
    appContext->userActivity.touch();
    if (activeDrag) {
        activeDrag->endDrag({});
        activeDrag.reset();
    }
    // The release goes to the widget that took the press, wherever the pointer is now; the widget
    // itself decides whether it counts.
    if (pressedWidget) {
        pressedWidget->onMouseUp(x, y);
        pressedWidget.reset();
    }
    appContext->commands->notifyListener();
}

bool Hud::onMouseMove(int x, int y) {
    appContext->userActivity.touch();
    if (activeDrag) {
        activeDrag->drag({}, x, y);
        return true;
    }
    draggables.hover(x, y);
    if (pressedWidget) {
        pressedWidget->onMouseMove(x, y);
        return true;
    }
    // Each widget gets the move, not just the one under the pointer, so that one the pointer has
    // left can drop its hover state.
    for (const auto& [id, entry] : layout.widgets)
        std::static_pointer_cast<HudWidget>(entry)->onMouseMove(x, y);
    return false;
}

void Hud::update(int64_t positionMs, const std::shared_ptr<brisel::Animator>& animator) {
    if (!widgetRoot) return;  // the rendering thread has not made the widget root yet
    HudContext context;
    context.root = widgetRoot;
    context.animator = animator;
    context.positionMs = positionMs;
    context.startMarker = startMarker;
    context.stopMarker = stopMarker;
    context.draggables = &draggables;
    context.track = track;
    context.lyrics = lyrics;
    readProgramState(context);
    for (const auto& [id, entry] : layout.widgets) {
        auto widget = std::static_pointer_cast<HudWidget>(entry);
        if (widget->failed) continue;
        try {
            widget->update(context);
        } catch (const std::exception& e) {
            // The flag keeps the widget out of later frames, so the error is logged once. Its node
            // may be half built: `HudButton::build` stores the node before the steps that can
            // throw, so it is found and hidden here.
            widget->failed = true;
            if (auto shown = widget->node.lock()) shown->setVisible(false);
            logError("HUD widget \"" + id + "\" hidden: " + e.what());
        }
    }
    draggables.update();
}

void Hud::readProgramState(HudContext& context) {
    const int64_t untilIdleMs = appContext->userActivity.msUntilIdle();
    // Zero still counts as active. With 1500 ms left, the frame below is requested 1501 ms from
    // now; a negative value requests none.
    context.userActive = untilIdleMs >= 0;
    // Nothing else draws a paused screen when the controls are due to hide: ask for that frame
    // (a millisecond late, so the threshold has surely passed).
    if (untilIdleMs >= 0)
        appContext->frames.requestAt(std::chrono::steady_clock::now() +
                                     std::chrono::milliseconds(untilIdleMs + 1));
    // Defaults come first, so that the early return below leaves no field of the program's state
    // unset.
    context.speedPercent = 100;
    context.fullScreen = false;
    context.playing = false;
    context.view = ownerViewType;
    context.runUpModeEnabled = false;
    context.repeatModeEnabled = false;
    Application* application = globalApplication();
    if (!application) return;  // a HUD drawn without the program (tools, tests)
    context.speedPercent = application->speedController->speedPercent.load();
    context.fullScreen = application->isFullScreen();
    context.playing = application->mixer->state.load() == AudioMixer::Playing;
    const std::shared_ptr<ViewGL> current = application->getCurrentView();
    context.view = current ? current->viewType : 0;
    context.runUpModeEnabled = application->isRunUpEnabled();
    // If the document goes away in between, `repeatModeEnabled` keeps the false set above.
    try {
        // The UI thread may close the document between the two calls.
        if (application->hasDocument())
            context.repeatModeEnabled = application->getDocument()->isRepeatEnabled();
    } catch (const NoDocumentException&) {
    }
}

}  // namespace marqo
