#pragma once
// The scrolling tablature screens drawn as a strip of 2D measures: the selected track slides from
// right to left past a fixed current-position line while the song plays, flat on the screen
// (Marqo2dView) or laid back in perspective (Marqo25dView). The two are one implementation;
// StripViewKind holds what differs. The track is drawn by a track view (StripTrackView), replaced
// on every track change; Ctrl with the wheel zooms about the pointer.
//
// Thread safety: constructed on the thread that opens the document. The scene steps of
// construction (`create` posts them once the view is shared) and every `relayoutTo` run on the
// rendering thread through its queue, holding the view weakly, so a view dropped before the queue
// runs is left alone. Frames, input, `onTrackChange` (the base routes track choices through the
// same queue) and the track view belong to the rendering thread.

#include <cstdint>
#include <memory>
#include <utility>

#include "views/MarqoView.h"
#include "views/StripTrackView.h"
#include "views/StripViewKind.h"

namespace marqo {

class StripView : public MarqoView {
  public:
    // Reads the zoom (repairing unusable bounds) and the drag factor of the kind's section.
    StripView(const StripViewKind& kind, std::shared_ptr<AppContext> context,
              std::shared_ptr<Document> document, std::shared_ptr<PlaybackPosController> current,
              std::shared_ptr<PlaybackPosController> start, std::shared_ptr<PlaybackPosController> stop,
              std::shared_ptr<SelectedTrackController> selectedTrack,
              std::shared_ptr<DocChangeController> docChange);

    // Posted to the rendering queue; runs there on the view if it still exists.
    void relayoutTo(const Rect& newRect) override;
    void onMouseWheel(short delta, const MouseModifiers& modifiers, int x, int y) override;
    void update() override;
    void draw() override;
    // A new track view for the selected track (an empty one for an index outside the tracks),
    // then the base's step.
    void onTrackChange() override;

    // The rectangle handed to the track view, and the one its measures are visible in.
    Rect trackRect() const;
    Rect visibleRect() const;
    // The projection (times the view matrix) and the view matrix of the scene pass.
    brisel::Matrix4f projectionView() const;
    brisel::Matrix4f viewMatrix() const;
    // The content root's matrix: identity, or the 2.5D view's mirror of z.
    brisel::Matrix4f contentMatrix() const;
    // The track x where the view's left edge crosses the strip's row y (track coordinates).
    float leftEdgeAt(float y) const;
    // The width the track name has between the view's left edge and the tuning when the song starts.
    float trackNameRoom() const;

    const StripViewKind& kind;
    std::shared_ptr<brisel::Node> marker;
    std::shared_ptr<brisel::Node> contentRoot;
    int64_t scrollTimeMs = 0;
    std::shared_ptr<StripTrackView> trackView;

  protected:
    // What both screens' `create` does: makes the view of the kind, shared, posts its scene steps
    // (scene roots and first track view) to the rendering queue holding it weakly, then connects
    // its listeners.
    template <typename View, typename... Args>
    static std::shared_ptr<View> createShared(const StripViewKind& kind, Args&&... args) {
        auto view = std::make_shared<View>(kind, std::forward<Args>(args)...);
        finishCreate(view);
        return view;
    }
    static void finishCreate(const std::shared_ptr<StripView>& view);

  private:
    // The constructor's scene step: content root, marker, first track view.
    void buildScene();
    void relayoutNow(const Rect& newRect);
    // Viewport, track view rectangle, content root back at the origin.
    void applyLayout();
    void computeScrollTime(int64_t positionMs);
    bool warmedUp = false;
};

// The flat 2D screen.
class Marqo2dView : public StripView {
  public:
    static std::shared_ptr<Marqo2dView> create(std::shared_ptr<AppContext> context,
                                               std::shared_ptr<Document> document,
                                               std::shared_ptr<PlaybackPosController> current,
                                               std::shared_ptr<PlaybackPosController> start,
                                               std::shared_ptr<PlaybackPosController> stop,
                                               std::shared_ptr<SelectedTrackController> selectedTrack,
                                               std::shared_ptr<DocChangeController> docChange);
    using StripView::StripView;
};

// The 2.5D screen: the strip laid back under a perspective camera.
class Marqo25dView : public StripView {
  public:
    static std::shared_ptr<Marqo25dView> create(std::shared_ptr<AppContext> context,
                                                std::shared_ptr<Document> document,
                                                std::shared_ptr<PlaybackPosController> current,
                                                std::shared_ptr<PlaybackPosController> start,
                                                std::shared_ptr<PlaybackPosController> stop,
                                                std::shared_ptr<SelectedTrackController> selectedTrack,
                                                std::shared_ptr<DocChangeController> docChange);
    using StripView::StripView;
};

}  // namespace marqo
