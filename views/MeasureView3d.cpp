/*
 * Builds a measure's scene node on first need and from then on moves, hides and updates it. The
 * first update() that finds the measure inside the window creates the node and then calls
 * addBarLines and buildChords, which both attach to it. While the node exists nothing is built
 * again, so later changes of the distances move it but leave its lines as drawn.
 */
#include "views/MeasureView3d.h"

#include "app/context/AppContext.h"
#include "document/model/Event.h"
#include "document/model/Measure.h"
#include "engine/scene/Node.h"
#include "views/ChordView3d.h"
#include "views/FretBoard.h"

namespace marqo {

MeasureView3d::MeasureView3d(std::shared_ptr<AppContext> ctx, const std::shared_ptr<Measure>& m,
                             std::shared_ptr<TimeZoomController> zoom)
    : context(std::move(ctx)), measure(m), timeZoom(std::move(zoom)) {}

MeasureView3d::~MeasureView3d() {
    if (context) context->removeNode(std::move(node));
}

void MeasureView3d::update(const std::shared_ptr<brisel::Node>& parent, int64_t time, double from, double to,
                           FretBoard& fretBoard) {
    if (startDistance > to || endDistance < from) {
        if (node) node->setVisible(false);
        return;
    }
    if (!node) {
        node = brisel::Node::createChild(parent, 0);
        addBarLines(fretBoard);
        buildChords(fretBoard);
    }
    node->setVisible(true);
    node->setPosition(0, static_cast<float>(startDistance - from), 0);
    for (const auto& chord : chords) chord->update(time, fretBoard);
}

void MeasureView3d::addBarLines(FretBoard& fretBoard) {
    const auto len = static_cast<float>(endDistance - startDistance);
    fretBoard.addBarLine(node, true, 0);
    fretBoard.addBarLine(node, true, len);
    auto m = measure.lock();
    const int32_t numerator = m && m->header ? m->header->numerator.load() : 0;
    // Starts at 1 because the measure line already stands at 0: numerator 4 over length 8 gives
    // beats at 2, 4 and 6. A gone measure or header gives numerator 0 and no beat lines.
    for (int32_t i = 1; i < numerator; ++i)
        fretBoard.addBarLine(node, false, len * static_cast<float>(i) / static_cast<float>(numerator));
}

void MeasureView3d::buildChords(FretBoard& fretBoard) {
    auto m = measure.lock();
    if (!m) return;
    chords.clear();
    chords.reserve(m->events.size());
    for (const auto& event : m->events) {
        if (!event->hasUntiedNote()) continue;
        // weak_from_this() yields a usable link only while a shared_ptr owns this view.
        auto chord = std::make_shared<ChordView3d>(context, event, weak_from_this());
        chord->build(node, fretBoard, timeZoom);
        chords.push_back(std::move(chord));
    }
}

}  // namespace marqo
