#pragma once
// The overview's time ruler: the 24-pixel band between the waveform band and the track strips,
// with a tick every 100 ms of song time, a longer tick every second and a "mm:ss" label under
// every whole second from 0 on (every few seconds when the zoom would make labels overlap, and
// without the ticks that would run together), scrolled and
// scaled with the overview's timeline (x = 0 at the view's centre, y down from the ruler's top). Content is
// rebuilt every frame, but the nodes of the previous frame are reused: ticks by kind, labels by their text,
// so a steady or slowly scrolling timeline makes no new nodes. What the frame placed is then drawn
// as a few merged meshes (a hundred or more ticks and label glyphs are in view at most zooms).
//
// Thread safety: rendering thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "views/Rect.h"

namespace brisel {
class Material;
class Mesh;
class Node;
}  // namespace brisel

namespace marqo {

struct AppContext;
class TimeZoomController;

class OverviewRuler {
  public:
    static constexpr float kHeight = 24;
    // More ticks than this in one frame (a zoom far below any usable one) draw none.
    static constexpr int64_t kMaxTicks = 100000;
    // Labels closer than this (in pixels) would overlap: "00:00" is about 35 pixels wide.
    static constexpr double kMinLabelSpacing = 48;
    // Ticks closer than this (in pixels) run together into a grey band: minor ticks are left out
    // below it, and major ticks then stand only where labels do.
    static constexpr double kMinTickSpacing = 4;

    explicit OverviewRuler(std::shared_ptr<AppContext> context);
    OverviewRuler(const OverviewRuler&) = delete;
    OverviewRuler& operator=(const OverviewRuler&) = delete;

    // Stores the zoom and makes the ruler's node under `parent`.
    void build(const std::shared_ptr<brisel::Node>& parent, std::shared_ptr<TimeZoomController> zoom);
    void setScrollTime(int64_t ms) { scrollTimeMs = ms; }
    void layout(const Rect&, int64_t ms) { scrollTimeMs = ms; }
    // Once per frame with the view's width in pixels. The materials' not-found exceptions leave it.
    void update(int width);

    // "mm:ss" of tick i (a tenth of a second), minutes with at least two digits.
    static std::wstring labelText(int64_t i);
    // Seconds between two labels at this zoom: 1 while whole seconds lie kMinLabelSpacing apart,
    // else the first of 2, 5, 10, 15, 30 s, 1, 2, 5, 10, 20 min, 1 h that does.
    static int64_t labelStepSeconds(double pixelsPerSecond);

    struct Pool {
        std::vector<std::weak_ptr<brisel::Node>> minor;
        std::vector<std::weak_ptr<brisel::Node>> major;
        std::map<std::wstring, std::weak_ptr<brisel::Node>> labels;
    };

    std::shared_ptr<AppContext> context;
    int64_t scrollTimeMs = 0;
    std::shared_ptr<TimeZoomController> timeZoom;
    int lastWidth = 0;
    std::shared_ptr<brisel::Node> node;
    std::weak_ptr<brisel::Node> minorTicksNode, majorTicksNode, labelsNode, backgroundNode;
    std::shared_ptr<brisel::Mesh> majorTickMesh, minorTickMesh;
    std::shared_ptr<brisel::Material> ticksMaterial, backgroundMaterial;
    Pool pool;
    // False draws every tick and label glyph as its own node (kept to compare the two pictures);
    // true draws the frame's ticks and labels as a few merged meshes made at the end of `update`.
    bool mergeDraws = true;
    std::vector<std::shared_ptr<brisel::Node>> mergedNodes;

  private:
    // Bakes what the containers hold into mergedNodes and hides the containers (their nodes stay
    // for the next frame to reuse); shows them again and drops the merged nodes when off.
    void merge(const std::vector<std::shared_ptr<brisel::Node>>& containers);
};

}  // namespace marqo
