#pragma once
// The strip that shows the whole selected track at a glance: a 1024 x 16 picture in which every
// note is a cell on its string's row band, coloured by its fret ("hud/fretColor/<i>"), stretched
// over the widget; over it the current-position marker, the start and stop marker bars with
// translucent covers outside the start-to-stop range, and a frame. Two invisible handles drag
// the start and stop markers (dragging the stop switches repeat on; releasing with the start at
// or past the stop switches it off), and a click runs "Move to <ms> ms" at once.
//
// Thread safety: rendering thread (constructed where the HUD is built). The marker controllers
// are shared with playback: their positions go through `PlaybackPosController::update` and their
// enabled flags are atomics. The picture walk holds each measure's lock, so nothing it calls may
// take that lock again. The click's command runs under the executor's recursive mutex.

#include <cstdint>
#include <memory>
#include <vector>

#include "hud/Draggable.h"
#include "hud/HudWidget.h"

namespace brisel {
class Texture;
}

namespace marqo {

class Config;
class GenericBitmap;
class Track;

class HudTrackPreview : public HudWidget {
  public:
    // Picture background: red 0x44, green 0x44, blue 0x66, opaque (red in the low byte).
    static constexpr uint32_t kBackgroundColour = 0xFF664444u;

    HudTrackPreview(std::shared_ptr<AppContext> appContext, const nimbjson::json& item);

    void update(const HudContext& context) override;
    // Runs "Move to <ms> ms" for the clicked point (0 ms for an empty song or a strip of no width).
    void onMouseDown(int x, int y) override;

    // "hud/fretColor/0", "/1", ... up to the first missing index, each made opaque. A present
    // value that is not a colour text raises.
    static std::vector<uint32_t> readFretColours(Config& config);
    // The note picture of a track: one cell per note over its event's columns, on its string's
    // row band (string 0 in rows from 0). No cells for a song length of 0 or less, no colours or
    // no strings.
    static std::shared_ptr<GenericBitmap> paintPicture(Track& track, int64_t durationMs,
                                                       const std::vector<uint32_t>& colours, int32_t width,
                                                       int32_t height);

    std::weak_ptr<Track> shownTrack;
    std::weak_ptr<brisel::Node> backgroundNode;
    std::shared_ptr<brisel::Texture> texture;
    // The picture last uploaded into `texture` (kept for inspection).
    std::shared_ptr<GenericBitmap> picture;
    int64_t durationMs = 0;
    int32_t textureWidth = 1024;
    int32_t textureHeight = 16;
    float builtWidth = 0;
    float builtHeight = 0;
    std::weak_ptr<brisel::Node> currentMarkerNode;
    std::weak_ptr<brisel::Node> startMarkerNode;
    std::weak_ptr<brisel::Node> stopMarkerNode;
    std::weak_ptr<brisel::Node> startCoverNode;
    std::weak_ptr<brisel::Node> stopCoverNode;
    std::shared_ptr<PlaybackPosController> startMarker;
    std::shared_ptr<PlaybackPosController> stopMarker;
    std::shared_ptr<Draggable> startHandle;
    std::shared_ptr<Draggable> stopHandle;

  private:
    void build(const std::shared_ptr<brisel::Node>& root, float w, float h);
    void buildTexture();
    void buildMarkers();
    void buildDraggables(Draggables& draggables);
    void dragMarker(const std::shared_ptr<PlaybackPosController>& marker, int toX);
    void checkRepeat();
    std::shared_ptr<Draggable> makeHandle(bool stop);
};

}  // namespace marqo
