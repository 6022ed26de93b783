#pragma once
// One open document with everything that comes with it: its undo history, the playback clock
// and the two playback markers, the selected track, the change notifier and the four views that
// show it (0 the 3D view, 1 the 2.5D view, 2 the 2D view, 3 the overview).
//
// Thread safety: the members are set by the constructor and not reassigned, except `views`
// (set once on the UI thread right after the wrapper was added, before others read them) and
// the run-up cache, an atomic that any thread may fill (every filler computes the same value)
// and only setRunUpEnabled changes. The controllers carry their own atomics and locks.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace marqo {

class Config;
class DocChangeController;
class Document;
class PlaybackPosController;
class SelectedTrackController;
class UndoRedo;
class ViewGL;

class DocumentWrapper {
  public:
    static constexpr int kMarqo3dView = 0;
    static constexpr int kMarqo25dView = 1;
    static constexpr int kMarqo2dView = 2;
    static constexpr int kOverview = 3;

    explicit DocumentWrapper(std::shared_ptr<Document> document);

    DocumentWrapper(const DocumentWrapper&) = delete;
    DocumentWrapper& operator=(const DocumentWrapper&) = delete;

    // The repeat mode: the stop marker's enabled flag.
    bool isRepeatEnabled() const;
    // Where playback stops: the stop marker with repeat on and the stop marker after the start
    // marker, otherwise the document's end.
    int64_t getPlaybackEndMs() const;
    // The document's run-up flag: its "RunUpEnabled", else the global "playback/RunUpEnabled",
    // else false; read from the configuration once, then cached for the wrapper's life.
    bool isRunUpEnabled(Config& config);
    // Caches the flag and stores it as the document's "RunUpEnabled" (which schedules a save).
    void setRunUpEnabled(Config& config, bool enabled);

    const std::shared_ptr<Document> document;
    const std::shared_ptr<UndoRedo> undoRedo;
    const std::shared_ptr<PlaybackPosController> playbackPos;
    const std::shared_ptr<PlaybackPosController> startMarker;
    const std::shared_ptr<PlaybackPosController> stopMarker;
    const std::shared_ptr<SelectedTrackController> selectedTrack;
    const std::shared_ptr<DocChangeController> docChange;
    std::array<std::shared_ptr<ViewGL>, 4> views;

  private:
    static constexpr int8_t kUnknown = -1;
    // kUnknown until first read, then 0 or 1.
    std::atomic<int8_t> runUpEnabled{kUnknown};
};

}  // namespace marqo
