/*
 * Draws one tablature note as a small subtree of scene nodes and animates its bar when it is
 * played. build() follows the weak links from the note up to its track, turns times into pixels
 * with the current zoom, and hands the results to a short-lived NoteBuild, whose methods add the
 * bar, text and technique marks. They share its measurements, and fretNumber must run before the
 * slide stroke, which starts where the number ends. What outlives the build is the weak link to
 * the bar, which onPlayAction uses for the highlight.
 */
#include "views/NoteView2d.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/context/AppContext.h"
#include "audio/TimeZoomController.h"
#include "document/model/Event.h"
#include "document/model/Measure.h"
#include "document/model/MeasureHeader.h"
#include "document/model/Note.h"
#include "document/model/Track.h"
#include "engine/core/Animation.h"
#include "engine/core/Uniform.h"
#include "engine/resources/MeshBuilder.h"
#include "engine/scene/Font.h"
#include "engine/scene/Node.h"
#include "views/MeasureConfig.h"
#include "views/StripGeometry.h"

namespace marqo {

namespace {

constexpr int32_t kBarLayer = 10;
constexpr int32_t kLegatoLayer = 20;
// A sixteenth note: the length of a slide in from or out to no note.
constexpr int32_t kSlideTicks = 16384;

// False both for a link that was never set and for one whose note is gone.
bool alive(const std::weak_ptr<Note>& link) {
    return !link.expired();
}

// Everything one build needs, worked out once.
struct NoteBuild {
    AppContext& context;
    const MeasureConfig& config;
    Note& note;
    MeasureHeader& header;
    std::string prefix;
    float d = 0;
    // Pixel measures: xe is the event's start within the measure, we the event's width, wn the
    // note's own width, which limits the fret number.
    float xe = 0;
    float we = 0;
    float wn = 0;
    std::shared_ptr<brisel::Node> node;
    // Right end and width of the fret number after shrinking. Both stay 0 when fretNumber is not
    // called, so a slide from a tied note starts at the bar's beginning.
    float textEnd = 0;
    float textWidth = 0;

    std::shared_ptr<brisel::Material> material(const std::string& suffix) {
        return context.getMaterial(prefix + suffix);
    }
    brisel::Font font(const std::string& suffix) { return brisel::Font(material(suffix)); }

    // A unit-square piece of the duration bar over x..x + w, a line distance high above N.
    void barPiece(const std::shared_ptr<brisel::Node>& piece, const std::string& suffix, float x, float w) {
        piece->setMaterial(material(suffix), false);
        piece->setMesh(brisel::MeshBuilder().unitXY(0));
        piece->setLayer(kBarLayer, false);
        strip::placeScaled(*piece, w, d, 1, x, -d, 0);
    }

    // Builds the bar from up to three pieces, so that an end joined to a neighbouring note has no
    // cap. A free note with we = 60 and d = 20 gets a left cap of 10, a right cap of 10 and a
    // middle of 40. Returns the parent of the pieces, or the single piece itself, as the node to
    // highlight.
    std::shared_ptr<brisel::Node> durationBar() {
        auto bar = brisel::Node::createChild(node, brisel::Node::kTransparent);
        const bool byFret = config.useFretsColors;
        brisel::Vector4f colour = MeasureConfig::paletteColor(
            byFret ? config.fretColors : config.stringColors, byFret ? note.fret : note.string);
        if (note.isPalmMuted()) {
            colour.x *= config.palmDimFactor;
            colour.y *= config.palmDimFactor;
            colour.z *= config.palmDimFactor;
        }
        const bool continuesRight = alive(note.tieNext) || alive(note.legatoNext) || note.hasSlideTarget();
        const bool continuedLeft =
            alive(note.tiePrevious) || alive(note.legatoPrevious) || alive(note.slideOrigin);
        // A bar that runs on to the next note is lengthened to cover the gap before it.
        const float length = continuesRight ? we + config.durationGapCover : we;
        if (continuesRight || continuedLeft || we > d) {
            // The left cap takes its share first and the right cap is held to what remains, so the
            // pieces never exceed a very short bar.
            const float left = continuedLeft ? 0 : std::min(length, d / 2);
            const float right = continuesRight ? 0 : std::min(length - left, d / 2);
            if (!continuedLeft)
                barPiece(brisel::Node::createChild(bar, brisel::Node::kTransparent), ".note.duration.left", 0,
                         left);
            if (!continuesRight)
                barPiece(brisel::Node::createChild(bar, brisel::Node::kTransparent), ".note.duration.right",
                         length - right, right);
            if (length - left - right > 0)
                barPiece(brisel::Node::createChild(bar, brisel::Node::kTransparent), ".note.duration.middle",
                         left, length - left - right);
        } else {
            barPiece(bar, ".note.duration", 0, length);
        }
        bar->setUniform(brisel::Uniform("color", colour), true);
        return bar;
    }

    void legatoMark(const wchar_t* letter) {
        auto background = brisel::Node::createChild(node, brisel::Node::kTransparent);
        background->setMaterial(material(".note.ph.background"), false);
        background->setMesh(brisel::MeshBuilder().unitXY(0));
        // Centres the background on the event's start: with d = 20 it covers x from -5 to 5 and y
        // from -23 to -13.
        strip::placeScaled(*background, d / 2, d / 2, 1, -d / 4, -0.9f * d - d / 4, 0.01f);
        background->setLayer(kLegatoLayer, false);
        auto text = brisel::Node::createChild(node, 0);
        font(".note.ph.font").createText(text, letter, 0, 0, 0, d / 2);
        text->setPosition(0, -0.8f * d, 0.02f);
    }

    std::wstring fretText() const {
        if (note.dead && note.fret == 0) return L"X";
        switch (note.harmonicType) {
            case 0:
                return std::to_wstring(note.fret);
            case 1:
                return L"<" + std::to_wstring(note.fret) + L">";
            case 2:
                // The cast drops the fraction: fret 2 with a sum of 5.2 reads 2<5>.
                return std::to_wstring(note.fret) + L"<" +
                       std::to_wstring(static_cast<int64_t>(note.fret + note.harmonicFret)) + L">";
            default:
                return {};
        }
    }

    void fretNumber() {
        const float height = 0.9f * d;
        auto text = brisel::Node::createChild(node, 0);
        const float w = font(".note.frets.font").createText(text, fretText(), 1, 1, 0, height).width;
        // Shrinks the number when it and a margin of d / 4 on both sides exceed the note's width.
        // With d = 20, w = 30 and wn = 20, k is 0.5, the text starts at 2.5 and textEnd becomes
        // 17.5.
        const float k = w + d / 2 > wn ? wn / (w + d / 2) : 1.0f;
        const auto place = [&](brisel::Node& n, float z) {
            n.setScale(k, k, k);
            // The (1 - k) * d / 2 term lifts shrunk text by half the height it lost, keeping it
            // near the middle of the line.
            n.setPosition(k * d / 4, (1 - k) * d / 2 + d / 8 - d, z);
        };
        place(*text, 0.2f);
        if (note.dead) {
            auto muted = brisel::Node::createChild(node, 0);
            font(".note.frets.muted.font").createText(muted, L"X", 1, 1, 0, height);
            place(*muted, 0.21f);
        }
        textEnd = k * d / 4 + k * w;
        textWidth = k * w;
    }

    // Draws an arrow for each change of bend value. A point that repeats the value draws nothing
    // but moves the start of the next change, so a held bend does not widen the following arrow.
    void bendArrows() {
        float prevPos = 0;
        float prevValue = 0;
        for (const BendPoint& point : *note.bend) {
            if (point.value == prevValue) {
                prevPos = point.position;
                continue;
            }
            auto arrow = brisel::Node::createChild(node, brisel::Node::kTransparent);
            const bool prebend = point.position == 0 && point.value > 0;
            arrow->setMaterial(material(prebend ? ".note.bend.prebend" : ".note.bend"), false);
            const bool release = point.value == 0;
            arrow->setMesh(brisel::MeshBuilder().flat2dXY(
                {-1, 0}, {-1, 0}, {0, 1},
                release ? brisel::MeshBuilder::Pair{1, 0} : brisel::MeshBuilder::Pair{0, 1}, 0, 0));
            // A release ends at value 0, so its height comes from the value it leaves.
            const float h = (release ? prevValue : point.value) * 2 * d;
            const float sw = (point.position - prevPos) * we;
            // Keeps the width between h / 2 and h. With h = 40, a span of 50 gives 40, a span of
            // 10 gives 20, and a prebend, whose span is 0, also gives 20.
            const float w = h < sw ? h : (sw < h / 2 ? h / 2 : sw);
            strip::placeScaled(*arrow, w, h, 1, point.position * we, -d, 0.3f);
            prevPos = point.position;
            prevValue = point.value;
        }
    }

    void slideStroke(bool descending, const std::string& suffix, float x, float width) {
        auto stroke = brisel::Node::createChild(node, brisel::Node::kTransparent);
        stroke->setMaterial(material(suffix), false);
        stroke->setMesh(brisel::MeshBuilder().unitCXYWithUv(
            {0, 1}, descending ? brisel::MeshBuilder::Pair{0, 1} : brisel::MeshBuilder::Pair{1, 0}, 0));
        // x is the stroke's left edge, while the placement takes its middle.
        strip::placeScaled(*stroke, width, 0.6f * d, 1, x + width / 2, -d / 2, 0.05f);
    }

    void vibratoWave(float from, float to) {
        auto wave = brisel::Node::createChild(node, brisel::Node::kTransparent);
        wave->setMaterial(material(".note.vibrato"), false);
        // Repeats are counted over the whole event, so a partial wave keeps the same scale and
        // phase. With we = 90 and d = 20 there are 5, and the part from 0.5 to 1 shows repeats 2.5
        // to 5.
        const float repeats = std::ceil(we / d);
        wave->setMesh(brisel::MeshBuilder().flat2dXY({we * from, we * to}, {0.2f * d, 0.8f * d},
                                                     {repeats * from, repeats * to}, {0, 1}, 0, 0));
        wave->setPosition(0, -d, 0.05f);
    }

    void vibrato() {
        if (note.hasVibrato()) {
            vibratoWave(0, 1);
            return;
        }
        if (!note.bend) return;
        bool flag = false;
        float start = 0;
        // Joins neighbouring points with the same vibrato flag into one wave: on at 0.25, still on
        // at 0.5 and off at 0.75 gives a single wave from 0.25 to 0.75. A wave still open after
        // the last point runs to the event's end.
        for (const BendPoint& point : *note.bend) {
            if (point.vibrato == flag) continue;
            if (flag) vibratoWave(start, point.position);
            flag = point.vibrato;
            start = point.position;
        }
        if (flag) vibratoWave(start, 1);
    }
};

}  // namespace

NoteView2d::NoteView2d(std::weak_ptr<Note> note_, std::weak_ptr<EventView2d> eventView_,
                       std::shared_ptr<AppContext> context_, std::shared_ptr<TimeZoomController> timeZoom_)
    : context(std::move(context_)),
      eventView(std::move(eventView_)),
      note(std::move(note_)),
      timeZoom(std::move(timeZoom_)) {}

void NoteView2d::build(const std::shared_ptr<brisel::Node>& parent, const MeasureConfig& config) {
    const auto n = note.lock();
    const auto event = n ? n->event.lock() : nullptr;
    const auto measure = event ? event->measure.lock() : nullptr;
    const auto track = measure ? measure->track.lock() : nullptr;
    // Returns before any node is created, so highlightNode keeps its former value.
    if (!track || !measure->header) return;

    NoteBuild b{*context, config, *n, *measure->header, config.materialsPrefix, config.lineDistance, 0, 0, 0,
                nullptr,  0,      0};
    // The zoom is read once here; a later change does not resize what was built.
    const double pps = timeZoom->value;
    b.xe = strip::msToPixels(pps, event->getPositionInMeasureMs());
    b.we = strip::msToPixels(pps, event->getDurationMs());
    b.wn = strip::msToPixels(pps, n->getDurationMs());
    const float slideLength = strip::msToPixels(pps, measure->header->ticksToMs(kSlideTicks));
    const auto strings = static_cast<float>(track->tuning.size());

    b.node = brisel::Node::createChild(parent, 0);
    highlightNode = b.durationBar();
    b.node->setLocalMatrix(strip::rotationX(config.notesRotation));
    // String 0 gets the highest y. With 6 strings and d = 20 it sits at 110 and string 5 at 10;
    // the bar hangs from 0 to -d below that, which centres it on the string's line.
    b.node->setPosition(b.xe, (strings - 1 - static_cast<float>(n->string)) * b.d + b.d / 2, 0.1f);

    if (n->pullOff) b.legatoMark(L"P");
    if (n->hammerOn) b.legatoMark(L"H");
    if (!alive(n->tiePrevious)) b.fretNumber();
    if (n->bend) b.bendArrows();
    if (n->hasSlideTarget()) {
        const auto target = n->slideTarget.lock();
        // An expired target counts as not descending.
        b.slideStroke(target && target->fret < n->fret, ".note.slide", b.textEnd, b.we - b.textWidth);
    }
    // Lies before the note, from -slideLength to 0, and descends when it comes from a higher fret.
    if (n->slideInFret) b.slideStroke(n->fret < *n->slideInFret, ".note.slidein", -slideLength, slideLength);
    if (n->slideOutFret)
        b.slideStroke(*n->slideOutFret < n->fret, ".note.slidein", b.we - slideLength, slideLength);
    b.vibrato();
}

int64_t NoteView2d::getBeginMs() const {
    const auto n = note.lock();
    if (!n) return 0;
    const auto origin = n->getTieOriginNote();
    const auto event = origin ? origin->event.lock() : nullptr;
    return event ? event->getBeginMs() : 0;
}

// The callbacks hold the bar and the counter strongly, so a running highlight does not depend on
// this view staying alive.
void NoteView2d::onPlayAction(const std::shared_ptr<brisel::Animator>& animator, const MeasureConfig&) {
    auto node = highlightNode.lock();
    if (!node) return;
    // Copied into the end callback so that a change of the flag during the animation cannot
    // unbalance the counter.
    const bool overlay = showOnlyWhileHighlighted;
    if (overlay) {
        ++*runningHighlights;
        node->setVisible(true);
    }
    animator->add(brisel::SlideAnimation::create(
        kHighlightMs,
        [node](const std::shared_ptr<brisel::SlideAnimation>&, float progress) {
            node->setUniform(brisel::Uniform("highlight", 1.0f - progress), true);
        },
        [node, overlay, running = runningHighlights] {
            // With two overlapping highlights the first to end lowers the count to 1 and leaves
            // the bar visible; the second hides it.
            if (overlay && --*running <= 0) {
                *running = 0;
                node->setVisible(false);
            }
        }));
}

}  // namespace marqo
