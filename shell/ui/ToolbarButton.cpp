#include "shell/ui/ToolbarButton.h"

#include <filesystem>
#include <utility>

#include "app/context/AppContext.h"
#include "foundation/base/Log.h"
#include "foundation/base/TextConversion.h"
#include "shell/ui/MainShortcuts.h"
#include "win32/dialogs/BitmapLoaders.h"
#include "win32/window/Controls.h"

namespace marqo {
namespace {

int dpiOfRoot(const std::shared_ptr<nimbwin::WindowBase>& window) {
    auto root = window ? window->getRoot() : nullptr;
    return root ? root->getDpi() : 96;
}

}  // namespace

ToolbarButton::ToolbarButton(std::shared_ptr<AppContext> context,
                             const std::shared_ptr<nimbwin::Window>& parentWindow,
                             const nimbjson::json& config, const MainShortcuts& shortcuts)
    : ToolbarCtrl(std::move(context)), item(config), cmd(config.at("cmd").asStringRef()) {
    button = nimbwin::Button::CreateWithImage(parentWindow, L"", nullptr, nimbwin::Rect{});
    // Keys belong to the main window: a click neither takes the focus nor leaves it here.
    button->setFocusOnClick(false);
    std::weak_ptr<AppContext> weakContext = appContext;
    std::weak_ptr<nimbwin::Button> weakButton = button;
    button->setOnClick([weakContext, weakButton, line = cmd] {
        if (auto owner = weakContext.lock()) owner->commands->execute(line);
        if (auto self = weakButton.lock()) {
            if (auto root = self->getRoot()) root->setFocus();
        }
    });
    if (item.has("tooltip")) {
        std::wstring text = appContext->texts.getText(item.at("tooltip").asWString());
        if (const auto primary = shortcuts.findPrimary(cmd)) text += L" (" + primary->toString() + L")";
        button->setTooltip(text, false);
    }
    const int dpi = dpiOfRoot(button);
    side = scaleToDpi(toolbarSize(*appContext), dpi);
    button->move(0, 0, side, side);
    loadIconsAsync(side - scaleToDpi(16, dpi));
}

void ToolbarButton::loadIconsAsync(int iconSide) {
    std::vector<std::string> names;
    if (item.has("icon")) {
        for (const auto& name : item.at("icon").asArray()) names.push_back(name.asStringRef());
    }
    const int generation = ++icons->generation;
    std::weak_ptr<AppContext> weakContext = appContext;
    std::weak_ptr<nimbwin::Button> weakButton = button;
    const std::filesystem::path folder(utf8FromWide(appContext->assets->root()));
    appContext->scheduler.post(
        [shared = icons, weakContext, weakButton, folder, names = std::move(names), iconSide, generation] {
            std::lock_guard lock(shared->mutex);
            std::vector<std::shared_ptr<nimbwin::Bitmap>> loaded;
            for (const std::string& name : names) {
                logInfo("Loading: " + name + ", size: " + std::to_string(iconSide));
                loaded.push_back(nimbui::loadSvgBitmap(folder / name, iconSide));
            }
            auto context = weakContext.lock();
            if (!context) return;
            context->postToUiThread([shared, weakButton, loaded = std::move(loaded), generation] {
                std::lock_guard installLock(shared->mutex);
                // Two renderings of one button may finish in either order: the newest request wins.
                if (generation != shared->generation) return;
                shared->icons = loaded;
                auto target = weakButton.lock();
                const int index = shared->iconIndex;
                if (target && index >= 0 && index < static_cast<int>(loaded.size()))
                    target->setImage(loaded[index]);
            });
        },
        1);
}

void ToolbarButton::updateCommands(const std::function<void()>& onChange) {
    // The state is read where it is applied, on the UI thread: a refresh started on another
    // thread (the HUD's release on the rendering thread) may be queued behind a command that
    // already changed the state, and a state read before that command would undo the newer
    // refresh (a play icon while playing).
    std::weak_ptr<ToolbarButton> weakSelf = weak_from_this();
    appContext->scheduler.runOrPost(0, [weakSelf, onChange] {
        auto self = weakSelf.lock();
        if (!self) return;
        self->appContext->commands->queryState(self->cmd, [&self, &onChange](CommandState state) {
            self->applyState(state);
            if (onChange) onChange();
        });
    });
}

void ToolbarButton::applyState(const CommandState& state) {
    button->setEnabled(state.enabled);
    if (state.visible) {
        button->show();
    } else {
        button->hide();
    }
    Icons& shared = *icons;
    if (state.value != shared.iconIndex) {
        shared.iconIndex = state.value;
        // The icon list changes only on this thread, under the mutex.
        if (state.value >= 0 && state.value < static_cast<int>(shared.icons.size()))
            button->setImage(shared.icons[state.value]);
    }
}

int ToolbarButton::width() {
    return side;
}

bool ToolbarButton::isVisible() {
    return button->isVisible();
}

void ToolbarButton::moveTo(int left, int top) {
    x = left;
    y = top;
    button->move(x, y, side, side);
}

void ToolbarButton::resize(int dpi) {
    side = scaleToDpi(toolbarSize(*appContext), dpi);
    button->move(x, y, side, side);
    loadIconsAsync(side - scaleToDpi(16, dpi));
}

std::vector<std::shared_ptr<nimbwin::Bitmap>> ToolbarButton::currentIcons() const {
    return icons->icons;
}

}  // namespace marqo
