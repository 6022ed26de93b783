#pragma once
// The toolbar's playback-speed control: a caption, a horizontal trackbar over the configured
// speed range ("pcmPlayback/timeScale/min" to "max") and the percent read-out, on a panel of
// their own. Moving the trackbar sets the speed on the playback speed controller at once; a
// speed changed elsewhere (the "Speed" command) moves the trackbar and the read-out. Releasing
// the trackbar gives the keyboard focus back to the main window.
//
// The three sit side by side in the strip's height, each centred: the caption as wide as its
// text, the read-out as wide as its widest value, the trackbar between them. The configured
// width is the panel's; a caption too long for it (a translation) widens the panel instead of
// covering the trackbar.
//
// Thread safety: the windows are touched on the UI thread only. `onControllerChange` runs on
// the thread that changed the speed and hands its work to UI queue 0 (at once when that is the
// calling thread); the task holds the control weakly. `create`, `updateSpeed` and the layout
// operations run on the UI thread.

#include <memory>

#include "audio/UIController.h"
#include "foundation/json/Json.h"
#include "shell/ui/ToolbarCtrl.h"

namespace nimbwin {
class StaticText;
class Trackbar;
class Window;
}  // namespace nimbwin

namespace marqo {

class PlaybackSpeedController;

class ToolbarSpeedCtrl final : public ToolbarCtrl,
                               public UIControllerListener,
                               public std::enable_shared_from_this<ToolbarSpeedCtrl> {
  public:
    // `item` is a checked "playSpeed" item with the ints "width" and "height". Registers the
    // control with the speed controller and hands it the trackbar's starting speed (100 %,
    // clamped to the range). Whatever the configuration lacks leaves as an exception.
    static std::shared_ptr<ToolbarSpeedCtrl> create(std::shared_ptr<AppContext> appContext,
                                                    const std::shared_ptr<nimbwin::Window>& parentWindow,
                                                    const nimbjson::json& item,
                                                    std::shared_ptr<PlaybackSpeedController> speedController);

    // Shows the trackbar's position and sets it as the playback speed.
    void updateSpeed();
    void onControllerChange(const std::shared_ptr<UIController>& controller) override;

    int width() override { return panelWidth; }
    void moveTo(int x, int y) override;
    void resize(int dpi) override;

    const std::shared_ptr<nimbwin::Window>& panelWindow() const { return panel; }
    const std::shared_ptr<nimbwin::Trackbar>& trackbarControl() const { return trackbar; }
    const std::shared_ptr<nimbwin::StaticText>& labelText() const { return label; }
    const std::shared_ptr<nimbwin::StaticText>& valueText() const { return value; }

  protected:
    ToolbarSpeedCtrl(std::shared_ptr<AppContext> appContext,
                     const std::shared_ptr<nimbwin::Window>& parentWindow, const nimbjson::json& item,
                     std::shared_ptr<PlaybackSpeedController> speedController);

  private:
    // The trackbar's handlers hold the control weakly, so they are set once it is shared.
    void connectHandlers();

    std::shared_ptr<nimbwin::Window> panel;
    std::shared_ptr<nimbwin::Trackbar> trackbar;
    std::shared_ptr<nimbwin::StaticText> label;
    std::shared_ptr<nimbwin::StaticText> value;
    nimbjson::json item;
    std::shared_ptr<PlaybackSpeedController> speedController;
    // The panel's size at the current DPI (GTK's allocation lags behind a size request).
    int panelWidth = 0;
    int panelHeight = 0;
    int maximum = 0;  // the range's upper end, the widest read-out
};

}  // namespace marqo
