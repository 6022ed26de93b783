/*
 * Gives tests a concrete view that they can build in one call and drive frame by frame. The
 * factory functions differ in where the document and controllers come from, and each finishes by
 * connecting the new view before returning it. In a frame, update() comes first: it turns a
 * pending invalidation into a count and moves the position on. draw() then renders the scene and
 * the HUD from that state.
 */
#pragma once
// A tablature view with an empty scene for tests: it clears to its background, ticks its clock
// and draws its HUD; it counts the rebuilds its invalidations asked for.

#include <memory>

#include "app/core/DocumentWrapper.h"
#include "document/model/Document.h"
#include "views/MarqoView.h"

namespace marqo::testing {

class TestTablatureView : public MarqoView {
  public:
    using MarqoView::MarqoView;

    // A view of an open document of the application, with the wrapper's controllers.
    static std::shared_ptr<TestTablatureView> createFor(std::shared_ptr<AppContext> context,
                                                        const DocumentWrapper& wrapper,
                                                        const std::string& name) {
        auto view = std::make_shared<TestTablatureView>(
            std::move(context), wrapper.document, wrapper.selectedTrack, wrapper.docChange,
            wrapper.startMarker, wrapper.stopMarker, wrapper.playbackPos, 1.0,
            TimeZoomController::create(100, 10, 1000), name, kMarqo2d);
        // Connecting waits until make_shared has returned, because no shared_ptr owns the view
        // while its constructor runs.
        view->connectShared();
        return view;
    }

    // Makes fresh controllers for each view, so nothing outside it moves its positions or
    // selection unless the test reaches in. The caller chooses the starting zoom.
    static std::shared_ptr<TestTablatureView> create(std::shared_ptr<AppContext> context,
                                                     std::shared_ptr<Document> document,
                                                     double pixelsPerSecond,
                                                     const std::string& name = "test") {
        auto view = std::make_shared<TestTablatureView>(
            std::move(context), std::move(document), SelectedTrackController::create(),
            DocChangeController::create(), PlaybackPosController::create(true),
            PlaybackPosController::create(false), PlaybackPosController::create(false), 1.0,
            TimeZoomController::create(pixelsPerSecond, 10, 1000), name, kMarqo2d);
        view->connectShared();
        return view;
    }

    // A view of a screen kind (its name picks the background) driven by `current`.
    static std::shared_ptr<TestTablatureView> createScreen(std::shared_ptr<AppContext> context,
                                                           std::shared_ptr<Document> document,
                                                           std::shared_ptr<PlaybackPosController> current,
                                                           const std::string& name, int32_t viewType) {
        auto view = std::make_shared<TestTablatureView>(
            std::move(context), std::move(document), SelectedTrackController::create(),
            DocChangeController::create(), PlaybackPosController::create(false),
            PlaybackPosController::create(false), std::move(current), 1.0,
            TimeZoomController::create(100, 10, 1000), name, viewType);
        view->connectShared();
        return view;
    }

    void update() override {
        // Resetting the flag here folds any number of invalidations between two frames into one
        // rebuild.
        if (invalidated) {
            ++rebuilds;
            invalidated = false;
        }
        // The tick comes before the read, so the HUD shows this frame's position and not the
        // previous one.
        currentPos->tick();
        updateHud(currentPos->position());
    }
    void draw() override {
        renderingState->clearColour = backgroundColour;
        renderingState->clearColourEnabled = true;
        renderingState->sortMode = 6;
        // The batch is emptied and filled again from the scene each frame. The HUD is drawn after
        // it has rendered, so it lies on top.
        batcher->clear();
        sceneRoot->collect(*batcher);
        batcher->render(renderingState);
        drawHud();
    }

    int rebuilds = 0;
};

}  // namespace marqo::testing
