#pragma once
// The snapshot of the program's state that the HUD builds once per frame and hands to every
// widget's `update`: where to build nodes, the playback position and markers, the handle set, the
// selected track and lyrics, the speed and the flags the widgets' visibility conditions test.
// `Hud::update` sets every optional; reading an unset one is a programming error.
//
// Thread safety: a value made and read on the rendering thread within one frame.

#include <cstdint>
#include <memory>
#include <optional>

namespace brisel {
class Animator;
class Node;
}  // namespace brisel

namespace marqo {

class Draggables;
class Lyrics;
class PlaybackPosController;
class Track;

struct HudContext {
    std::shared_ptr<brisel::Node> root;
    std::shared_ptr<brisel::Animator> animator;
    int64_t positionMs = 0;
    std::shared_ptr<PlaybackPosController> startMarker;
    std::shared_ptr<PlaybackPosController> stopMarker;
    Draggables* draggables = nullptr;
    std::shared_ptr<Track> track;
    std::shared_ptr<Lyrics> lyrics;
    int32_t speedPercent = 100;
    std::optional<bool> fullScreen;
    std::optional<bool> playing;
    std::optional<bool> userActive;
    // The current screen's view type, 0 without one.
    std::optional<int32_t> view;
    std::optional<bool> runUpModeEnabled;
    std::optional<bool> repeatModeEnabled;
};

}  // namespace marqo
