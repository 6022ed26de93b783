#pragma once
// Draws views frame by frame without a window, for the view tests and benchmarks. It makes a
// headless GL context of a given size (the engine's GL resources released once, as after a new
// context), a real AppContext over the shipped asset folder or over a temporary one (the shipped
// shaders, fonts, sprite atlases and texts with the test's own material and configuration files)
// and a temporary user configuration, and a settable clock that every view made meanwhile takes
// as its timer (the playback controllers take `clock()` too). The calling thread owns queues 0 and
// 1, so "UI" and "rendering" tasks run only when the test pumps them.
//
// A frame is what the rendering loop does: pump queue 1, destroy the GL resources dropped on
// other threads, `render`, `glFinish`; exceptions reach the caller. Input goes through queue 1 as
// the window's input tasks give it. Pixels are read top-left based; every log line is captured,
// and `errorLines` lists the GL, material and program errors among them.
//
// No test framework here: the GoogleTest fixture lives in FrameTest.h.
//
// Thread safety: one thread (the one that made it) uses the harness; the clock may be read from
// any thread.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/context/AppContext.h"
#include "audio/HiResTimer.h"
#include "audio/PlaybackPosController.h"
#include "engine/core/Vector4f.h"
#include "platform/gl/HeadlessGlContext.h"
#include "tests/support/LogCapture.h"
#include "tests/views/RecordingWindowWrapper.h"
#include "views/MouseModifiers.h"
#include "views/Rect.h"
#include "views/ViewGL.h"

namespace brisel {
class Node;
struct Uniform;
}  // namespace brisel

namespace marqo::testing {

// A millisecond clock that moves only when told.
class ManualClock : public HiResTimer {
  public:
    int64_t elapsedMs() const override { return now.load(); }
    void advance(int64_t ms) { now += ms; }
    std::atomic<int64_t> now{0};
};

struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba&) const = default;
    // Every channel within `tolerance`.
    bool near(const Rgba& other, int tolerance = 2) const;
};

// A material colour (0..1 per channel) as the bytes a frame holds.
Rgba rgbaOf(const brisel::Vector4f& colour);

class FrameHarness {
  public:
    struct Options {
        int width = 320;
        int height = 200;
        // Empty: the shipped asset folder. Otherwise a temporary asset folder holding copies
        // of the shipped "config", "shaders", "fonts", "hud", "strip" and "i18n" folders and these files
        // (path relative to the folder -> text; a shipped file of the same path is replaced),
        // "materials.mdb" among them.
        std::map<std::string, std::string> testAssets;
        // A context to draw with instead of one of the harness's own (a test application's);
        // `testAssets` is then not used.
        std::shared_ptr<AppContext> context;
    };

    // Makes nothing and leaves `whyNot` set when this machine has no headless GL context.
    explicit FrameHarness(const Options& options);
    ~FrameHarness();
    FrameHarness(const FrameHarness&) = delete;
    FrameHarness& operator=(const FrameHarness&) = delete;

    bool ready() const { return gl != nullptr; }
    // What the rendering thread does when its window gets a new GL context: the old context goes,
    // a new one of the same size is made current and every cached GL handle is forgotten, so the
    // next frame builds its GL objects again. False (the harness then unusable) when it fails.
    bool newContext();
    static std::filesystem::path shippedAssets();

    // ---- frames and queues ----
    // One pass of the rendering loop over `view`.
    void frame(ViewGL& view);
    // Pumps until the queue holds nothing more (a bounded number of rounds).
    void pumpUi();
    void pumpRendering();
    // The rendering thread's input tasks: posted on queue 1 with priority 0; each sets the
    // view's needsRedraw and calls its slot. They run at the next pump or frame.
    void leftDown(const std::shared_ptr<ViewGL>& view, int x, int y, MouseModifiers modifiers = {});
    void leftUp(const std::shared_ptr<ViewGL>& view, int x, int y, MouseModifiers modifiers = {});
    void move(const std::shared_ptr<ViewGL>& view, int x, int y, MouseModifiers modifiers = {});
    void wheel(const std::shared_ptr<ViewGL>& view, short delta, int x, int y, MouseModifiers modifiers = {});
    // The set-view sequence of the window: wrapper, onActivate, relayoutTo (the whole frame), then
    // on the rendering queue needsRedraw and relayoutTo again.
    void show(const std::shared_ptr<ViewGL>& view, std::shared_ptr<WindowWrapper> wrapper = {});
    Rect fullRect() const;

    // A playback clock (position, start or stop marker) on the harness's clock.
    std::shared_ptr<PlaybackPosController> positionController(bool enabled) const {
        return PlaybackPosController::create(enabled, clock);
    }

    // ---- pixels ----
    Rgba pixel(int x, int y) const;
    // Pixels of the rectangle [x0, x1) x [y0, y1) that are near `colour`.
    int countNear(int x0, int y0, int x1, int y1, const Rgba& colour, int tolerance = 2) const;
    bool allNear(int x0, int y0, int x1, int y1, const Rgba& colour, int tolerance = 2) const;
    // Samples passed the depth test while drawing `view` once (an occlusion query around render).
    int64_t samplesPassed(ViewGL& view);
    // Writes the current frame as an RGBA PNG; false when it could not.
    bool savePng(const std::filesystem::path& path) const;
    // The whole current frame, RGBA, row 0 at the top.
    std::vector<uint8_t> readFrame() const;

    // ---- log ----
    // "Brisel ... E: " engine lines (GL errors, material and shader failures) and "Strumvane E: ".
    std::vector<std::string> errorLines() const;
    LogCapture log;

    // ---- the context ----
    std::string whyNot;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<AppContext> context;
    std::filesystem::path assetFolder;
    std::filesystem::path userConfig;

  private:
    void post(const std::shared_ptr<ViewGL>& view, std::function<void(ViewGL&)> call);

    std::unique_ptr<HeadlessGlContext> gl;
    std::filesystem::path tempRoot;
};

// ---- scene queries ----
// Every node of the tree (root first, depth first) for which `match` holds.
std::vector<std::shared_ptr<brisel::Node>> findNodes(const std::shared_ptr<brisel::Node>& root,
                                                     const std::function<bool(const brisel::Node&)>& match);
// Nodes whose material was loaded under that name.
std::vector<std::shared_ptr<brisel::Node>> nodesWithMaterial(const std::shared_ptr<brisel::Node>& root,
                                                             const std::string& materialName);
// The translation of the node's world matrix.
struct Point3 {
    float x = 0, y = 0, z = 0;
};
Point3 worldPosition(const std::shared_ptr<brisel::Node>& node);
// The node's own uniform of that name, if any.
std::optional<brisel::Uniform> uniformOf(const brisel::Node& node, const std::string& name);

}  // namespace marqo::testing
