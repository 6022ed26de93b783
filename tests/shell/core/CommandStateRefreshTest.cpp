// Every way a command line runs leaves the toolbar and the menu showing the state it left:
// the menu, a toolbar click, a shortcut, a HUD button (its line runs on the UI queue while the
// HUD's release refreshes from the rendering thread), the console (its line comes through the
// UI queue) and a drag on the overview (its line runs on the rendering thread).
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/context/Command.h"
#include "shell/core/MainWindow.h"
#include "shell/ui/ToolbarButton.h"
#include "tests/shell/core/ShellAppFixture.h"
#include "tests/shell/ui/ShellUiFixture.h"
#include "win32/window/Controls.h"
#include "win32/window/Menu.h"
#include "win32/window/Window.h"

namespace marqo::testing {
namespace {

// "PlayPause" and "Stop" over one playing flag, as over the mixer's state: PlayPause toggles
// it, Stop clears it; PlayPause reports the value 1 (the pause icon) and a check while playing.
class PlaybackProbe final : public Command {
  public:
    PlaybackProbe(std::string name, std::shared_ptr<std::atomic<bool>> playing)
        : names_{std::move(name)}, playing_(std::move(playing)) {}
    const std::vector<std::string>& names() const override { return names_; }
    const std::string& help() const override { return help_; }
    void execute(Application*, const std::vector<std::string>&) const override {
        if (names_[0] == "PlayPause") {
            *playing_ = !*playing_;
        } else {
            *playing_ = false;
        }
        ++runs;
    }
    CommandState state(Application*, const std::vector<std::string>&) const override {
        CommandState state;
        state.enabled = true;
        if (names_[0] == "PlayPause") {
            state.value = *playing_ ? 1 : 0;
            state.checked = *playing_;
        }
        return state;
    }
    mutable std::atomic<int> runs{0};

  private:
    std::vector<std::string> names_;
    std::string help_ = "- a test command";
    std::shared_ptr<std::atomic<bool>> playing_;
};

std::shared_ptr<MainMenu::MenuItem> findMenuItem(const std::shared_ptr<MainMenu::MenuItem>& item,
                                                 const std::string& cmd) {
    if (!item) return nullptr;
    if (item->cmd == cmd) return item;
    for (const auto& child : item->children) {
        if (auto found = findMenuItem(child, cmd)) return found;
    }
    return nullptr;
}

class CommandStateRefreshThreadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SV_REQUIRE_DISPLAY();
        app = std::make_unique<ShellApp>(R"({"mainWindow": {"pos": {"x": 0, "y": 0, "w": 1000, "h": 600}}})");
        playPause = std::make_shared<PlaybackProbe>("PlayPause", playing);
        stop = std::make_shared<PlaybackProbe>("Stop", playing);
        app->context->commands->add(playPause);
        app->context->commands->add(stop);
        app->createMainWindow();
        ASSERT_TRUE(waitShown(window().window->handle));
        for (const auto& control : window().toolbar.controls()) {
            auto button = std::dynamic_pointer_cast<ToolbarButton>(control);
            if (button && button->command() == "PlayPause") playButton = button;
            if (button && button->command() == "Stop") stopButton = button;
        }
        ASSERT_TRUE(playButton && stopButton);
        ASSERT_TRUE(app->pumpUntil([&] { return playButton->currentIcons().size() == 2; }));
    }
    void TearDown() override { app.reset(); }

    MainWindow& window() { return app->getMainWindow(); }

    // Runs what the UI queue holds now and what that posts in turn.
    void drainUiQueue() {
        pumpEvents();
        for (int i = 0; i < 8; ++i) app->context->scheduler.pump(0);
        pumpEvents();
    }

    // Waits until the probe ran once more than `before`, then lets everything queued run.
    void settle(const PlaybackProbe& probe, int before) {
        ASSERT_TRUE(app->pumpUntil([&] { return probe.runs.load() > before; }));
        drainUiQueue();
    }

    std::unique_ptr<ShellApp> app;
    std::shared_ptr<std::atomic<bool>> playing = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<PlaybackProbe> playPause, stop;
    std::shared_ptr<ToolbarButton> playButton, stopButton;
};

TEST_F(CommandStateRefreshThreadTest, EveryWayOfRunningPlayPauseAndStopLeavesToolbarAndMenuCurrent) {
    using Way = std::function<void(const std::string& line)>;
    AppContext& context = *app->context;
    const std::vector<std::pair<std::string, Way>> ways = {
        {"menu",
         [&](const std::string& line) {
             auto item = findMenuItem(window().menu.getRoot(), line);
             ASSERT_TRUE(item) << line;
             GtkWidget* widget = window().menu.menuBar()->itemWidget(item->id);
             ASSERT_NE(widget, nullptr);
             gtk_menu_item_activate(GTK_MENU_ITEM(widget));
         }},
        {"toolbar",
         [&](const std::string& line) {
             auto button = line == "PlayPause" ? playButton : stopButton;
             gtk_button_clicked(GTK_BUTTON(button->nativeButton()->handle));
         }},
        {"shortcut",
         [&](const std::string& line) {
             sendKey(window().window->handle, line == "PlayPause" ? GDK_KEY_space : GDK_KEY_AudioStop);
         }},
        // The HUD button's release: its line goes to the UI queue, and the HUD refreshes the
        // states from the rendering thread right after, before the line ran.
        {"HUD button",
         [&](const std::string& line) {
             std::thread renderer([&] {
                 context.postToUiThread([&context, line] { context.commands->execute(line); });
                 context.commands->notifyListener();
             });
             renderer.join();
         }},
        // A console line is handed to the UI queue by the console's reading thread.
        {"console",
         [&](const std::string& line) {
             std::thread reader(
                 [&] { context.postToUiThread([&context, line] { context.commands->execute(line); }); });
             reader.join();
         }},
        // A drag on the overview runs its line on the rendering thread, then refreshes.
        {"drag",
         [&](const std::string& line) {
             std::thread renderer([&] {
                 context.commands->execute(line);
                 context.commands->notifyListener();
             });
             renderer.join();
         }},
    };
    for (const auto& [name, run] : ways) {
        SCOPED_TRACE(name);
        const uint32_t menuId = findMenuItem(window().menu.getRoot(), "PlayPause")->id;
        for (const auto& [line, playingAfter] : {std::pair{"PlayPause", true}, std::pair{"Stop", false}}) {
            SCOPED_TRACE(line);
            const PlaybackProbe& probe = std::string(line) == "PlayPause" ? *playPause : *stop;
            const int before = probe.runs;
            run(line);
            settle(probe, before);
            ASSERT_EQ(playing->load(), playingAfter);
            const int icon = playingAfter ? 1 : 0;
            EXPECT_EQ(playButton->iconIndex(), icon);
            EXPECT_EQ(toolbarImage(*playButton), bitmapImage(playButton->currentIcons()[icon]));
            EXPECT_EQ(window().menu.menuBar()->isItemChecked(menuId), playingAfter);
        }
    }
}

}  // namespace
}  // namespace marqo::testing
