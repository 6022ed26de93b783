#pragma once
// The screen shown while a document is opened or reimported: the loader's current step in the
// middle of the view and, 50 pixels above it, a percentage that runs smoothly toward the last
// reported value (each frame closes 5 % of the distance; 100 shows at once). The loader reports
// through the context's progress mailbox, which this view empties once per frame; a view made
// while an old record still waits shows that record first.
//
// Thread safety: made on any thread; `update`, `draw` and the mouse operations run on the
// rendering thread, `onKey` on the UI thread (and touches nothing). The records it takes never
// change once published, so they are read without a lock.

#include <memory>
#include <string>

#include "engine/core/RenderingState.h"
#include "engine/scene/Node.h"
#include "engine/scene/RenderingBatcher.h"
#include "views/ViewGL.h"

namespace marqo {

class InProgressView : public ViewGL {
  public:
    static std::shared_ptr<InProgressView> create(const std::shared_ptr<AppContext>& context);

    explicit InProgressView(const std::shared_ptr<AppContext>& context);

    // Takes the latest record (a new message), moves the shown percentage and rebuilds its text.
    // A missing font material throws the engine's error.
    void update() override;
    // The root in pixels around the view's centre, y downwards, over the background colour.
    void draw() override;

    std::shared_ptr<brisel::Node> rootNode = brisel::Node::createRoot();
    std::shared_ptr<brisel::Node> percentNode;
    std::shared_ptr<brisel::Node> messageNode;
    std::shared_ptr<brisel::RenderingBatcher> batcher = brisel::RenderingBatcher::create();
    std::shared_ptr<brisel::RenderingState> renderingState = brisel::RenderingState::create();
    // The percent of the last record taken.
    double targetPercent = 0;
    // The smoothed percent on screen.
    double shownPercent = 0;
    // What the two texts show ("42%"; the message as taken), for the statistics and tests.
    std::wstring percentText;
    std::wstring messageText;
};

}  // namespace marqo
