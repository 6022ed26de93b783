#pragma once
// The base of every screen drawn with OpenGL (the tablature views, the overview, the library
// and the progress screen). The rendering thread holds one current view: it calls `render` once
// per frame, and draws a frame only when one is asked for: by `needsRedraw` (set by input, by
// running animations until one frame after they end, by playback, by `invalidate`), by work on
// its queue or by the context's frame requests; between frames it sleeps. Window input reaches the current
// view as tasks on the rendering thread that set `needsRedraw` and call the view's input operations. The base
// owns what every view needs: its drawing statistics, its animator, a millisecond timer, the background
// colour of its
// "<name>.background.color" material, its rectangle and the window wrapper it changes the cursor
// through.
//
// Thread safety: `render`, `update`, `draw`, the mouse operations and later relayouts run on the
// rendering thread. `onActivate`, `onDeactivate`, `onKey` and the first `relayoutTo` of a newly
// shown view run on the UI thread. `invalidate` may be called from any thread and only posts to
// the rendering queue; `setWindowWrapper`/`getWindowWrapper` lock `mutex`. `needsRedraw` is
// atomic; `invalidated` is touched on the rendering thread only.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>

#include "audio/HiResTimer.h"
#include "engine/core/Animation.h"
#include "engine/core/DrawingStats.h"
#include "engine/core/Vector4f.h"
#include "views/KeyCombo.h"
#include "views/MouseModifiers.h"
#include "views/Rect.h"
#include "views/WindowWrapper.h"

namespace marqo {

struct AppContext;

class ViewGL : public std::enable_shared_from_this<ViewGL> {
  public:
    // Screen kinds; the HUD's "view" condition compares against them.
    static constexpr int32_t kLibrary = 1;
    static constexpr int32_t kOverview = 2;
    static constexpr int32_t kMarqo3d = 3;
    static constexpr int32_t kMarqo25d = 4;
    static constexpr int32_t kMarqo2d = 5;
    static constexpr int32_t kProgress = 6;

    // Where views take their millisecond timer from (tests hand views a settable clock here);
    // an empty source restores the steady clock. Set it before views are made.
    using TimerSource = std::function<std::shared_ptr<HiResTimer>()>;
    static void setTimerSource(TimerSource source);

    // Reads the background colour of "<name>.background.color"; its engine exceptions
    // (MaterialNotFound, NotFoundException) leave the constructor.
    ViewGL(std::shared_ptr<AppContext> appContext, const std::string& name, int32_t viewType);
    virtual ~ViewGL() = default;
    ViewGL(const ViewGL&) = delete;
    ViewGL& operator=(const ViewGL&) = delete;

    // ---- operations a screen overrides (the base does nothing) ----
    virtual void onActivate() {}
    virtual void onDeactivate() {}
    // Stores the rectangle.
    virtual void relayoutTo(const Rect& newRect) { rect = newRect; }
    virtual void onMouseLeftDown(int, int, const MouseModifiers&) {}
    virtual void onMouseLeftUp(int, int, const MouseModifiers&) {}
    virtual void onMouseRightDown(int, int, const MouseModifiers&) {}
    virtual void onMouseRightUp(int, int, const MouseModifiers&) {}
    virtual void onMouseMiddleDown(int, int, const MouseModifiers&) {}
    virtual void onMouseMiddleUp(int, int, const MouseModifiers&) {}
    virtual void onMouseWheel(short, const MouseModifiers&, int, int) {}
    virtual void onMouseMove(int, int, const MouseModifiers&) {}
    // True when the view used the key; otherwise the window tries its shortcut table.
    virtual bool onKey(const KeyCombo&) { return false; }
    // The text form of the drawing statistics.
    virtual void printStats(std::wostream& out);
    virtual void update() = 0;
    virtual void draw() = 0;

    // One frame: statistics begin, the animator advances by the milliseconds since the last
    // frame, `update`, redraw kept asked while animations run, `draw`, statistics end.
    void render();
    // Returns whether another frame was asked for and clears the request.
    bool consumeNeedsRedraw() { return needsRedraw.exchange(false); }
    // Asks for a rebuild and a frame: sets `invalidated` and `needsRedraw` on the rendering
    // thread (at once when called there, else queued). The task holds the view weakly and does
    // nothing once it is gone.
    void invalidate();
    // Asks for a frame from any thread: sets `needsRedraw` and wakes the rendering thread.
    void requestRedraw();
    // An empty pointer while the view is not shown.
    void setWindowWrapper(std::shared_ptr<WindowWrapper> wrapper);
    std::shared_ptr<WindowWrapper> getWindowWrapper();

    // The "color" uniform of the material: a vec4 as it is, a vec3 with alpha 1; any other type
    // raises brisel::NotFoundException.
    brisel::Vector4f readMaterialColor(const std::string& materialName) const;

    const int32_t viewType;
    const std::shared_ptr<AppContext> appContext;
    std::shared_ptr<DrawingStats> stats;
    brisel::Vector4f backgroundColour;
    std::shared_ptr<HiResTimer> timer;
    std::shared_ptr<brisel::Animator> animator;
    Rect rect;
    // Set by `invalidate`, cleared by the screen once it has rebuilt its scene.
    bool invalidated = false;
    std::atomic<bool> needsRedraw{true};

  protected:
    int64_t lastFrameMs = 0;

  private:
    std::mutex mutex;
    std::shared_ptr<WindowWrapper> windowWrapper;
};

}  // namespace marqo
