/*
 * Builds the guitar neck as a tree of scene nodes and turns the notes reported to it into light,
 * frame by frame. build has to succeed once before notes are accepted, since their nodes hang
 * under a root it makes. addNoteEvent and addGhostNote fill two lists; update then advances the
 * envelopes, drops entries that are over and lets the remaining ones light wires, numbers, lanes
 * and camera weights. Entry i of the per-fret tables belongs to fret i + 1, between wires i and i
 * + 1.
 */
#include "views/FretBoard.h"

#include <algorithm>

#include "app/context/AppContext.h"
#include "document/model/Event.h"
#include "document/model/Note.h"
#include "engine/resources/MeshBuilder.h"
#include "engine/resources/MeshLoader.h"
#include "engine/scene/Font.h"
#include "engine/scene/Node.h"
#include "foundation/base/Log.h"
#include "foundation/base/TextConversion.h"
#include "views/CameraHighlight.h"
#include "views/Fret.h"
#include "views/FretGeometry.h"
#include "views/FretNumber.h"
#include "views/GhostNote.h"
#include "views/Lane.h"
#include "views/NoteView3d.h"

namespace marqo {

namespace {

// build picks from this table with i % 7, so its length and that divisor must change together.
constexpr ConfigColorKey kStringColorKeys[] = {
    ConfigColorKey::Marqo3dViewStringColor0, ConfigColorKey::Marqo3dViewStringColor1,
    ConfigColorKey::Marqo3dViewStringColor2, ConfigColorKey::Marqo3dViewStringColor3,
    ConfigColorKey::Marqo3dViewStringColor4, ConfigColorKey::Marqo3dViewStringColor5,
    ConfigColorKey::Marqo3dViewStringColor6,
};

}  // namespace

brisel::Matrix4f halfTurnAboutX() {
    brisel::Matrix4f turn;
    turn.m[5] = -1;
    turn.m[10] = -1;
    return turn;
}

// ---- FretBoardEvent ----

FretBoardEvent::FretBoardEvent(FretBoard* owner, int64_t start, int64_t end, std::weak_ptr<Note> sounding)
    : startMs(start), endMs(end), note(std::move(sounding)), board(owner) {}

// When the note is already gone, node stays empty, and the board's next update takes that as the
// sign to drop the event.
void FretBoardEvent::build(FretBoard& owner, const std::shared_ptr<brisel::Node>& parent,
                           const std::shared_ptr<TimeZoomController>& timeZoom) {
    auto n = note.lock();
    if (!n) return;
    auto event = n->event.lock();
    auto child = brisel::Node::createChild(parent, 0);
    node = child;
    // The range handed to the view reaches at least to fret 4: a chord on frets 0 to 2 gives {0,
    // 4}, one on 7 to 9 stays {7, 9}, and a note whose event is gone gets {0, 4}.
    const int lo = event ? std::max(event->getMinFret(), 0) : 0;
    const int hi = event ? std::max(event->getMaxFret(), 4) : 4;
    noteView = NoteView3d::create(owner.appContext, n, true, child, owner, {lo, hi},
                                  {0, static_cast<int>(owner.numFrets)}, timeZoom);
}

// If the note object has gone, this does nothing more, but the event keeps its node and its place
// in the list until its end time has passed.
void FretBoardEvent::update(int64_t nowMs, AppContext& appContext) {
    auto n = note.lock();
    if (!n) return;
    Config& config = appContext.config;
    const float b =
        noteBrightness(startMs, endMs, nowMs, config.getCachedInt(ConfigIntKey::Marqo3dViewAttackTimeMs),
                       config.getCachedInt(ConfigIntKey::Marqo3dViewReleaseTimeMs));
    // Palm muting dims only the note's own view; the string gets the undimmed b.
    const float dim =
        n->isPalmMuted() ? config.getCachedFloat(ConfigFloatKey::Marqo3dViewPalmDimFactor) : 1.0F;
    const brisel::Vector4f c = board->stringColor(n->string);
    if (noteView) {
        noteView->setColor({c.x * b * dim, c.y * b * dim, c.z * b * dim, c.w});
        // A note of no length is over at once.
        const float t = endMs == startMs ? 1.0F
                                         : static_cast<float>(static_cast<double>(nowMs - startMs) /
                                                              static_cast<double>(endMs - startMs));
        // Progress through the sustain: a note from 1000 to 3000 ms gives 0.25 at 1500 ms. The
        // zero-length case is split off above because it would divide by zero.
        noteView->consumeSustain(t);
    }
    // Overwrites whatever was set before, so of two events on one string the later in the board's
    // list decides.
    board->setStringBrightness(n->string, b);
}

// The reset makes node expired at once, which is how the board's update recognises an event to
// remove, even if something else still holds the child.
void FretBoardEvent::stop() {
    if (auto alive = node.lock()) alive->removeFromParent();
    node.reset();
}

// ---- FretBoard ----

FretBoard::FretBoard(std::shared_ptr<AppContext> context, std::shared_ptr<brisel::Animator> anim)
    : appContext(std::move(context)), animator(std::move(anim)) {
    Config& config = appContext->config;
    const int64_t configured = config.get("marqo3dView/numFrets").asInt();
    // 0 becomes 1 and 100 becomes 64. At least one fret means at least two wires, so the strings
    // have a stretch of neck to span.
    numFrets = std::clamp<int64_t>(configured, 1, kMaxFrets);
    if (numFrets != configured)
        logWarning("marqo3dView/numFrets " + std::to_string(configured) + " is outside 1.." +
                   std::to_string(kMaxFrets) + "; using " + std::to_string(numFrets));
    firstFretSize = config.get("marqo3dView/firstFretSize").asDouble();
    fretSizeFactor = config.get("marqo3dView/fretSizeFactor").asDouble();
}

// The new tree hangs under parent from the start, beside the old one, while its tables grow in
// locals. The members still describe the old board until the swap, so positions are read from the
// locals here, and a new step that can throw belongs above that point.
void FretBoard::build(const std::shared_ptr<brisel::Node>& parent, int stringCount,
                      const std::shared_ptr<TimeZoomController>& zoom) {
    timeZoom = zoom;
    Config& config = appContext->config;
    auto newRoot = brisel::Node::createChild(parent, 0);
    try {
        const float d = config.getCachedFloat(ConfigFloatKey::Marqo3dViewStringsDistance);
        // The edges lie half a spacing outside the outer strings: six strings at distance 1 sit at
        // 1 to 6, so the neck runs from 0.5 to 6.5.
        const float newTopZ = static_cast<float>(stringCount) * d + d * 0.5F;
        const float newBottomZ = d * 0.5F;
        std::vector<float> positions = fretPositionsFor(numFrets, firstFretSize, fretSizeFactor);

        std::vector<std::shared_ptr<Fret>> newFrets;
        for (int64_t i = 0; i <= numFrets; ++i)
            newFrets.push_back(Fret::create(appContext, static_cast<int>(i), newRoot,
                                            positions[static_cast<size_t>(i)], newTopZ, newBottomZ));

        // Strings: one mesh and material for all, stretched over the neck.
        std::vector<float> zs;
        std::vector<brisel::Vector4f> colours;
        std::vector<std::weak_ptr<brisel::Node>> nodes;
        const float w = config.getCachedFloat(ConfigFloatKey::Marqo3dViewFretWidth);
        auto stringMesh = brisel::MeshLoader::load(appContext->assets, L"mesh/string.obj", 0);
        auto stringMaterial = appContext->getMaterial("marqo3d.fretboard.string");
        for (int i = 0; i < stringCount; ++i) {
            auto node = brisel::Node::createChild(newRoot, 0);
            brisel::Matrix4f stretch;
            stretch.m[0] = positions.back() - positions.front();
            stretch.m[5] = w * 0.5F;
            stretch.m[10] = w * 0.5F;
            node->setLocalMatrix(stretch);
            const float z = static_cast<float>(i + 1) * d;
            zs.push_back(z);
            const auto colour =
                brisel::Vector4f::fromPackedRgb(config.getCachedColor(kStringColorKeys[i % 7]), 1);
            colours.push_back(colour);
            node->setPosition(positions.front(), 0, z);
            node->setMesh(stringMesh);
            node->setMaterial(stringMaterial, false);
            node->setUniform(brisel::Uniform("color", colour), false);
            nodes.push_back(node);
        }

        // Inlay dots: character j of the inlay string for fret j + 1.
        const std::string inlay = config.get("marqo3dView/inlay").asString();
        brisel::MeshBuilder builder;
        auto dot = builder.flatXZ({0.0F, 1.0F}, {0.0F, 1.0F}, 0, 0, 0, 0, -d, d);
        auto dotMaterial = appContext->getMaterial("marqo3d.fretboard.inlay");
        for (size_t j = 0; j < inlay.size(); ++j) {
            if (inlay[j] < '1' || inlay[j] > '9') continue;
            const int n = inlay[j] - '0';
            const float x =
                j + 1 < positions.size() ? (positions[j] + positions[j + 1]) * 0.5F : positions.front();
            for (int k = 1; k <= n; ++k) {
                auto node = brisel::Node::createChild(newRoot, brisel::Node::kTransparent);
                node->setMesh(dot);
                node->setMaterial(dotMaterial, false);
                // Spaces the dots evenly about the middle of the neck: with edges 0.5 and 6.5 one
                // dot lands at 3.5, two at about 2.33 and 4.67.
                node->setPosition(x, 0,
                                  (newTopZ + newBottomZ) * static_cast<float>(k) / static_cast<float>(n + 1));
            }
        }

        std::vector<std::shared_ptr<FretNumber>> numbers;
        std::vector<std::shared_ptr<Lane>> newLanes;
        std::vector<std::shared_ptr<CameraHighlight>> cameras;
        // The three tables grow in step, so index f - 1 means fret f in each; lightFret and the
        // lane loop in update rely on that.
        for (int f = 1; f <= numFrets; ++f) {
            numbers.push_back(FretNumber::create(appContext, f, newRoot, fretCenterOf(positions, f)));
            newLanes.push_back(Lane::create(appContext, {positions[f - 1], positions[f]}));
            cameras.push_back(CameraHighlight::create(appContext));
        }
        auto newEventRoot = brisel::Node::createChild(newRoot, 0);

        // Everything made: the new board replaces the old one in one step.
        if (root) root->removeFromParent();
        root = newRoot;
        eventRoot = newEventRoot;
        // Events and ghosts are not carried over to the new board; a note still sounding shows
        // again only when it is reported again.
        ghostNotes.clear();
        events.clear();
        topZ = newTopZ;
        bottomZ = newBottomZ;
        fretPositions = std::move(positions);
        frets = std::move(newFrets);
        stringPositions = std::move(zs);
        stringColors = std::move(colours);
        stringNodes = std::move(nodes);
        fretNumbers = std::move(numbers);
        lanes = std::move(newLanes);
        cameraHighlights = std::move(cameras);
    } catch (...) {
        // The half-made tree already hangs under parent, so dropping the local pointer alone would
        // leave it beside the old board.
        newRoot->removeFromParent();
        throw;
    }
}

// i counts frets from zero and must be below the number of fret numbers; the wire at i + 1 then
// exists because there is one more wire than frets. Lanes are left out, since their distance also
// depends on the neighbouring frets.
void FretBoard::lightFret(size_t i, int64_t nowMs, int64_t distanceMs) {
    frets[i]->highlight(nowMs, distanceMs);
    frets[i + 1]->highlight(nowMs, distanceMs);
    fretNumbers[i]->highlight(nowMs, distanceMs);
    cameraHighlights[i]->highlight(nowMs, distanceMs);
}

// The order matters. Envelopes advance before this frame's highlights reach them, strings fall
// back to half brightness before the events brighten theirs, and finished entries leave the lists
// before these are read for light.
void FretBoard::update(int64_t nowMs) {
    for (const auto& fret : frets) fret->update(nowMs);
    for (const auto& number : fretNumbers) number->update(nowMs);
    for (const auto& lane : lanes) lane->update(nowMs);
    for (const auto& camera : cameraHighlights) camera->update(nowMs);

    for (size_t i = 0; i < stringNodes.size(); ++i) setStringBrightness(static_cast<int>(i), 0.5F);

    for (const auto& event : events) {
        // Both ends count as sounding. An event whose start still lies ahead is stopped as well,
        // so addNoteEvent suits only notes that have begun.
        if (nowMs > event->endMs || nowMs < event->startMs)
            event->stop();
        else
            event->update(nowMs, *appContext);
    }
    for (const auto& ghost : ghostNotes) ghost->update(*this, root, nowMs);
    // Removal waits for the loops above to finish, because erasing inside a range-for would
    // invalidate its iterator.
    events.remove_if([](const std::shared_ptr<FretBoardEvent>& e) { return e->node.expired(); });
    ghostNotes.remove_if([](const std::shared_ptr<GhostNote>& g) { return !g->isShown(); });

    // The committed lists, not the configured count: they were made together by the last build.
    const size_t lit = fretNumbers.size();
    std::vector<int64_t> dist(lit, kNoDistance);
    const auto inRange = [lit](int f) { return f > 0 && static_cast<size_t>(f) < lit; };
    for (const auto& event : events) {
        auto n = event->note.lock();
        if (!n || !inRange(n->fret)) continue;
        lightFret(static_cast<size_t>(n->fret - 1), nowMs, 0);
        dist[static_cast<size_t>(n->fret - 1)] = 0;
    }
    for (const auto& ghost : ghostNotes) {
        if (!inRange(ghost->fret)) continue;
        const int64_t t = ghost->startMs - nowMs;
        lightFret(static_cast<size_t>(ghost->fret - 1), nowMs, t);
        dist[static_cast<size_t>(ghost->fret - 1)] = t;
    }
    const std::vector<int64_t> laneDist = laneDistances(dist);
    for (size_t i = 0; i < laneDist.size(); ++i)
        if (laneDist[i] != kNoDistance) lanes[i]->highlight(nowMs, laneDist[i]);

    // The name stays while any note is left in the list, so it outlasts the single notes of a
    // chord.
    if (events.empty()) clearChordName();
}

// Reporting a note again while its event is listed changes nothing, so the flares do not restart.
// The first note of a chord draws the name; the others find the same name and lowest fret and
// leave the text standing.
void FretBoard::addNoteEvent(int64_t startMs, int64_t endMs, const std::shared_ptr<Note>& note) {
    if (!eventRoot || !note) return;
    for (const auto& event : events)
        if (event->note.lock() == note) return;
    auto e = std::make_shared<FretBoardEvent>(this, startMs, endMs, note);
    e->build(*this, eventRoot, timeZoom);

    if (auto event = note->event.lock()) {
        const std::wstring name = wideFromUtf8(event->getChordName());
        const int lo = event->getMinFret();
        // A chord on frets 5 to 7 is bounded by wires 4 and 7, that is lo - 1 and hi. With lo at 0
        // there is no wire to its left, so the name is left as it is.
        if (lo - 1 >= 0 && static_cast<size_t>(lo - 1) < frets.size()) {
            frets[static_cast<size_t>(lo - 1)]->playFlare(*animator);
            if (!(chordName == name && lo == chordFret + 1)) {
                clearChordName();
                if (!name.empty()) {
                    auto c = brisel::Node::createChild(root, 0);
                    createChordName(c, name, lo);
                    chordNode = c;
                    chordName = name;
                    // Holds a wire index, hence the + 1 in the comparison above. The cleared value
                    // -1 cannot match there, because lo is at least 1.
                    chordFret = lo - 1;
                }
            }
        }
        const int hi = event->getMaxFret();
        if (hi >= 0 && static_cast<size_t>(hi) < frets.size())
            frets[static_cast<size_t>(hi)]->playFlare(*animator);
    }
    events.push_back(e);
}

// Open strings get no ghost. startMs is not compared, so a ghost already listed for the same kind,
// string and fret keeps its time, and a later one is refused until update has dropped the first.
void FretBoard::addGhostNote(int kind, int64_t startMs, int string, int fret) {
    if (fret <= 0 || fret >= numFrets) return;
    for (const auto& ghost : ghostNotes)
        if (ghost->fret == fret && ghost->string == string && ghost->kind == kind) return;
    ghostNotes.push_back(GhostNote::create(kind, startMs, string, fret));
}

void FretBoard::createChordName(const std::shared_ptr<brisel::Node>& parent, const std::wstring& name,
                                int fret) {
    Config& config = appContext->config;
    const int b = std::max(fret, 1);
    const float x = static_cast<size_t>(b) < fretPositions.size() ? fretPositions[static_cast<size_t>(b - 1)]
                                                                  : fretPositions.front();
    const float z = topZ + config.getCachedFloat(ConfigFloatKey::Marqo3dViewStringsDistance);
    auto node = brisel::Node::createChild(parent, 0);
    brisel::Font font(appContext->getMaterial("marqo3d.chord.chordname.font"));
    font.createTextXZ(node, name, 2, 0, 0,
                      config.getCachedFloat(ConfigFloatKey::Marqo3dViewChordNameTextSize));
    node->setLocalMatrix(halfTurnAboutX());
    node->setPosition(x, 0, z);
}

// Name and fret are reset along with the node, so the same chord struck later draws its text anew.
void FretBoard::clearChordName() {
    if (auto node = chordNode.lock()) node->removeFromParent();
    chordNode.reset();
    chordName.clear();
    chordFret = -1;
}

void FretBoard::addBarLine(const std::shared_ptr<brisel::Node>& parent, bool measure, float y) {
    for (const auto& lane : lanes) lane->addBarLine(parent, measure, y);
}

void FretBoard::setStringBrightness(int string, float factor) {
    if (string < 0 || static_cast<size_t>(string) >= stringNodes.size()) return;
    auto node = stringNodes[static_cast<size_t>(string)].lock();
    if (!node) return;
    // Scales the base colour stored by build and not the uniform set last, so repeated calls do
    // not add up.
    const brisel::Vector4f& c = stringColors[static_cast<size_t>(string)];
    node->setUniform(brisel::Uniform("color", brisel::Vector4f(c.x * factor, c.y * factor, c.z * factor, 1)),
                     false);
}

// Before the first build fretPositions holds only wire 0, so this query and the next two treat
// each fret as out of range.
std::pair<float, float> FretBoard::fretSpan(int fret) const {
    return fretSpanOf(fretPositions, fret);
}
float FretBoard::fretCenter(int fret) const {
    return fretCenterOf(fretPositions, fret);
}
float FretBoard::fretSize(int fret) const {
    return fretSizeOf(fretPositions, fret);
}
// Computed from the configured sizes instead of the wires, so it takes fractions, works before
// build and is not limited to the frets on the neck.
float FretBoard::positionAt(double fret) const {
    return positionAtFret(fret, firstFretSize, fretSizeFactor);
}

// The empty case comes first because size() - 1 would wrap round and there would be no element to
// return.
float FretBoard::stringZ(int string) const {
    if (stringPositions.empty()) return 0;
    return stringPositions[static_cast<size_t>(std::clamp<int64_t>(string, 0, stringPositions.size() - 1))];
}

brisel::Vector4f FretBoard::stringColor(int string) const {
    if (stringColors.empty()) return {1, 1, 1, 1};
    return stringColors[static_cast<size_t>(std::clamp<int64_t>(string, 0, stringColors.size() - 1))];
}

}  // namespace marqo
