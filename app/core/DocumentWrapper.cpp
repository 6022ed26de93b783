/*
 * Bundles a document with its own undo history, markers and controllers, and answers where
 * playback ends and whether run-up applies.
 */
#include "app/core/DocumentWrapper.h"

#include "audio/DocChangeController.h"
#include "audio/PlaybackPosController.h"
#include "audio/SelectedTrackController.h"
#include "document/edit/UndoRedo.h"
#include "document/model/Document.h"
#include "foundation/config/Config.h"

namespace marqo {

DocumentWrapper::DocumentWrapper(std::shared_ptr<Document> doc)
    : document(std::move(doc)),
      undoRedo(UndoRedo::create()),
      playbackPos(PlaybackPosController::create(true)),
      startMarker(PlaybackPosController::create(true)),
      stopMarker(PlaybackPosController::create(false)),
      selectedTrack(SelectedTrackController::create()),
      docChange(DocChangeController::create()) {}

bool DocumentWrapper::isRepeatEnabled() const {
    return stopMarker->enabled;
}

// An enabled stop marker counts only when it lies after the start marker: start 5000 and stop 8000
// give 8000, while stop 5000 gives the document's duration.
int64_t DocumentWrapper::getPlaybackEndMs() const {
    if (isRepeatEnabled()) {
        const int64_t stop = stopMarker->position();
        if (stop > startMarker->position()) return stop;
    }
    return document->getDurationMs();
}

bool DocumentWrapper::isRunUpEnabled(Config& config) {
    // Copied once, so the value tested is the value returned. While it is known, the configuration
    // is not read.
    const int8_t cached = runUpEnabled;
    if (cached != kUnknown) return cached != 0;
    const bool global = config.getBool("playback/RunUpEnabled", false);
    // The document's own setting wins; the global one is just its default.
    const bool enabled = config.getDocumentBool(document->getUuid(), "RunUpEnabled", global);
    runUpEnabled = enabled ? 1 : 0;
    return enabled;
}

void DocumentWrapper::setRunUpEnabled(Config& config, bool enabled) {
    runUpEnabled = enabled ? 1 : 0;
    config.setDocumentBool(document->getUuid(), "RunUpEnabled", enabled);
}

}  // namespace marqo
