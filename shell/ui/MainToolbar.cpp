/*
 * Builds a row of controls from the configuration, lays them out from left to right and refreshes
 * them from their commands. `build` fills a `Strip` with the window and the controls and publishes
 * it only when complete; the other members work on a shared copy from `current`, which keeps the
 * strip alive while they use it. `relayout` and `onDpiChanged` place the controls directly,
 * whereas changes reported during a refresh are gathered into one queued layout task. Before
 * `build` the getters give zero, null or an empty list.
 */
#include "shell/ui/MainToolbar.h"

#include <atomic>
#include <exception>
#include <string>
#include <utility>

#include "app/context/AppContext.h"
#include "foundation/base/Log.h"
#include "shell/ui/ToolbarButton.h"
#include "shell/ui/ToolbarSeparator.h"
#include "shell/ui/ToolbarSpeedCtrl.h"
#include "win32/window/Window.h"

namespace marqo {
namespace {

constexpr int kDefaultSize = 32;
constexpr int kDefaultSeparatorSize = 8;

// Both JSON number kinds count, so 32 and 32.0 pass, but the string "32" does not.
bool isNumber(const nimbjson::json& value) {
    return value.type() == nimbjson::Type::Integer || value.type() == nimbjson::Type::Double;
}

bool isString(const nimbjson::json& item, const char* key) {
    return item.has(key) && item.at(key).type() == nimbjson::Type::String;
}

// The value is not scaled to the DPI; callers do that. A fallback is taken silently here, since
// `build` logs it once and this may be called often.
int configuredSize(AppContext& context, const char* key, int fallback) {
    const nimbjson::json value = context.config.get(std::string("mainToolbar/") + key);
    return isNumber(value) ? value.asInt() : fallback;
}

// Why an item cannot be built, empty when it can (or when its type is not one of the toolbar's).
std::string problemOf(const nimbjson::json& item) {
    if (item.type() != nimbjson::Type::Object) return "not an object";
    if (!isString(item, "type")) return "no string \"type\"";
    const std::string& type = item.at("type").asStringRef();
    if (type == "cmd") {
        if (!isString(item, "cmd")) return "a button needs a string \"cmd\"";
        // "icon" and "tooltip" are optional, so they are checked only when present.
        if (item.has("icon")) {
            if (item.at("icon").type() != nimbjson::Type::Array) return "\"icon\" is not an array";
            for (const auto& name : item.at("icon").asArray())
                if (name.type() != nimbjson::Type::String)
                    return "\"icon\" holds a value that is not a string";
        }
        if (item.has("tooltip") && !isString(item, "tooltip")) return "\"tooltip\" is not a string";
    } else if (type == "playSpeed") {
        if (!item.has("width") || !isNumber(item.at("width")) || !item.has("height") ||
            !isNumber(item.at("height")))
            return "the speed control needs the numbers \"width\" and \"height\"";
    }
    // A separator needs no further keys. A type that `build` does not know passes too and adds no
    // control, without an error line.
    return {};
}

// Called for rejected items as well, so nothing about the item is taken for granted. The command
// comes first because it tells one button from another, which the type cannot.
std::string nameOf(const nimbjson::json& item) {
    if (item.type() != nimbjson::Type::Object) return "?";
    if (isString(item, "cmd")) return item.at("cmd").asStringRef();
    if (isString(item, "type")) return item.at("type").asStringRef();
    return "?";
}

}  // namespace

int toolbarSize(AppContext& context) {
    return configuredSize(context, "size", kDefaultSize);
}

int toolbarSeparatorSize(AppContext& context) {
    return configuredSize(context, "separatorSize", kDefaultSeparatorSize);
}

// What the posted layout tasks and the refreshes share with the toolbar.
struct MainToolbar::Strip : std::enable_shared_from_this<Strip> {
    std::shared_ptr<AppContext> appContext;
    std::shared_ptr<nimbwin::Window> window;
    std::vector<std::shared_ptr<ToolbarCtrl>> controls;
    int height = 0;                          // UI thread
    std::atomic<bool> layoutPending{false};  // a layout task is queued and has not started

    void layoutControls() {
        int x = 0;
        for (const auto& control : controls) {
            // A hidden control takes no room: with widths 32, 8 and 32 and the middle one hidden,
            // the third lands at x 32 instead of 40.
            if (!control->isVisible()) continue;
            control->moveTo(x, 0);
            x += control->width();
        }
    }

    // After a control changed: one layout task on queue 0 for a burst of changes.
    void onControlChanged() {
        // `exchange` returns the old value, so of several threads reporting at once only the one
        // that found false posts a task.
        if (layoutPending.exchange(true)) return;
        // Held weakly, so a queued layout does not prolong the life of a strip; if the strip is
        // gone, the task does nothing.
        std::weak_ptr<Strip> weakSelf = weak_from_this();
        appContext->scheduler.postTo(
            0,
            [weakSelf] {
                if (auto self = weakSelf.lock()) {
                    // Cleared before the layout, so that a change arriving while controls are
                    // being placed queues another pass. Cleared afterwards, it could wipe out that
                    // request.
                    self->layoutPending = false;
                    self->layoutControls();
                }
            },
            1);
    }
};

MainToolbar::~MainToolbar() {
    if (auto built = current()) {
        // Destroyed explicitly, because others may still hold the strip or its window through
        // shared pointers, and dropping this reference alone would then leave the window on
        // screen.
        if (built->window) built->window->destroy();
    }
}

void MainToolbar::build(const std::shared_ptr<AppContext>& appContext,
                        const std::shared_ptr<nimbwin::Window>& parentWindow,
                        std::shared_ptr<PlaybackSpeedController> speedController,
                        const MainShortcuts& shortcuts) {
    auto built = std::make_shared<Strip>();
    built->appContext = appContext;
    for (const auto& [key, fallback] :
         {std::pair{"size", kDefaultSize}, {"separatorSize", kDefaultSeparatorSize}}) {
        // This loop only reports; the values in use are read again through `configuredSize`.
        if (!isNumber(appContext->config.get(std::string("mainToolbar/") + key)))
            logError(std::string("MainToolbar::build no number at \"mainToolbar/") + key + "\": using " +
                     std::to_string(fallback));
    }
    auto root = parentWindow->getRoot();
    // 96 is the Windows DPI at 100% scaling, used when the parent has no root window.
    const int dpi = root ? root->getDpi() : 96;
    built->height = scaleToDpi(toolbarSize(*appContext), dpi);
    // The controls created below are not placed by `build`; they get their positions from the next
    // `relayout`, DPI change or queued layout.
    built->window = nimbwin::Window::CreateChildWindow(
        parentWindow, nimbwin::Rect{0, 0, parentWindow->getClientRect().width(), built->height});
    // A raw pointer, because the window keeps this handler: a shared one would make the window own
    // itself and never be freed. The handler cannot outlast the window it belongs to.
    nimbwin::Window* face = built->window.get();
    built->window->setOnEreaseBg([face](nimbwin::PaintDC& dc) -> nimbwin::LRESULT {
        const nimbwin::COLORREF colour = nimbwin::systemColor(nimbwin::SystemColor::ButtonFace);
        // The pen draws the outline and the brush the inside, so both get the same colour;
        // otherwise a border would show. The DC brush and pen are stock objects, so there is
        // nothing to create or free on each erase.
        dc.selectDCBrush();
        dc.selectDCPen();
        dc.setDCBrushColor(colour);
        dc.setDCPenColor(colour);
        dc.rectangle(face->getClientRect());
        return 0;
    });

    const nimbjson::json content = appContext->config.get("mainToolbar/content");
    if (content.type() != nimbjson::Type::Array) {
        logError("MainToolbar::build no array at \"mainToolbar/content\": the toolbar stays empty");
    } else {
        size_t index = 0;
        for (const nimbjson::json& item : content.asArray()) {
            const size_t position = index++;
            const std::string problem = problemOf(item);
            // Failed checks and exceptions from a control's constructor end in the same handler,
            // so either costs one item and the loop goes on. A control is added only once it is
            // fully constructed.
            try {
                if (!problem.empty()) throw std::invalid_argument(problem);
                const std::string& type = item.at("type").asStringRef();
                if (type == "cmd") {
                    built->controls.push_back(
                        std::make_shared<ToolbarButton>(appContext, built->window, item, shortcuts));
                } else if (type == "separator") {
                    built->controls.push_back(std::make_shared<ToolbarSeparator>(appContext));
                } else if (type == "playSpeed") {
                    built->controls.push_back(
                        ToolbarSpeedCtrl::create(appContext, built->window, item, speedController));
                }
            } catch (const std::exception& error) {
                logError("MainToolbar::build skipping item " + std::to_string(position) + " (" +
                         nameOf(item) + "): " + error.what());
            }
        }
    }
    // Published last, so a thread calling `current` never sees a strip whose list is still
    // growing.
    std::lock_guard lock(stripMutex);
    strip = std::move(built);
}

int MainToolbar::relayout(int width) {
    auto built = current();
    if (!built) return 0;
    // Only the width is new; the height is the one set by `build` or the last DPI change.
    built->window->move(0, 0, width, built->height, true);
    built->layoutControls();
    return built->height;
}

void MainToolbar::onDpiChanged(int dpi) {
    auto built = current();
    if (!built) return;
    // Scaled from the configured size, not from the present height, so rounding does not add up
    // over repeated DPI changes.
    built->height = scaleToDpi(toolbarSize(*built->appContext), dpi);
    // Must come before the layout, which adds up the control widths to find each position.
    for (const auto& control : built->controls) control->resize(dpi);
    int parentWidth = 0;
    if (auto parent = built->window->parent.lock()) parentWidth = parent->getClientRect().width();
    built->window->move(0, 0, parentWidth, built->height, true);
    built->layoutControls();
}

void MainToolbar::updateCommands() {
    auto built = current();
    if (!built) return;
    std::weak_ptr<Strip> weakStrip = built;
    // The strip owns the controls, so a control that kept a callback with a strong reference would
    // keep its own owner alive.
    const std::function<void()> onChange = [weakStrip] {
        if (auto owner = weakStrip.lock()) owner->onControlChanged();
    };
    for (const auto& control : built->controls) control->updateCommands(onChange);
    // The last reference to the strip must go on the UI thread, where its windows live.
    nimbtask::Scheduler& scheduler = built->appContext->scheduler;
    // `scheduler` is fetched beforehand because `built` is moved into the task here.
    scheduler.runOrPost(0, [keep = std::move(built)]() mutable { keep.reset(); });
}

int MainToolbar::height() const {
    auto built = current();
    return built ? built->height : 0;
}

std::shared_ptr<nimbwin::Window> MainToolbar::window() const {
    auto built = current();
    return built ? built->window : nullptr;
}

std::vector<std::shared_ptr<ToolbarCtrl>> MainToolbar::controls() const {
    // The caller gets a copy of the list, which stays usable when `build` installs another strip.
    auto built = current();
    return built ? built->controls : std::vector<std::shared_ptr<ToolbarCtrl>>();
}

std::shared_ptr<MainToolbar::Strip> MainToolbar::current() const {
    // The lock covers just the pointer copy; work on the strip happens outside it, so a long
    // refresh does not hold up `build`.
    std::lock_guard lock(stripMutex);
    return strip;
}

}  // namespace marqo
