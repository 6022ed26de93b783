/*
 * Changes the open document by way of its undo history and tells the user interface about it.
 * Setters are handed the history together with the document, while Undo and Redo queue a step of
 * that history for the rendering thread. Adding a backing track is the longest path: choose a
 * file, convert it if needed, then load and record it on the UI thread. Work that finishes later,
 * after a conversion or a dialog, first checks that its document is still the open one. The state
 * methods enable a command only while it has something to act on.
 */
#include "app/commands/EditCommands.h"

#include <functional>

#include "app/commands/DialogCommands.h"
#include "app/commands/PlaybackCommands.h"
#include "app/commands/ViewCommands.h"
#include "app/core/Application.h"
#include "app/core/DocumentWrapper.h"
#include "audio/AudioConverter.h"
#include "audio/AudioLoader.h"
#include "audio/DocChangeController.h"
#include "document/edit/DocumentEdits.h"
#include "document/model/Document.h"
#include "document/storage/CoverImgLoader.h"
#include "foundation/base/Log.h"
#include "foundation/base/TextConversion.h"

namespace marqo {

namespace {

// Undo and redo apply the history on the rendering thread, between two frames. The task goes
// through the guard: it may run after the application is gone.
void postHistoryStep(Application* app, void (UndoRedo::*step)(const std::shared_ptr<Document>&)) {
    if (!app) return;
    app->context->scheduler.postTo(
        1,
        [guard = app->guard, step] {
            // The document is looked up when the task runs, not when the command was given, so the
            // step applies to whichever document is open by then. The member pointer lets the same
            // task serve undo and redo.
            guard->run([step](Application& application) {
                if (const std::shared_ptr<DocumentWrapper> wrapper = currentDocumentOrNull(&application)) {
                    ((*wrapper->undoRedo).*step)(wrapper->document);
                    // The views rebuild what they show only on this notice.
                    wrapper->docChange->notify(wrapper->docChange);
                }
                // This follows the step because canUndo and canRedo may answer differently after
                // it. It also runs when no document was found.
                application.context->commands->notifyListener();
                application.invalidateCurrentView();
            });
        },
        1);
}

// The DocumentCommand state, enabled only while `test` holds for the open document.
CommandState documentStateIf(Application* app, const std::vector<std::string>& words,
                             const DocumentCommand& command,
                             const std::function<bool(DocumentWrapper&)>& test) {
    // The qualified name calls the base version directly. A plain command.state would dispatch to
    // the override, which calls this function again without end.
    CommandState state = command.DocumentCommand::state(app, words);
    // The test runs only with a wrapper, so it may dereference it; otherwise the base state
    // stands.
    if (const std::shared_ptr<DocumentWrapper> wrapper = currentDocumentOrNull(app))
        state.enabled = test(*wrapper);
    return state;
}

}  // namespace

const std::string CmdUndo::NAME = "Undo";
const std::string CmdRedo::NAME = "Redo";
const std::string CmdAddBackingTrack::NAME = "AddBackingTrack";
const std::string CmdAddCoverImage::NAME = "AddCoverImage";
const std::string CmdRemoveBackingTrack::NAME = "RemoveBackingTrack";
const std::string CmdRemoveCoverImage::NAME = "RemoveCoverImage";
const std::string CmdDocInfo::NAME = "DocInfo";

MARQO_COMMAND_TEXTS(CmdUndo, "- Reverts last change on the document.")
void CmdUndo::execute(Application* app, const std::vector<std::string>&) const {
    postHistoryStep(app, &UndoRedo::undo);
}

CommandState CmdUndo::state(Application* app, const std::vector<std::string>& words) const {
    return documentStateIf(app, words, *this,
                           [](DocumentWrapper& wrapper) { return wrapper.undoRedo->canUndo(); });
}

MARQO_COMMAND_TEXTS(CmdRedo, "- Executes again last undone action on the document.")
void CmdRedo::execute(Application* app, const std::vector<std::string>&) const {
    postHistoryStep(app, &UndoRedo::redo);
}

CommandState CmdRedo::state(Application* app, const std::vector<std::string>& words) const {
    return documentStateIf(app, words, *this,
                           [](DocumentWrapper& wrapper) { return wrapper.undoRedo->canRedo(); });
}

// Runs up to the file choice on the calling thread. An ".mp3" goes straight to execute_internal;
// another file gets there from the converter's callback, possibly long after this method has
// returned.
MARQO_COMMAND_TEXTS(CmdAddBackingTrack,
                    "- Opens File dialog, allows user to choose mp3 file for backing track. Adds backing "
                    "track to the current document.")
void CmdAddBackingTrack::execute(Application* app, const std::vector<std::string>&) const {
    const std::shared_ptr<DocumentWrapper> wrapper = currentDocumentOrNull(app);
    if (!wrapper) return;
    // The overview shows the waveform of what is added.
    CmdOverview::run(app);
    const Application::FilePath file = app->askBackingTrackFile();
    // Cancelling leaves the remembered folder as it was, though the overview has already been
    // requested.
    if (!file) return;
    // The shared pointer goes along with the conversion. It keeps the document alive even if it is
    // closed meanwhile, so no newer document can take its address and pass the identity check in
    // execute_internal.
    const std::shared_ptr<Document> document = wrapper->document;
    // Exactly ".mp3" loads directly; ".MP3", ".wav" and the rest go through ffmpeg.
    if (file->extension() == ".mp3") {
        execute_internal(app, *file, document);
    } else {
        const std::shared_ptr<AudioConverter> converter = AudioConverter::instance();
        // The converter calls back on its worker only after a conversion that succeeded.
        const bool started = converter->convert(
            app, *file, [guard = app->guard, document](const std::filesystem::path& converted) {
                guard->run(
                    [&](Application& application) { execute_internal(&application, converted, document); });
            });
        // Not started: no ffmpeg configured, or it could not be run; the user may set it up. A
        // refusal because another conversion runs is told by the progress dialog alone.
        const auto* running = dynamic_cast<WinAudioConverter*>(converter.get());
        // The cast gives null for a converter of another type; a failed start then leads to the
        // settings in every case.
        if (!started && !(running && running->isRunning())) CmdFFmpegSettings::run(app);
    }
    // The folder is remembered as soon as a file is chosen, before a conversion has finished and
    // even if none could be started.
    app->context->config.setString("folders/backingTrack", folderText(*file));
}

void CmdAddBackingTrack::execute_internal(Application* app, const std::filesystem::path& path,
                                          const std::shared_ptr<Document>& document) {
    if (!app) return;
    // Path and document are captured by value because a queued task outlives the references passed
    // in.
    app->context->scheduler.runOrPost(0, [guard = app->guard, path, document] {
        guard->run([&](Application& application) {
            const std::shared_ptr<DocumentWrapper> wrapper = currentDocumentOrNull(&application);
            // A conversion can outlive the document it was started for.
            if (!wrapper || wrapper->document != document) {
                logWarning("The backing track was dropped: its document is no longer open.");
                return;
            }
            // The file is read before the transaction opens, so an unreadable one leaves no trace
            // in the history.
            const std::shared_ptr<PcmTrack> track = AudioLoader::loadFromFile(path);
            if (!track) {
                application.showErrorMessage(
                    L"Cannot read the backing track " + wideFromUtf8(fromU8String(path.u8string())) + L".",
                    L"Error adding backing track.");
                return;
            }
            UndoRedo& history = *wrapper->undoRedo;
            // Track and tag cover form one undo step.
            history.beginTransaction();
            try {
                SetPcmTrack::set(wrapper->undoRedo, document, track);
                // A cover the document already has is kept. A tag that yields no cover adds
                // nothing, and the step then holds the track alone.
                if (!document->getCoverImg()) {
                    if (const std::shared_ptr<CoverImg> cover = CoverImgLoader::fromMp3Tag(track->mp3Data))
                        SetCoverImage::set(wrapper->undoRedo, document, cover);
                }
            } catch (...) {
                // Every beginTransaction needs its endTransaction, so the failure path closes it
                // too before the exception goes on.
                history.endTransaction(document);
                throw;
            }
            // The transaction is closed before the redraw and the notice, so listeners that ask
            // for command states see the finished step.
            history.endTransaction(document);
            application.invalidateCurrentView();
            application.context->commands->notifyListener();
        });
    });
}

MARQO_COMMAND_TEXTS(CmdAddCoverImage,
                    "- Opens file open dialog to choose album cover image for the document. Sets album cover "
                    "image for the current document.")
void CmdAddCoverImage::execute(Application* app, const std::vector<std::string>&) const {
    const std::shared_ptr<DocumentWrapper> wrapper = currentDocumentOrNull(app);
    if (!wrapper) return;
    const Application::FilePath file = app->askCoverImageFile();
    if (!file) return;
    // An unusable file changes nothing.
    if (const std::shared_ptr<CoverImg> cover = CoverImgLoader::fromFile(*file))
        SetCoverImage::set(wrapper->undoRedo, wrapper->document, cover);
    // The folder is remembered even if the image proved unusable, but not after a cancelled
    // dialog.
    app->context->config.setString("folders/img", folderText(*file));
    app->invalidateCurrentView();
}

MARQO_COMMAND_TEXTS(CmdRemoveBackingTrack, "- Removes backing track from the current document.")
void CmdRemoveBackingTrack::execute(Application* app, const std::vector<std::string>&) const {
    const std::shared_ptr<DocumentWrapper> wrapper = currentDocumentOrNull(app);
    if (!wrapper) return;
    // Playback stops before the track is taken away, and it stops even when there is no track to
    // remove.
    CmdStop::run(app);
    // A null track means none. The test keeps a removal that would change nothing out of the
    // history.
    if (wrapper->document->getPcmTrack()) SetPcmTrack::set(wrapper->undoRedo, wrapper->document, nullptr);
    app->invalidateCurrentView();
}

CommandState CmdRemoveBackingTrack::state(Application* app, const std::vector<std::string>& words) const {
    return documentStateIf(app, words, *this, [](DocumentWrapper& wrapper) {
        return wrapper.document->getPcmTrack() != nullptr;
    });
}

MARQO_COMMAND_TEXTS(CmdRemoveCoverImage, "- Remove album cover image from current document.")
void CmdRemoveCoverImage::execute(Application* app, const std::vector<std::string>&) const {
    const std::shared_ptr<DocumentWrapper> wrapper = currentDocumentOrNull(app);
    // Without a cover the command ends before it touches the history, since it can be run whatever
    // its state says.
    if (!wrapper || !wrapper->document->getCoverImg()) return;
    SetCoverImage::set(wrapper->undoRedo, wrapper->document, nullptr);
    app->invalidateCurrentView();
}

CommandState CmdRemoveCoverImage::state(Application* app, const std::vector<std::string>& words) const {
    return documentStateIf(app, words, *this, [](DocumentWrapper& wrapper) {
        return wrapper.document->getCoverImg() != nullptr;
    });
}

MARQO_COMMAND_TEXTS(CmdDocInfo, "- Edit document meta-data.")
void CmdDocInfo::execute(Application* app, const std::vector<std::string>&) const {
    const std::shared_ptr<DocumentWrapper> wrapper = currentDocumentOrNull(app);
    if (!wrapper) return;
    // The callback is bound to the document shown in the dialog, not to whichever is open at OK.
    // Holding it by shared pointer keeps the later identity comparison reliable.
    app->showDocInfo(wrapper->document->getDocInfo(),
                     std::bind(&CmdDocInfo::callback, this, app, wrapper->document, std::placeholders::_1));
}

void CmdDocInfo::callback(Application* app, const std::shared_ptr<Document>& document,
                          const DocInfo& edited) const {
    const std::shared_ptr<DocumentWrapper> wrapper = currentDocumentOrNull(app);
    if (!wrapper) {
        logError("Invalid app state in DocInfo command.");
        return;
    }
    // The dialog may outlive its document: it was closed or replaced meanwhile.
    if (wrapper->document != document) {
        logError("Invalid document in DocInfo command.");
        return;
    }
    // The flag is set on a copy, so the document stays untouched. If isSet is false in the
    // document and true in the edited record, with all else equal, the two count as the same.
    DocInfo current = document->getDocInfo();
    current.isSet = true;
    // OK without a change adds no step and leaves the modified state alone.
    if (current == edited) return;
    SetDocInfo::set(wrapper->undoRedo, document, edited);
    app->context->commands->notifyListener();
}

}  // namespace marqo
