#include "app/commands/CmdMove.h"

#include <memory>

#include "app/commands/PlaybackCommands.h"
#include "app/core/Application.h"
#include "audio/AudioMixer.h"
#include "audio/PlaybackPosController.h"
#include "audio/PlaybackSpeedController.h"
#include "document/model/Document.h"

namespace marqo {

namespace {

// A word read as std::stoi reads it (a sign and digits at its start, the rest ignored); false
// when it does not begin with a number or the number does not fit an int.
bool readStoi(const std::string& word, int& value) {
    try {
        value = std::stoi(word);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// The place in milliseconds that measure `index` gives: 0 before the first measure, the song's
// end past the last, else the measure's end for the stop marker and its begin otherwise.
int64_t measurePlace(Document& document, int64_t index, int target) {
    if (index < 0) return 0;
    if (index >= static_cast<int64_t>(document.measureHeaders.size())) return document.getDurationMs();
    MeasureHeader& header = *document.measureHeaders[static_cast<size_t>(index)];
    return target == CmdMove::kStop ? header.getEndMs() : header.getBeginMs();
}

}  // namespace

const std::string CmdMove::NAME = "Move";

MARQO_COMMAND_TEXTS(
    CmdMove, " [current/start/stop] [by/to] [number/playback] [ms/measure] - Moves the playback position.")
void CmdMove::execute(Application* app, const std::vector<std::string>& words) const {
    bool relative = false;
    bool inMeasures = true;
    int target = kCurrent;
    bool fromPlayback = false;
    int amount = 0;
    // Keywords compare case-sensitively; the last word of each kind wins.
    for (const std::string& word : words) {
        if (word == "to") {
            relative = false;
        } else if (word == "by") {
            relative = true;
        } else if (word == "measure") {
            inMeasures = true;
        } else if (word == "ms") {
            inMeasures = false;
        } else if (word == "current") {
            target = kCurrent;
        } else if (word == "start" || word == "begin") {
            target = kStart;
        } else if (word == "stop" || word == "end") {
            target = kStop;
        } else if (word == "playback") {
            fromPlayback = true;
        } else if (readStoi(word, amount)) {
            fromPlayback = false;
        }
    }
    apply(app, relative, inMeasures, target, fromPlayback, amount);
}

void CmdMove::apply(Application* app, bool relative, bool inMeasures, int target, bool fromPlayback,
                    int amount) {
    const std::shared_ptr<DocumentWrapper> wrapper = currentDocumentOrNull(app);
    if (!wrapper) return;
    Document& document = *wrapper->document;
    const std::shared_ptr<PlaybackPosController>& controller = target == kStart  ? wrapper->startMarker
                                                               : target == kStop ? wrapper->stopMarker
                                                                                 : wrapper->playbackPos;
    const int64_t position = controller->position();

    int64_t place;
    if (!inMeasures) {
        if (relative) {
            place = position + amount;
        } else {
            place = fromPlayback ? wrapper->playbackPos->position() : amount;
        }
    } else {
        int64_t index;
        if (relative) {
            const int64_t at = document.getMeasureHeaderIndexAt(position);
            int64_t by = amount;
            // A position before the first measure lies ahead of measure 0: by 1 lands on it.
            if (by > 0 && at == 0 && !document.measureHeaders.empty() &&
                position < document.measureHeaders[0]->getBeginMs())
                --by;
            index = at + by;
        } else {
            index =
                fromPlayback ? document.getMeasureHeaderIndexAt(wrapper->playbackPos->position()) : amount;
        }
        place = measurePlace(document, index, target);
    }

    AudioMixer& mixer = *app->mixer;
    // From here on the mixer holds a player and the document's clock: start and pause at once.
    if (mixer.state == AudioMixer::Stopped || mixer.state == AudioMixer::Finished) {
        CmdPlayPause::run(app);
        CmdPlayPause::run(app);
    }
    const int32_t state = mixer.state;
    if (target == kCurrent && (state == AudioMixer::Playing || state == AudioMixer::Paused)) {
        mixer.setPosition(place);
        return;
    }
    controller->update(place, app->speedController->speedPercent, controller->playing);
    if (!controller->enabled) controller->enabled = true;
}

}  // namespace marqo
