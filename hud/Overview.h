#pragma once
// The overview: the whole song as a horizontal timeline. At the top the backing track's waveform
// (one row per channel), under it the time ruler, under that one 200-pixel strip of tablature
// per track, and three vertical markers: the playback position and the start and stop markers.
// View x runs from -W/2 to W/2 with 0 at the centre, which shows song time scrollTimeMs; while
// playing, the position stays a quarter of the width from the left edge. Ctrl with the wheel
// zooms about the pointer; the scrollbars scroll the timeline and the strips. A left click on the
// timeline sets the start marker, a right click the stop marker (turning repeat on); both stop
// playback. Handles drag the backing track's offset (an undoable edit; one drag is one undo
// step) and the waveform band's height (a display setting), and the strips' own handles edit
// the tab begin and the measures' end locks.
//
// Made with its constructor, then `connectListeners` at once (the view must be owned by a
// shared pointer by then): it registers the view with its controllers and posts the scene task.
// Until that task has run on the rendering thread, frames draw only the background and input
// does nothing; a scene task that fails (a missing material) leaves it so, with one error line.
//
// Thread safety: construction and `connectListeners` on the UI thread; the scene task,
// `relayoutTo`'s body, `update`, `draw`, input, drag edits and the "Stop" they run on the
// rendering thread (tasks posted there hold the view weakly). The strip layouts fan out to the
// worker pool at priority 0, one task per strip touching only that strip, while the rendering
// thread waits. Controller notifications arrive on any thread and only invalidate.

#include <cstdint>
#include <memory>
#include <vector>

#include "audio/DocChangeController.h"
#include "audio/PlaybackPosController.h"
#include "audio/TimeZoomController.h"
#include "audio/UIController.h"
#include "document/edit/UndoRedo.h"
#include "engine/core/RenderingState.h"
#include "engine/scene/Node.h"
#include "engine/scene/RenderingBatcher.h"
#include "engine/scene/TexturePass.h"
#include "engine/ui/Control.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/UiHud.h"
#include "hud/Draggables.h"
#include "hud/OverviewRuler.h"
#include "hud/OverviewTrackView.h"
#include "hud/PcmDisplay.h"
#include "hud/PcmDisplayStrip.h"
#include "hud/PcmTextureCache.h"
#include "views/DocumentViewGL.h"

namespace marqo {

class Overview : public DocumentViewGL, public UIControllerListener {
  public:
    // The ruler's height, between the waveform band and the strips.
    static constexpr int kRulerHeight = 24;
    // Used for "overview/timelineScroll/resolution" when it is not a positive number.
    static constexpr int kFallbackScrollResolution = 100;

    Overview(std::shared_ptr<AppContext> appContext, const std::shared_ptr<Document>& document,
             const std::shared_ptr<UndoRedo>& undoRedo, const std::shared_ptr<PlaybackPosController>& current,
             const std::shared_ptr<PlaybackPosController>& start,
             const std::shared_ptr<PlaybackPosController>& stop,
             const std::shared_ptr<DocChangeController>& docChange);
    ~Overview() override;

    // Registers the view with its zoom and controllers and posts the scene task; std::bad_weak_ptr
    // when the view is not owned by a shared pointer.
    void connectListeners();
    void onControllerChange(const std::shared_ptr<UIController>& controller) override;

    // Posted to the rendering queue; runs there on the view if it still exists.
    void relayoutTo(const Rect& newRect) override;
    void onMouseLeftDown(int x, int y, const MouseModifiers& modifiers) override;
    void onMouseLeftUp(int x, int y, const MouseModifiers& modifiers) override;
    void onMouseRightDown(int x, int y, const MouseModifiers& modifiers) override;
    void onMouseRightUp(int x, int y, const MouseModifiers& modifiers) override;
    void onMouseWheel(short delta, const MouseModifiers& modifiers, int x, int y) override;
    void onMouseMove(int x, int y, const MouseModifiers& modifiers) override;
    void update() override;
    void draw() override;

    // The waveform band's height: min(height x 3 / 4, pcmTrackHeight) with a backing track, else 0.
    int pcmHeight() const;
    // Whether the scene task has run.
    bool sceneReady() const { return sceneBuilt; }
    // The song time under view x (x = 0 is the centre).
    int64_t timeAtX(int x) const;

    std::shared_ptr<TimeZoomController> timeZoom;
    std::shared_ptr<UndoRedo> undoRedo;
    std::shared_ptr<Draggable> offsetHandle;
    std::shared_ptr<Draggable> heightHandle;
    std::shared_ptr<PlaybackPosController> currentPosition;
    std::shared_ptr<PlaybackPosController> startMarker;
    std::shared_ptr<PlaybackPosController> stopMarker;
    std::shared_ptr<DocChangeController> docChange;
    std::vector<std::shared_ptr<OverviewTrackView>> strips;
    Draggables draggables;
    OverviewRuler ruler;
    std::shared_ptr<brisel::RenderingBatcher> batcher;
    std::shared_ptr<brisel::RenderingState> renderingState;
    // Draws the strips' chunks of measures into pictures; its GL objects go on the rendering thread.
    std::shared_ptr<brisel::TexturePass> measurePictures = std::make_shared<brisel::TexturePass>();
    std::shared_ptr<brisel::Node> root;
    std::shared_ptr<brisel::Node> waveformNode, rulerNode, stripsNode;
    std::shared_ptr<brisel::Node> currentMarker, startMarkerNode, stopMarkerNode;
    PcmDisplay pcmDisplay;
    PcmTextureCache textureCache;
    PcmDisplayStrip waveformBand;
    // What the waveforms were last made for. An invalidation that leaves all of it as it was (an
    // edit of the tablature: every end-lock drag step is one) keeps the strips' waveforms, the
    // peaks and the texture cache; anything else makes them again.
    struct WaveformSource {
        bool hadTrack = false;
        std::weak_ptr<PcmTrack> track;
        int32_t offsetFrames = 0;
        double pixelsPerSecond = 0;
    };
    WaveformSource waveformSource;
    int64_t scrollTimeMs = 0;
    float verticalScroll = 0;
    double horizontalScrollPos = 0;
    int pcmTrackHeight = 0;
    std::shared_ptr<Draggable> draggedHandle;
    std::shared_ptr<Draggable> rightPressedHandle;
    std::shared_ptr<briselui::ui_hud> hud;
    std::shared_ptr<briselui::vertical_scrollbar> verticalScrollbar;
    std::shared_ptr<briselui::horisontal_scrollbar> horizontalScrollbar;
    std::shared_ptr<briselui::distance> headerSpacer;
    std::shared_ptr<briselui::layout_nswe> layout;
    std::shared_ptr<briselui::scrollbar_observer> verticalScrollObserver, horizontalScrollObserver;
    // "overview/timelineScroll/resolution" and "overview/pcmDisplay/segmentSize" as read (and, when
    // not positive, replaced) at construction.
    int scrollResolution = kFallbackScrollResolution;
    int segmentSize = PcmDisplayStrip::kFallbackSegmentSize;

  private:
    // True when the waveforms were made for `pcm` as it stands now, at the current zoom.
    bool waveformsShow(const std::shared_ptr<PcmTrack>& pcm) const;
    WaveformSource waveformSourceNow(const std::shared_ptr<PcmTrack>& pcm) const;
    void buildScene();
    void relayoutNow(const Rect& newRect);
    void setScrollTime(int64_t ms);
    void relayoutContent();
    void updateScrollbars();
    void recalculateViews(float v);
    void updatePcmTrackHeightDraggable(int width);
    void updatePcmTrackOffsetDraggable();
    void onVerticalScroll(double v);
    void onHorizontalScroll(double v);
    void placeMarker(const std::shared_ptr<brisel::Node>& marker, int64_t ms, float depth);
    // The pointer in view coordinates.
    int viewX(int x) const { return x + static_cast<int>(rect.left); }
    int viewY(int y) const { return y + static_cast<int>(rect.top); }

    bool sceneBuilt = false;
    // Set while setScrollTime writes the horizontal scrollbar's position.
    bool writingScrollbar = false;
};

}  // namespace marqo
