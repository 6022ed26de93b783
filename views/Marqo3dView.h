#pragma once
// The 3D screen the song is played along on: a guitar fretboard seen from the player's side and a
// little from above, towards which the selected track's chords travel along the time axis (y);
// measure and beat lines cross the neck, notes light the board as they sound, and the camera
// glides along the neck to where the music is, or stays on a fret fixed by "CamPos". Ctrl with
// the wheel zooms (world units per second). The HUD is drawn over it.
//
// Thread safety: `create` and the constructor run on the thread that opens the document and do no
// scene work. The track-change task (posted by `create` once the view is shared, and on every
// track choice through the base), the relayout task (posted by `relayoutTo`) and the camera task
// (posted by `fixCameraOnFret`, callable from any thread) run on the rendering thread's queue,
// holding the view weakly: a view dropped before the queue runs is left alone. Frames and input
// belong to the rendering thread, and so do the measure views, the fretboard and the camera.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Matrix4f.h"
#include "views/CameraFollower.h"
#include "views/FretBoard.h"
#include "views/MarqoView.h"
#include "views/MeasureView3d.h"

namespace marqo {

class Marqo3dView : public MarqoView {
  public:
    // Makes the view shared, posts its first track-change task to the rendering queue and connects
    // its listeners. Configuration and material errors leave it.
    static std::shared_ptr<Marqo3dView> create(std::shared_ptr<AppContext> context,
                                               std::shared_ptr<Document> document,
                                               std::shared_ptr<PlaybackPosController> currentPos,
                                               std::shared_ptr<PlaybackPosController> startMarker,
                                               std::shared_ptr<PlaybackPosController> stopMarker,
                                               std::shared_ptr<SelectedTrackController> selectedTrack,
                                               std::shared_ptr<DocChangeController> docChange);

    // Use `create`; the constructor leaves every scene step to the rendering queue.
    Marqo3dView(std::shared_ptr<AppContext> context, std::shared_ptr<Document> document,
                std::shared_ptr<PlaybackPosController> currentPos,
                std::shared_ptr<PlaybackPosController> startMarker,
                std::shared_ptr<PlaybackPosController> stopMarker,
                std::shared_ptr<SelectedTrackController> selectedTrack,
                std::shared_ptr<DocChangeController> docChange);

    // Posts the relayout task: the base's layout, the fixed camera's fret ranges, new measure views.
    void relayoutTo(const Rect& newRect) override;
    // Ctrl with the wheel: 10 percent more (up) or less (down) world units per second.
    void onMouseWheel(short delta, const MouseModifiers& modifiers, int x, int y) override;
    void update() override;
    void draw() override;
    // Rendering thread: a new measures node, measure views and fretboard for the selected track
    // (a track index outside the list counts as a track without measures or strings), then the
    // base's step.
    void onTrackChange() override;

    // 0: the camera follows the notes again. Any other fret fixes the camera on that fret,
    // clamped to 1 .. the board's fret count, and marks what it shows. Callable from any thread:
    // the change is a task on the rendering queue and shows from the frame after it runs.
    void fixCameraOnFret(int fret);

    // Rendering thread: new measure views for the selected track, laid out.
    void rebuildMeasureViews();
    // Rendering thread: the measure views' distances and times from the tab begin offset and the
    // headers' lengths at the current zoom; a count that differs from the track's measures
    // rebuilds them instead.
    void layoutMeasureViews();

    // The camera of the scene pass for the current cameraX and cameraZ.
    brisel::Matrix4f viewMatrix() const;
    brisel::Matrix4f projectionMatrix() const;

    std::shared_ptr<brisel::Node> measuresNode;
    std::vector<std::shared_ptr<MeasureView3d>> measureViews;
    FretBoard fretBoard;
    CameraFollower follower;
    float cameraX = 7;
    float cameraZ = 0;
    bool followCamera = true;

  private:
    void relayoutNow(const Rect& newRect);
    void fixCameraNow(int fret);
    bool warmedUp = false;
};

}  // namespace marqo
