/*
 * Builds the scene nodes of one event and, frame by frame, passes its notes to the fretboard.
 * build creates chordNode, the parent of everything else, and lets addBase set single before
 * addNotes hands it to the note views. It also stores the note durations that update reads later.
 * update compares the playback position with the event's start: notes go to the board while the
 * event lasts, ghost notes are asked for in a window before it, and otherwise only the visibility
 * is set.
 */
#include "views/ChordView3d.h"

#include <algorithm>

#include "app/context/AppContext.h"
#include "audio/TimeZoomController.h"
#include "document/model/Event.h"
#include "document/model/Note.h"
#include "engine/resources/MeshBuilder.h"
#include "engine/resources/MeshLoader.h"
#include "engine/scene/Font.h"
#include "engine/scene/Node.h"
#include "foundation/base/TextConversion.h"
#include "views/FretBoard.h"
#include "views/MeasureTimes.h"
#include "views/NoteView3d.h"

namespace marqo {

namespace {

// The chord's frets for its base and timestamp: 1 to 3 when the event has none.
std::pair<int, int> baseFrets(const Event& event) {
    const int first = event.getMinFret();
    const int last = event.getMaxFret();
    // Only negative values count as no fret; 0 is passed on as it is.
    if (first < 0 || last < 0) return {1, 3};
    return {first, last};
}

}  // namespace

ChordView3d::ChordView3d(std::shared_ptr<AppContext> ctx, std::shared_ptr<Event> ev,
                         std::weak_ptr<MeasureTimes> mv)
    : context(std::move(ctx)), event(std::move(ev)), measureView(std::move(mv)) {}

ChordView3d::~ChordView3d() {
    if (context) context->removeNode(std::move(chordNode));
}

void ChordView3d::build(const std::shared_ptr<brisel::Node>& parent, FretBoard& board,
                        const std::shared_ptr<TimeZoomController>& timeZoom) {
    // A rebuild starts empty because addNotes appends. Left-over durations would shift the
    // indexes, and update would pair notes with the wrong lengths.
    if (chordNode) chordNode->removeFromParent();
    noteViews.clear();
    noteDurationsMs_.clear();
    chordNode = brisel::Node::createChild(parent, 0);
    // The chord lies along y at its time in the measure: a zoom of 20 units per second and 500 ms
    // give y = 10. update does not move it, so a changed zoom needs another build.
    chordNode->setPosition(
        0,
        static_cast<float>(timeZoom->value * static_cast<double>(event->getPositionInMeasureMs()) / 1000.0),
        0);
    const auto [first, last] = baseFrets(*event);
    addBase(board, first, last);
    addTimestamp(board, first, last);
    // A repeated stroke keeps its base and timestamp but gets no note views, fret numbers or
    // stored durations.
    if (!event->strokeRepeat) addFretNumbers(board, addNotes(board, timeZoom));
    const std::string name = event->getChordName();
    if (!name.empty() && !event->chordNameRepeated)
        board.createChordName(chordNode, wideFromUtf8(name), std::max(event->getMinFret(), 1));
}

void ChordView3d::addBase(FretBoard& board, int first, int last) {
    single = first == last;
    const float xLeft = board.fretSpan(first).first;
    const float width = board.fretSpan(last).second - xLeft;
    // A repeated stroke gets a low base, up to string index 2. A single-fret event reaches its
    // highest string, and a wider chord at least index 3: a highest string of 1 gives 3, one of 5
    // stays 5.
    int topString = 2;
    if (!event->strokeRepeat) topString = single ? event->getMaxString() : std::max(event->getMaxString(), 3);
    // stringZ clamps: a track of fewer strings than the top index reaches its own top string.
    const float top = board.stringZ(topString);
    brisel::MeshBuilder builder;
    auto quad = builder.flat2dXZ({0, width}, {top, 0}, {0, 1}, {0, 1}, 0, 0);
    // The suffixes are added in a fixed order, so a single palm-muted event needs the material
    // "marqo3d.chord.base.single.palmmute". All four combinations can be asked for.
    std::string material = "marqo3d.chord.base";
    if (single) material += ".single";
    if (event->palmMute) material += ".palmmute";
    auto base = brisel::Node::createChild(chordNode, brisel::Node::kTransparent);
    base->setMesh(quad);
    base->setPosition(xLeft, 0, 0);
    base->setMaterial(context->getMaterial(material), false);
    // The cross is a child of the base, so its position counts from the base's corner and half the
    // width and height put it in the middle. The 0.01 in y keeps the two translucent surfaces out
    // of the same plane.
    if (!single && event->palmMute) {
        auto cross = brisel::Node::createChild(base, brisel::Node::kTransparent);
        cross->setMesh(brisel::MeshLoader::load(context->assets, L"mesh/x-palm.obj", 0));
        cross->setMaterial(context->getMaterial("marqo3d.chord.palmmute"), false);
        cross->setScale(width * 0.95F * 0.5F, 0.3F, top * 0.85F * 0.5F);
        cross->setPosition(width * 0.5F, 0.01F, top * 0.5F);
    }
}

void ChordView3d::addTimestamp(FretBoard& board, int first, int last) {
    const float fw = context->config.getCachedFloat(ConfigFloatKey::Marqo3dViewFretWidth);
    const float xLeft = board.fretSpan(first).first;
    const float width = board.fretSpan(last).second - xLeft;
    brisel::MeshBuilder builder;
    auto bar = builder.cuboid({0, width}, {-fw, fw}, {-fw, fw}, {{0.0F, 1.0F}}, {{0.0F, 1.0F}}, 0);
    auto stamp = brisel::Node::createChild(chordNode, 0);
    stamp->setMesh(bar);
    stamp->setPosition(xLeft, 0, 0);
    stamp->setMaterial(context->getMaterial("marqo3d.chord.timestamp"), false);
}

std::set<int> ChordView3d::addNotes(FretBoard& board, const std::shared_ptr<TimeZoomController>& timeZoom) {
    std::set<int> frets;
    // All the notes share one span that starts at fret 1 or higher and ends at fret 3 or higher:
    // frets 2 to 2 become 2 to 3, frets 5 to 7 stay, and an event without frets gets 1 to 3.
    const std::pair<int, int> span{std::max(event->getMinFret(), 1), std::max(event->getMaxFret(), 3)};
    for (const auto& note : event->notes) {
        noteViews.push_back(
            NoteView3d::create(context, note, single, chordNode, board, span, span, timeZoom));
        noteDurationsMs_.push_back(note->getDurationMs());
        if (note->fret > 0) frets.insert(note->fret);
        // The harmonic's fret gets a number too, with the fraction cut off: fret 2 plus 3.2 gives
        // 5. The set drops duplicates, so two notes on one fret share a number.
        if (note->harmonicType == 2) frets.insert(note->fret + static_cast<int>(note->harmonicFret));
    }
    return frets;
}

void ChordView3d::addFretNumbers(FretBoard& board, const std::set<int>& frets) {
    brisel::Font font(context->getMaterial("marqo3d.chord.frets.font"));
    const float size = context->config.getCachedFloat(ConfigFloatKey::Marqo3dViewFretNumberTextSize);
    for (int f : frets) {
        // The holder carries the position and the text node the half turn, so setting the matrix
        // leaves the place alone.
        auto holder = brisel::Node::createChild(chordNode, 0);
        auto text = brisel::Node::createChild(holder, 0);
        font.createTextXZ(text, std::to_wstring(f), 0, 1, 0, size);
        const auto span = board.fretSpan(f);
        holder->setPosition((span.first + span.second) * 0.5F, 0, 0);
        text->setLocalMatrix(halfTurnAboutX());
    }
}

void ChordView3d::update(int64_t time, FretBoard& board) {
    auto measure = measureView.lock();
    if (!measure || !chordNode) return;
    const int64_t start = measure->getBeginMs() + event->getPositionInMeasureMs();
    // The chord disappears at the very moment it starts; from then on the board shows its notes.
    chordNode->setVisible(start > time);
    const int64_t end = start + event->getDurationMs();
    if (start <= time && time <= end) {
        for (size_t i = 0; i < event->notes.size(); ++i) {
            const auto& note = event->notes[i];
            // The first note of a tie was handed over with the length of the whole tie, so its
            // continuations are skipped.
            if (!note->tiePrevious.expired()) continue;
            const int64_t duration =
                i < noteDurationsMs_.size() ? noteDurationsMs_[i] : note->getDurationMs();
            board.addNoteEvent(start, start + duration, note);
        }
        return;
    }
    const int64_t window = context->config.getCachedInt(ConfigIntKey::Marqo3dViewGhostNoteTimeMs);
    // Both limits are exclusive: with a window of 500 ms and a start at 2000, ghost notes are
    // asked for from 1501 to 1999.
    if (!(time < start && start < time + window)) return;
    for (const auto& note : event->notes) {
        if (note->fret > 0) {
            board.addGhostNote(0, start, note->string, note->fret);
        } else if (note->fret == 0) {
            // The open string's span; only frets the board lights are stored, so the loop keeps
            // to them.
            auto owner = note->event.lock();
            // Without an owning event lo is 1 and hi is 0, so the loop adds nothing.
            const int lo = owner ? std::max(owner->getMinFret(), 1) : 1;
            const int hi = owner ? std::min<int64_t>(owner->getMaxFret(), board.numFrets - 1) : 0;
            for (int f = lo; f <= hi; ++f) board.addGhostNote(2, start, note->string, f);
        }
        if (note->harmonicType == 2) {
            const int b = note->fret + static_cast<int>(note->harmonicFret);
            board.addGhostNote(1, start, note->string, b);
            board.addGhostNote(1, start, note->string, b + 1);
        }
    }
}

}  // namespace marqo
