// The document life cycle of the application: open, import, open by uuid, reimport, set-up and
// post-processing. Each is a chain of steps between the UI thread (queue 0) and the worker pool;
// worker steps reach the application only through its guard, so a load that ends after the
// application is gone does nothing.

#include <exception>
#include <string>

#include "app/commands/PlaybackCommands.h"
#include "app/commands/ViewCommands.h"
#include "app/context/ViewNames.h"
#include "app/core/Application.h"
#include "audio/DocChangeController.h"
#include "audio/SelectedTrackController.h"
#include "document/model/Document.h"
#include "document/postprocess/PostprocessPasses.h"
#include "document/storage/DocumentLoader.h"
#include "foundation/base/Log.h"
#include "foundation/base/TextConversion.h"
#include "hud/Overview.h"
#include "import/tab/TabImporter.h"
#include "library/InProgressView.h"
#include "views/Marqo3dView.h"
#include "views/StripView.h"

namespace marqo {

namespace {

constexpr int kUiQueue = 0;
constexpr int kLoadPriority = 1;
constexpr int kPostprocessPriority = 2;

// The values a stored "view" may name: each is the command that shows that screen.
bool isViewName(const std::string& name) {
    return name == ViewNames::LIBRARY || name == ViewNames::OVERVIEW || name == ViewNames::MARQO25D ||
           name == ViewNames::MARQO2D || name == ViewNames::MARQO3D;
}

std::string pathText(const std::filesystem::path& file) {
    return fromU8String(file.u8string());
}

// The four views of a newly added document, each with the wrapper's controllers, into its slots.
// Their scene work goes to the rendering queue.
void makeViews(Application& app, const DocumentWrapper& wrapper) {
    const std::shared_ptr<AppContext>& context = app.context;
    const std::shared_ptr<Document>& document = wrapper.document;
    auto marqo3d = Marqo3dView::create(context, document, wrapper.playbackPos, wrapper.startMarker,
                                       wrapper.stopMarker, wrapper.selectedTrack, wrapper.docChange);
    auto marqo25d = Marqo25dView::create(context, document, wrapper.playbackPos, wrapper.startMarker,
                                         wrapper.stopMarker, wrapper.selectedTrack, wrapper.docChange);
    auto marqo2d = Marqo2dView::create(context, document, wrapper.playbackPos, wrapper.startMarker,
                                       wrapper.stopMarker, wrapper.selectedTrack, wrapper.docChange);
    auto overview = std::make_shared<Overview>(context, document, wrapper.undoRedo, wrapper.playbackPos,
                                               wrapper.startMarker, wrapper.stopMarker, wrapper.docChange);
    overview->connectListeners();
    app.documents.setView(document, DocumentWrapper::kMarqo3dView, std::move(marqo3d));
    app.documents.setView(document, DocumentWrapper::kMarqo25dView, std::move(marqo25d));
    app.documents.setView(document, DocumentWrapper::kMarqo2dView, std::move(marqo2d));
    app.documents.setView(document, DocumentWrapper::kOverview, std::move(overview));
}

}  // namespace

void Application::openDocument(const std::filesystem::path& file) {
    runAfterDocClosed([this, file] {
        setCurrentView(InProgressView::create(context));
        context->scheduler.post(
            [context = context, guard = guard, file] {
                try {
                    DocumentLoader loader;
                    std::shared_ptr<Document> document =
                        loader.load(context->config, context->inProgress, file);
                    guard->run([&](Application& app) { app.setupDocument(document); });
                } catch (const std::exception& e) {
                    guard->run([&](Application& app) {
                        app.showErrorMessage(wideFromUtf8(e.what()), L"Error openning document.");
                        app.context->scheduler.runOrPost(kUiQueue, [guard = app.guard] {
                            guard->run([](Application& a) { CmdLibrary::run(&a); });
                        });
                    });
                }
            },
            kLoadPriority);
    });
}

void Application::openDocumentFromTab(const std::filesystem::path& file) {
    runAfterDocClosed([this, file] {
        context->scheduler.post(
            [context = context, guard = guard, file] {
                try {
                    TabImporter importer;
                    std::shared_ptr<Document> document = importer.importFromFile(file);
                    // An extension the importer does not read is a failed import, not silence.
                    if (!document) throw DocumentLoader::UnsupportedTablature();
                    const std::string uuid = document->getUuid();
                    context->config.setDocumentString(uuid, "view", ViewNames::OVERVIEW);
                    context->config.setDocumentText(uuid, "reimport", pathText(file));
                    guard->run([&](Application& app) { app.setupDocument(document); });
                } catch (const std::exception& e) {
                    logError(std::string("WinApplication::openDocumentFromTab exception: ") + e.what() +
                             " (" + pathText(file) + ")");
                }
            },
            kLoadPriority);
    });
}

void Application::openDocumentByUuid(const std::string& uuid) {
    const nimbjson::json file = context->config.getDocumentValue(uuid, "file");
    if (file.type() != nimbjson::Type::String) {
        logError("No file path for ducument uuid: " + uuid);
        return;
    }
    openDocument(std::filesystem::path(toU8String(file.asString())));
}

void Application::reimport(const std::filesystem::path& file) {
    const std::shared_ptr<DocumentWrapper> wrapper = documents.isEmpty() ? nullptr : getDocument();
    if (!wrapper) return;
    const std::shared_ptr<Document> previous = wrapper->document;
    CmdStop::run(this);
    setCurrentView(InProgressView::create(context));
    context->scheduler.post(
        [context = context, guard = guard, file, previous] {
            try {
                DocumentLoader loader;
                std::shared_ptr<Document> document =
                    loader.reimport(previous, context->config, context->inProgress, file);
                guard->run([&](Application& app) {
                    app.setupDocument(document, previous);
                    app.context->config.setDocumentText(document->getUuid(), "reimport", pathText(file));
                    // Queued behind the set-up step: the reimported document ends in the overview.
                    app.context->scheduler.runOrPost(kUiQueue, [guard = app.guard] {
                        guard->run([](Application& a) { CmdOverview::run(&a); });
                    });
                });
            } catch (const std::exception& e) {
                guard->run([&](Application& app) {
                    app.showErrorMessage(wideFromUtf8(e.what()), L"Error reimporting document.");
                });
            }
        },
        kLoadPriority);
}

void Application::setupDocument(std::shared_ptr<Document> document, std::shared_ptr<Document> replaced) {
    context->scheduler.runOrPost(kUiQueue, [guard = guard, document, replaced] {
        guard->run([&](Application& app) {
            try {
                // The document a reimport replaces goes, so that closing the new one leaves no
                // stale content behind it (which "Save" would write over the reimported file).
                if (replaced && replaced != document) app.documents.remove(replaced);
                const std::shared_ptr<DocumentWrapper> wrapper = app.documents.findOrAdd(document);
                Config& config = app.context->config;
                const std::string uuid = document->getUuid();

                const nimbjson::json track = config.getDocumentValue(uuid, "selected-track");
                if (track.type() == nimbjson::Type::Integer || track.type() == nimbjson::Type::Double) {
                    // Compared as a double: a huge stored integer must not wrap around.
                    const double value = track.asDouble();
                    const int64_t last = static_cast<int64_t>(document->tracks.size()) - 1;
                    // A song without tracks keeps track 0 (the clamp alone would give -1).
                    const int64_t index = value > static_cast<double>(last) ? last
                                          : value < 0                       ? 0
                                                                            : static_cast<int64_t>(value);
                    wrapper->selectedTrack->setTrack(static_cast<int32_t>(index < 0 ? 0 : index));
                }

                makeViews(app, *wrapper);

                const nimbjson::json view = config.getDocumentValue(uuid, "view");
                if (view.type() == nimbjson::Type::Null) {
                    if (wrapper->views[DocumentWrapper::kMarqo25dView])
                        app.setCurrentView(wrapper->views[DocumentWrapper::kMarqo25dView]);
                } else {
                    const std::string name = view.asString();
                    // A stored value runs as a command line: only the five screen names may.
                    if (isViewName(name)) {
                        app.executeCommand(name);
                    } else {
                        logWarning("Stored view is no view name, showing the 2.5D view: " + name);
                        app.executeCommand(ViewNames::MARQO25D);
                    }
                }

                app.postprocessCalculatePositionsAsync(wrapper);
                app.postprocessCalculateChordNamesAsync(wrapper);
                app.postprocessCalculateStrokeRepeatsAsync(wrapper);
                app.context->commands->notifyListener();
            } catch (const std::exception& e) {
                logError(std::string("WinApplication::setupDocument exception: ") + e.what());
            }
        });
    });
}

void Application::postprocessCalculatePositionsAsync(const std::shared_ptr<DocumentWrapper>& wrapper) {
    context->scheduler.post(
        [document = wrapper->document, change = wrapper->docChange] {
            runMeasureMinMaxFretPass(document, [&] { change->notify(change); });
        },
        kPostprocessPriority);
}

void Application::postprocessCalculateChordNamesAsync(const std::shared_ptr<DocumentWrapper>& wrapper) {
    // The tasks hold the assets and the guard, never the context: a task must not be the last
    // holder of the scheduler it runs on.
    context->scheduler.post(
        [assets = context->assets, guard = guard, document = wrapper->document, change = wrapper->docChange] {
            const std::shared_ptr<const ChordNamingRun> run = startChordNaming(assets);
            guard->run([&](Application& app) {
                document->forEachTrack([&](const std::shared_ptr<Track>& track) {
                    app.context->scheduler.post(
                        [run, track, change] {
                            runChordNamesPass(*run, track, [&] { change->notify(change); });
                        },
                        kPostprocessPriority);
                });
            });
        },
        kPostprocessPriority);
}

void Application::postprocessCalculateStrokeRepeatsAsync(const std::shared_ptr<DocumentWrapper>& wrapper) {
    context->scheduler.post(
        [document = wrapper->document, change = wrapper->docChange] {
            runStrokeRepeatsPass(document, [&] { change->notify(change); });
        },
        kPostprocessPriority);
}

}  // namespace marqo
