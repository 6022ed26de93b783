#pragma once
// The common base of the three scrolling tablature screens (2D, 2.5D, 3D): a scene root and a
// HUD root drawn with one batcher and one rendering state, the document's controllers, the HUD
// fed with input, size, position and the selected track, and the left drag that moves the
// playback position. A changed document or zoom invalidates the view; a changed track choice
// is handed to the HUD and remembered per document.
//
// Thread safety: built on the thread that opens the document; frames, input and later
// relayouts on the rendering thread. Controller notifications come from any thread and only post
// to the rendering thread: the invalidation, and the track change (held weakly, so a track
// chosen while a frame runs shows on a later frame and a dropped view is left alone).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "audio/DocChangeController.h"
#include "audio/PlaybackPosController.h"
#include "audio/SelectedTrackController.h"
#include "audio/TimeZoomController.h"
#include "audio/UIController.h"
#include "engine/core/RenderingState.h"
#include "engine/scene/Node.h"
#include "engine/scene/RenderingBatcher.h"
#include "hud/Hud.h"
#include "views/DocumentViewGL.h"

namespace marqo {

class Track;

class MarqoView : public DocumentViewGL, public UIControllerListener {
  public:
    // HUD configuration errors leave the constructor.
    MarqoView(std::shared_ptr<AppContext> appContext, std::shared_ptr<Document> document,
              std::shared_ptr<SelectedTrackController> selectedTrack,
              std::shared_ptr<DocChangeController> docChange,
              std::shared_ptr<PlaybackPosController> startMarker,
              std::shared_ptr<PlaybackPosController> stopMarker,
              std::shared_ptr<PlaybackPosController> currentPos, double dragMsFactor,
              std::shared_ptr<TimeZoomController> timeZoom, const std::string& name, int32_t viewType);

    // Registers the view with the selected-track and document-change controllers.
    virtual void connectListeners(const std::shared_ptr<MarqoView>& self);
    // Rendering thread: the selected track to the HUD and, as "selected-track", to the
    // document's configuration; an index outside the tracks changes nothing.
    virtual void onTrackChange();
    void onControllerChange(const std::shared_ptr<UIController>& controller) override;
    // The document's track at the controller's index; empty for an index outside the tracks.
    std::shared_ptr<Track> getSelectedTrack() const;

    void relayoutTo(const Rect& rect) override;
    void onMouseLeftDown(int x, int y, const MouseModifiers& modifiers) override;
    void onMouseLeftUp(int x, int y, const MouseModifiers& modifiers) override;
    void onMouseMove(int x, int y, const MouseModifiers& modifiers) override;

    // The subclasses call it at the end of `update` with the current position.
    void updateHud(int64_t positionMs);
    // The HUD pass over the scene, at the end of `draw`: pixel coordinates, sort mode 4, only the
    // depth cleared. The state is left so.
    void drawHud();

    std::shared_ptr<brisel::Node> sceneRoot;
    std::shared_ptr<brisel::Node> hudRoot;
    std::shared_ptr<brisel::RenderingBatcher> batcher;
    std::shared_ptr<brisel::RenderingState> renderingState;
    std::shared_ptr<SelectedTrackController> selectedTrack;
    std::shared_ptr<DocChangeController> docChange;
    std::shared_ptr<PlaybackPosController> startMarker;
    std::shared_ptr<PlaybackPosController> stopMarker;
    std::shared_ptr<PlaybackPosController> currentPos;
    std::shared_ptr<TimeZoomController> timeZoom;
    Hud hud;
    std::optional<int32_t> dragStartX;
    double dragMsFactor;

  protected:
    // The listener step the tablature views' factories end with, once the view is shared:
    // `connectListeners`, the view's own zoom controller, and the HUD's widget root made on the
    // rendering thread (held weakly). std::bad_weak_ptr for a view that is not shared.
    void connectShared();
};

}  // namespace marqo
