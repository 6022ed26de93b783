#pragma once
// What every holder of 2D measure views (the 2D and 2.5D track views, the overview's track
// strips) shares for playback: the document's current-position clock, the measure views in
// order and the position up to which notes have been fired.
//
// Thread safety: rendering thread only.

#include <cstdint>
#include <memory>
#include <vector>

namespace brisel {
class Animator;
}

namespace marqo {

class MeasureView2d;
class PlaybackPosController;

struct TrackViewPlayback {
    std::shared_ptr<PlaybackPosController> currentPos;
    std::vector<std::shared_ptr<MeasureView2d>> measureViews;
    int64_t lastPlayedMs = 0;
};

// Once per frame: while the clock plays, fires in every measure view the notes due between
// lastPlayedMs (exclusive) and the clock's position (inclusive), then moves lastPlayedMs there.
// A stopped clock changes nothing, so the first frame after a start fires everything since.
void updateTrackViewPlayback(TrackViewPlayback& trackView, const std::shared_ptr<brisel::Animator>& animator);

}  // namespace marqo
