/*
 * Turns playback command lines into calls on the application's mixer and changes to the open
 * document's markers. Commands that need a document do nothing without one, while stopping and the
 * speed need only the application. Restarting is a stop line followed by a play line. The markers
 * carry settings between commands: rewinding and the repeat switch change them, and the next start
 * reads them.
 */
#include "app/commands/PlaybackCommands.h"

#include <limits>
#include <optional>

#include "app/commands/CommandNumber.h"
#include "app/context/NoDocumentException.h"
#include "app/core/Application.h"
#include "audio/AudioMixer.h"
#include "audio/PcmPlayer.h"
#include "audio/PlaybackPosController.h"
#include "audio/PlaybackSpeedController.h"
#include "document/model/Document.h"
#include "foundation/base/Log.h"

namespace marqo {

const std::string CmdPlayPause::NAME = "PlayPause";
const std::string CmdRestart::NAME = "Restart";
const std::string CmdStop::NAME = "Stop";
const std::string CmdRewindToBegin::NAME = "RewindToBegin";
const std::string CmdRepeatModeToggle::NAME = "RepeatModeToggle";
const std::string CmdRunUpToggle::NAME = "RunUpToggle";
const std::string CmdSpeed::NAME = "Speed";

MARQO_COMMAND_TEXTS(CmdPlayPause, "- Play / Pause toggle.", "Play", "Pause")
void CmdPlayPause::execute(Application* app, const std::vector<std::string>&) const {
    const std::shared_ptr<DocumentWrapper> wrapper = currentDocumentOrNull(app);
    if (!wrapper) return;
    AudioMixer& mixer = *app->mixer;
    // The state is read once and picks the whole action: a stopped or finished mixer is set up
    // anew, a playing one pauses, a paused one resumes. Any other state is left alone.
    switch (mixer.state.load()) {
        case AudioMixer::Stopped:
        case AudioMixer::Finished:
            // Anew from the start marker, earlier by the run-up (a start before 0 plays silence
            // first).
            mixer.addPlayer(PcmPlayer::create(app->context, wrapper->document->getPcmTrack()));
            mixer.setPositionController(wrapper->playbackPos);
            mixer.setEndPosition(wrapper->getPlaybackEndMs());
            // With the start marker at 500 ms and a run-up of 2000 ms, playback starts at -1500
            // ms. Resuming after a pause does not go back by the run-up again.
            mixer.play(wrapper->startMarker->position() - app->getRunUpTimeMs());
            break;
        case AudioMixer::Playing:
            mixer.pause();
            break;
        case AudioMixer::Paused:
            // Markers or the repeat mode may have changed during the pause.
            mixer.setEndPosition(wrapper->getPlaybackEndMs());
            mixer.resume();
            break;
        default:
            break;
    }
}

CommandState CmdPlayPause::state(Application* app, const std::vector<std::string>& words) const {
    CommandState state = DocumentCommand::state(app, words);
    // Paused, stopped and finished all give 0; without an application the mixer is not touched.
    state.value = app && app->mixer->state == AudioMixer::Playing ? 1 : 0;
    return state;
}

void CmdPlayPause::run(Application* app) {
    runCommandLine(app, NAME);
}

MARQO_COMMAND_TEXTS(CmdRestart, "- Restarts playback.")
void CmdRestart::execute(Application* app, const std::vector<std::string>&) const {
    if (!app) return;
    // Stopping has to come first: a play line on a playing mixer would pause it, and on a paused
    // one would resume where it was instead of going back to the start marker.
    CmdStop::run(app);
    CmdPlayPause::run(app);
}

MARQO_COMMAND_TEXTS(CmdStop, "- Stops playback.")
void CmdStop::execute(Application* app, const std::vector<std::string>&) const {
    if (!app) return;
    // Stopping comes before the document lookup, which throws when none is open, so playback ends
    // either way.
    app->mixer->stopLocked();
    try {
        app->mixer->setPosition(app->getDocument()->startMarker->position());
    } catch (const NoDocumentException&) {
        // Without a document stopping is all there is to do.
    }
}

void CmdStop::run(Application* app) {
    runCommandLine(app, NAME);
}

MARQO_COMMAND_TEXTS(CmdRewindToBegin,
                    "- Set Playback start position to the beginning and restarts playback if playing.")
void CmdRewindToBegin::execute(Application* app, const std::vector<std::string>&) const {
    const std::shared_ptr<DocumentWrapper> wrapper = currentDocumentOrNull(app);
    if (!wrapper) return;
    AudioMixer& mixer = *app->mixer;
    // One reading serves both tests below, so they agree even if the mixer changes state in
    // between.
    const int32_t state = mixer.state;
    wrapper->startMarker->update(0, 100, false);
    wrapper->playbackPos->update(0, app->speedController->speedPercent, state == AudioMixer::Playing);
    // An idle mixer needs no move, since the next play starts from the marker just set to 0. A
    // playing or paused one jumps to 0 itself, without the run-up.
    if (state == AudioMixer::Playing || state == AudioMixer::Paused) mixer.setPosition(0);
}

MARQO_COMMAND_TEXTS(CmdRepeatModeToggle, "- Switch on/off repeat mode.")
void CmdRepeatModeToggle::execute(Application* app, const std::vector<std::string>&) const {
    const std::shared_ptr<DocumentWrapper> wrapper = currentDocumentOrNull(app);
    if (!wrapper) return;
    // Flipped before the end is asked for, as the end depends on the repeat mode.
    wrapper->stopMarker->enabled = !wrapper->stopMarker->enabled;
    // A running playback ends at the new end at once.
    app->mixer->setEndPosition(wrapper->getPlaybackEndMs());
}

CommandState CmdRepeatModeToggle::state(Application* app, const std::vector<std::string>& words) const {
    CommandState state = DocumentCommand::state(app, words);
    if (const std::shared_ptr<DocumentWrapper> wrapper = currentDocumentOrNull(app)) {
        state.checked = wrapper->isRepeatEnabled();
        state.value = state.checked ? 1 : 0;
    }
    return state;
}

MARQO_COMMAND_TEXTS(CmdRunUpToggle,
                    "- Toggles Run-up mode. If Run-up mode is on, playback starts x ms ealier, where x is "
                    "set in confing: playback/RunUpTimeMs")
void CmdRunUpToggle::execute(Application* app, const std::vector<std::string>&) const {
    const std::shared_ptr<DocumentWrapper> wrapper = currentDocumentOrNull(app);
    if (!wrapper) return;
    Config& config = app->context->config;
    // Nothing here moves the mixer; the run-up is next used when play starts a stopped or finished
    // one.
    wrapper->setRunUpEnabled(config, !wrapper->isRunUpEnabled(config));
}

CommandState CmdRunUpToggle::state(Application* app, const std::vector<std::string>& words) const {
    CommandState state = DocumentCommand::state(app, words);
    if (currentDocumentOrNull(app)) {
        state.checked = app->isRunUpEnabled();
        state.value = state.checked ? 1 : 0;
    }
    return state;
}

MARQO_COMMAND_TEXTS(CmdSpeed, "[ Up [value] | Down [value] | [value] ] - Changes playback speed.")
void CmdSpeed::execute(Application* app, const std::vector<std::string>& words) const {
    if (!app) return;
    // The command name is words[0], so "Speed Down 5" has three words and ends as changeSpeed(-5,
    // 5), while "Speed 80" has two and ends as setSpeed(80).
    if (words.size() == 3) {
        const std::optional<int> step = readStreamInt(words[2]);
        // Keywords are compared case-sensitively; a step of 0 is refused by changeSpeed. A step
        // outside the int range, or one whose negation is not an int, is refused here.
        if (step && words[1] == "Up") {
            app->changeSpeed(*step, *step);
            return;
        }
        if (step && *step != std::numeric_limits<int>::min() && words[1] == "Down") {
            app->changeSpeed(-*step, *step);
            return;
        }
    } else if (words.size() == 2) {
        if (const std::optional<int> percent = readStreamInt(words[1])) {
            app->setSpeed(*percent);
            return;
        }
    }
    // A bare name, more than three words, an unknown keyword before a value or a number past the
    // int range ends here, with the speed unchanged.
    logError("Invalid speed params, expedted: Speed [Up|Down] value | Speed value");
}

}  // namespace marqo
