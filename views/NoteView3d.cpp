/*
 * Assembles the nodes of one 3D note and moves them while it sounds. create() fills in the view
 * and runs build(), which first works out the note's width and slide distance in the shared
 * SustainShape, then adds body, marks and trails from them. Bodies and sustain trails hang in
 * holder nodes: consumeSustain shifts the trail holders along the time axis and moves the body
 * inside its own holder, following the same shape. Since the view holds nodes weakly, the parent
 * must keep the group alive throughout the build.
 */
#include "views/NoteView3d.h"

#include "app/context/AppContext.h"
#include "audio/TimeZoomController.h"
#include "document/model/Event.h"
#include "document/model/Measure.h"
#include "document/model/MeasureHeader.h"
#include "document/model/Note.h"
#include "engine/resources/MeshBuilder.h"
#include "engine/resources/MeshLoader.h"
#include "engine/scene/Node.h"
#include "views/FretBoard.h"

namespace marqo {

namespace {

void setColour(brisel::Node& node, const brisel::Vector4f& colour) {
    node.setUniform(brisel::Uniform("color", colour), false);
}

}  // namespace

std::shared_ptr<NoteView3d> NoteView3d::create(const std::shared_ptr<AppContext>& context,
                                               const std::shared_ptr<Note>& note, bool palmMarks,
                                               const std::shared_ptr<brisel::Node>& parent,
                                               FretBoard& fretBoard, std::pair<int, int> chordFrets,
                                               std::pair<int, int> openSpan,
                                               const std::shared_ptr<TimeZoomController>& timeZoom) {
    // build() reads note, group and palmMarks_, so these are set first. If the note is already
    // gone, the caller still gets a view, with an empty group.
    auto view = std::make_shared<NoteView3d>();
    view->context = context;
    view->note = note;
    view->group = brisel::Node::createChild(parent, 0);
    view->palmMarks_ = palmMarks;
    view->build({fretBoard, chordFrets, openSpan, timeZoom});
    return view;
}

void NoteView3d::build(const Build& in) {
    auto n = note.lock();
    if (!n) return;
    FretBoard& board = in.board;
    const int fret = n->fret;
    // An open string has no fret of its own, so it takes the mean size of the chord's two outer
    // frets: sizes 2 and 3 give 0.4 * 2.5 = 1, and a halfSize of 0.5.
    const float w =
        fret > 0 ? 0.4F * board.fretSize(fret)
                 : 0.5F * 0.4F * (board.fretSize(in.chordFrets.second) + board.fretSize(in.chordFrets.first));
    shape.halfSize = 0.5F * w;

    // Worked out before the tie check below, so a tied note that draws nothing still reports its
    // half size and slide distance. If the slide target has expired, slideDx stays empty.
    if (n->hasSlideTarget()) {
        if (auto target = n->slideTarget.lock())
            shape.slideDx = board.fretCenter(target->fret) - board.fretCenter(fret);
    } else if (n->slideOutFret) {
        shape.slideDx = board.fretCenter(*n->slideOutFret) - board.fretCenter(fret);
    }

    // A tie's first note draws the whole tie.
    if (!n->tiePrevious.expired()) return;

    const float z = board.stringZ(n->string);
    brisel::Vector4f colour = board.stringColor(n->string);
    const bool palm = n->isPalmMuted();
    if (palm) {
        // Dims the three colour channels and keeps w; body, trails and the coloured harmonic mark
        // share the result.
        const float dim = context->config.getCachedFloat(ConfigFloatKey::Marqo3dViewPalmDimFactor);
        colour = {colour.x * dim, colour.y * dim, colour.z * dim, colour.w};
    }
    const TimeZoomController& zoom = *in.timeZoom;

    if (fret == 0) {
        // The bar covers openSpan, while the trails and the mute mark below are placed by
        // chordFrets.
        addEmptyString(colour, board.fretSpan(in.openSpan.first).first,
                       board.fretSpan(in.openSpan.second).second, z);
        if (n->isSustained()) {
            addSustain(colour, board.fretCenter(in.chordFrets.first), z, zoom);
            addSustain(colour, board.fretCenter(in.chordFrets.second), z, zoom);
        }
        const float xm =
            (board.fretSpan(in.chordFrets.first).first + board.fretSpan(in.chordFrets.second).second) * 0.5F;
        // A palm mark takes precedence over a dead mark. With palm marks switched off, a note that
        // is both still gets the dead one.
        if (palm && palmMarks_)
            addMuteMark(MuteKind::palm, xm, z, 0.4F);
        else if (n->dead)
            addMuteMark(MuteKind::dead, xm, z, 0.4F);
    } else {
        const float x = board.fretCenter(fret);
        addBody(colour, x, z, 0.75F * w);
        if (palm && palmMarks_)
            addMuteMark(MuteKind::palm, x, z, 0.25F * w);
        else if (n->dead)
            addMuteMark(MuteKind::dead, x, z, 0.25F * w);
        if (n->hammerOn || n->pullOff) addLegatoMark(x, z);
        if (n->isSustained()) addSustain(colour, x, z, zoom);
        if (n->slideInFret) addSlideIn(colour, x, z, board.fretCenter(*n->slideInFret), zoom);
    }

    if (n->harmonicType == 1) {
        addHarmonicMark(std::nullopt, board.fretCenter(fret), z, 0.4F);
    } else if (n->harmonicType == 2) {
        // The uncoloured mark shows the harmonic's position and the coloured one the fretted
        // place: fret 2 with harmonicFret 5 marks positions 7 and 2.
        addHarmonicMark(std::nullopt, board.positionAt(fret + n->harmonicFret), z, 0.4F);
        addHarmonicMark(colour, board.fretCenter(fret), z, 0.4F);
    }
}

std::shared_ptr<brisel::Node> NoteView3d::markNode(const std::string& material, const wchar_t* mesh) {
    auto node = brisel::Node::createChild(group.lock(), 0);
    node->setMesh(brisel::MeshLoader::load(context->assets, mesh, 0));
    node->setMaterial(context->getMaterial(material), false);
    return node;
}

void NoteView3d::addEmptyString(const brisel::Vector4f& colour, float x0, float x1, float z) {
    const float sd = context->config.getCachedFloat(ConfigFloatKey::Marqo3dViewStringsDistance);
    auto holder = brisel::Node::createChild(group.lock(), 0);
    // The holder carries the resting place so that consumeSustain can set the bar's own position
    // as a plain offset from it.
    holder->setPosition(x0, 0, z);
    auto bar = brisel::Node::createChild(holder, 0);
    bar->setScale(x1 - x0, 0.1875F * sd, 0.1875F * sd);
    bar->setMesh(brisel::MeshLoader::load(context->assets, L"mesh/string.obj", 0));
    bar->setMaterial(context->getMaterial("marqo3d.chord.emptyString"), false);
    setColour(*bar, colour);
    body = bar;
}

void NoteView3d::addBody(const brisel::Vector4f& colour, float x, float z, float size) {
    const float sd = context->config.getCachedFloat(ConfigFloatKey::Marqo3dViewStringsDistance);
    auto holder = brisel::Node::createChild(group.lock(), 0);
    // As with the open string, the resting place belongs to the holder and the block's own
    // position stays free for the offset during play.
    holder->setPosition(x, 0, z);
    auto block = brisel::Node::createChild(holder, 0);
    block->setScale(size, 0.1875F * sd, 0.375F * sd);
    block->setMesh(brisel::MeshLoader::load(context->assets, L"mesh/note.obj", 0));
    // The colour before the material: a "color" of the material's own would replace it.
    setColour(*block, colour);
    block->setMaterial(context->getMaterial("marqo3d.chord.note"), false);
    body = block;
}

void NoteView3d::addMuteMark(MuteKind kind, float x, float z, float s) {
    auto node = markNode(kind == MuteKind::palm ? "marqo3d.chord.note.palmmute" : "marqo3d.chord.note.mute",
                         L"mesh/x.obj");
    node->setScale(2 * s, s, s);
    node->setPosition(x, 0, z);
}

void NoteView3d::addLegatoMark(float x, float z) {
    auto n = note.lock();
    // Pull-off wins when both flags are set.
    const bool pullOff = n && n->pullOff;
    auto node = markNode(pullOff ? "marqo3d.chord.note.pulloff" : "marqo3d.chord.note.hammeron",
                         L"mesh/hammeron.obj");
    const float h = shape.halfSize;
    // A pull-off turns the arrow half a turn about y.
    if (pullOff)
        node->setScale(-h, h, -h);
    else
        node->setScale(h, h, h);
    node->setPosition(x, 0, z);
}

void NoteView3d::addHarmonicMark(const std::optional<brisel::Vector4f>& colour, float x, float z, float s) {
    auto node = markNode("marqo3d.chord.note.harmonic", L"mesh/harmonic.obj");
    node->setScale(s, s, s);
    node->setPosition(x, 0, z);
    // Without a colour the mark is left with what its material provides.
    if (colour) setColour(*node, *colour);
}

// Builds the trail as a ribbon starting at the note and running along y. An open string calls this
// twice, once for each outer fret, and the second call reuses the durations read by the first.
void NoteView3d::addSustain(const brisel::Vector4f& colour, float x, float z,
                            const TimeZoomController& timeZoom) {
    auto n = note.lock();
    if (!n) return;
    if (shape.chainRemainingMs.empty()) shape.readNote(*n);
    // Milliseconds times zoom over 1000: 500 ms at zoom 4 gives a length of 2.
    const auto length =
        static_cast<float>(static_cast<double>(shape.chainRemainingMs.front()) * timeZoom.value / 1000.0);
    const TrailSegments segments =
        trailSegments(length, n->hasVibrato() || n->bend.has_value(), n->tremoloPicking);
    // Leaving here adds no holder, so consumeSustain finds nothing to move for this trail.
    if (segments.count == 0) return;  // nothing to trail
    shape.sustainLength = length;
    const float hw = n->tremoloPicking ? 0.75F * shape.halfSize : shape.halfSize;

    auto holder = brisel::Node::createChild(group.lock(), 0);
    auto trail = brisel::Node::createChild(holder, 0);
    brisel::MeshBuilder builder;
    // A ribbon of n segments needs n + 1 points, which is why the loop below includes
    // segments.count and t reaches exactly 1.
    builder.reserveRibbon(static_cast<uint64_t>(segments.count) + 1);
    for (int64_t i = 0; i <= segments.count; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(segments.count);
        // The pair comes as (dz, dx), height first.
        const auto [dz, dx] = shape.offset(t, true);
        const float y = static_cast<float>(i) * segments.length;
        builder.addRibbonPoint({dx - hw, y, dz}, {0, t}, {dx + hw, y, dz}, {1, t});
    }
    // The holder is kept rather than the trail, because consumeSustain overwrites its whole
    // position and would otherwise lose the trail's x and z.
    sustainGroups.push_back(holder);
    trail->setMesh(builder.ribbon(0));
    trail->setPosition(x, 0, z);
    trail->setMaterial(context->getMaterial("marqo3d.chord.note.sustain"), false);
    setColour(*trail, colour);
}

// Draws a straight ribbon that ends at the note and starts one slide length earlier at the fret it
// comes from. With x = 10 and xFrom = 8 its far end is shifted by -2. Its holder is not added to
// sustainGroups, so consumeSustain leaves it in place.
void NoteView3d::addSlideIn(const brisel::Vector4f& colour, float x, float z, float xFrom,
                            const TimeZoomController& timeZoom) {
    auto n = note.lock();
    if (!n) return;
    // Stays 0 when the event, measure or header is gone, which gives the ribbon no length.
    int64_t ms = 0;
    if (auto event = n->event.lock())
        if (auto measure = event->measure.lock(); measure && measure->header)
            ms = measure->header->ticksToMs(16384);
    const auto length = static_cast<float>(static_cast<double>(ms) * timeZoom.value / 1000.0);
    const float hw = shape.halfSize;
    const float d = xFrom - x;
    auto holder = brisel::Node::createChild(group.lock(), 0);
    auto ribbon = brisel::Node::createChild(holder, 0);
    brisel::MeshBuilder builder;
    builder.reserveRibbon(2);
    builder.addRibbonPoint({d - hw, -length, 0}, {0, 1}, {d + hw, -length, 0}, {1, 1});
    builder.addRibbonPoint({-hw, 0, 0}, {0, 0}, {hw, 0, 0}, {1, 0});
    ribbon->setMesh(builder.ribbon(0));
    ribbon->setPosition(x, 0, z);
    ribbon->setMaterial(context->getMaterial("marqo3d.chord.note.slidein"), false);
    setColour(*ribbon, colour);
}

void NoteView3d::setColor(const brisel::Vector4f& colour) {
    // Recolours the body alone; trails and marks keep the colour they were built with.
    if (auto b = body.lock()) setColour(*b, colour);
}

// Sets positions from t instead of adding to them, so repeated or backward calls are fine. With a
// sustainLength of 8, t = 0.25 puts the trail holders at y = -2.
void NoteView3d::consumeSustain(float t) {
    bool any = false;
    for (const auto& weak : sustainGroups) {
        auto holder = weak.lock();
        if (!holder) continue;
        any = true;
        holder->setPosition(0, -shape.sustainLength * t, 0);
    }
    // Without a living trail the body stays where it is.
    if (!any) return;
    if (auto b = body.lock()) {
        // The trail was built with tremolo, but the body follows the shape without it.
        const auto [dz, dx] = sustainOffset(t, false);
        b->setPosition(dx, 0, dz);
    }
}

std::pair<float, float> NoteView3d::sustainOffset(float t, bool withTremolo) const {
    if (note.expired()) return {0.0F, 0.0F};
    return shape.offset(t, withTremolo);
}

}  // namespace marqo
