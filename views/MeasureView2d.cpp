/*
 * Builds the scene nodes of one tablature measure when it first comes into view, and passes
 * playback intervals to its events. `show` creates the root node, then `build` adds bars, labels
 * and marks, `createDurations` walks the events, and `stringLines` adds the lines. Widths, zoom
 * and line thickness are baked in at that moment, so a change to them shows only after `clear` and
 * another `show`. The event walk also records `latestEvent` and `firstEventTiedIn`, which let
 * `playRange` pass over a measure without visiting its event views.
 */
#include "views/MeasureView2d.h"

#include <iomanip>
#include <sstream>
#include <string>

#include "app/context/AppContext.h"
#include "audio/PlaybackPosController.h"
#include "audio/TimeZoomController.h"
#include "document/model/Document.h"
#include "document/model/Event.h"
#include "document/model/Measure.h"
#include "document/model/MeasureHeader.h"
#include "document/model/Section.h"
#include "document/model/Track.h"
#include "engine/core/Uniform.h"
#include "engine/resources/MeshBuilder.h"
#include "engine/scene/Font.h"
#include "engine/scene/Material.h"
#include "engine/scene/Node.h"
#include "foundation/base/TextConversion.h"
#include "views/EventView2d.h"
#include "views/LyricRoom.h"
#include "views/MeasureConfig.h"
#include "views/StripGeometry.h"
#include "views/TrackViewPlayback.h"

namespace marqo {

namespace {

using brisel::MeshBuilder;
using brisel::Node;

// The end-lock mark: its centre's height above the top string and half its side, in line
// distances.
constexpr float kLockRow = 3;
constexpr float kLockHalf = 1.0f / 3;
// The smallest factor a track name is shrunk by to fit; below it the name is left out.
constexpr float kSmallestTrackName = 0.2f;

// "mm:ss.mmm" into a stream whose fill character is '0'.
void writeClock(std::wostringstream& out, int64_t ms) {
    // A stream's width applies to the next item only, so it is set for each number, while the fill
    // character stays. 83456 ms is written as 01:23.456; minutes are not carried into hours, so an
    // hour reads 60:00.000.
    out << std::setw(2) << ms / 60000 << L":" << std::setw(2) << (ms / 1000) % 60 << L"." << std::setw(3)
        << ms % 1000;
}

// Each quad gets the same mesh; its size and place come from the caller, usually through
// `strip::placeScaled`.
std::shared_ptr<Node> quad(const std::shared_ptr<Node>& parent, int32_t flags,
                           const std::shared_ptr<brisel::Material>& material) {
    auto node = Node::createChild(parent, flags);
    node->setMaterial(material, false);
    node->setMesh(MeshBuilder().unitXY(0));
    return node;
}

}  // namespace

MeasureView2d::MeasureView2d(std::shared_ptr<AppContext> context_, std::weak_ptr<Measure> measure_,
                             const MeasureConfig& config_, std::shared_ptr<TimeZoomController> timeZoom_)
    : context(std::move(context_)),
      measure(std::move(measure_)),
      timeZoom(std::move(timeZoom_)),
      config(&config_) {
    lineWidths = {config->lineThicknes, config->lineThicknes};
    beatMaterial = context->getMaterial(config->materialsPrefix + ".measure.beat");
    barlineMaterial = context->getMaterial(config->materialsPrefix + ".measure.barline");
}

MeasureView2d::~MeasureView2d() {
    context->removeNode(std::move(node));
}

void MeasureView2d::updateVisibility(const std::shared_ptr<Node>& parent, const Rect& visible) {
    // The position is written on every call, so an owner can shift the measure by changing `rect`
    // without a rebuild. `show` returns true only with a node in place.
    if (show(parent, visible)) node->setPosition(rect.left, rect.top, 0);
}

bool MeasureView2d::show(const std::shared_ptr<Node>& parent, const Rect& visible) {
    if (visible.right < rect.left || rect.right < visible.left) {
        // Hiding keeps the built nodes, so scrolling back costs no rebuild.
        if (node) node->setVisible(false);
        return false;
    }
    if (!node) {
        const auto m = measure.lock();
        // A measure that is gone or has no header leaves `node` empty, so the next call tries
        // again. The check comes before the node is created; otherwise an empty node would count
        // as built.
        if (!m || !m->header) return false;
        const auto document = m->getDocument();
        node = Node::createChild(parent, 0);
        build(*m);
        createDurations(*m, document ? document->getSelectedLyricLine() : 0);
        stringLines(*m);
    }
    node->setVisible(true);
    return true;
}

void MeasureView2d::build(Measure& m) {
    const float d = config->lineDistance;
    const float t = lineWidths.barLine;
    const std::string& prefix = config->materialsPrefix;
    const float w = rect.right - rect.left;
    const float h = rect.bottom - rect.top;
    MeasureHeader& header = *m.header;
    const auto track = m.track.lock();
    const int64_t strings = track ? static_cast<int64_t>(track->tuning.size()) : 0;
    const auto font = [&](const std::string& name) { return brisel::Font(context->getMaterial(name)); };

    const auto start = Node::createChild(node, 0);
    const auto end = Node::createChild(node, 0);
    startGroup = start;
    endGroup = end;
    strip::placeScaled(*quad(start, 0, barlineMaterial), t, h, 1, 0, 0, 0);
    strip::placeScaled(*quad(end, 0, barlineMaterial), t, h, 1, 0, 0, 0);
    // Moved in by the line's thickness so that the closing bar line ends at the measure's right
    // edge: a width of 200 and a thickness of 1 put it at 199. What is attached to this group,
    // such as the lock mark, moves along with it.
    end->setPosition(w - t, 0, 0);

    if (header.index == 0 && track) {
        brisel::Font tuning = font(prefix + ".track.tuning.font");
        for (int64_t i = 0; i < strings; ++i) {
            auto text = Node::createChild(start, 0);
            // Rows run from the top down while string numbers run from the bottom up, matching
            // `stringLines`: with 6 strings, row 0 names string 5 and row 5 names string 0.
            tuning.createText(text, track->getStringNoteName(static_cast<int32_t>(strings - 1 - i)), 0, 0, 0,
                              d);
            text->setPosition(-1.2f * d, static_cast<float>(i) * d + 0.1f * d, 0);
        }
        if (config->showTrackName) {
            brisel::Font nameFont = font(prefix + ".track.name.font");
            const std::wstring name = wideFromUtf8(track->name);
            // Shrunk about its right end and middle when it would reach past the view's left edge
            // at the song's start; left out where even that would leave it too small to read (the
            // HUD names the track as well).
            const float width = nameFont.measureLines(name, 2 * d).maxWidth;
            // The width was measured at the same text size that is drawn below, so the ratio fits
            // exactly. A room of 80 for a width of 200 gives 0.4 and the name is drawn; a room of
            // 30 gives 0.15 and it is left out.
            const float k = trackNameRoom > 0 && width > trackNameRoom ? trackNameRoom / width : 1.0f;
            if (k >= kSmallestTrackName) {
                auto text = Node::createChild(start, 0);
                nameFont.createText(text, name, 2, 0, 0, 2 * d);
                text->setScale(k, k, k);
                text->setPosition(-4 * d, static_cast<float>(strings) * d * 0.5f + 0.1f * d, 0);
            }
        }
    }

    const int32_t beats = header.numerator.load();
    // Starts at 1 because the opening bar line already marks the first beat. Each line is centred
    // on its beat: 4 beats in a width of 400 with a thickness of 1 give 99.5, 199.5 and 299.5. A
    // numerator of 1 or less draws none.
    for (int32_t i = 1; i < beats; ++i) {
        strip::placeScaled(*quad(node, 0, beatMaterial), t, h, 1,
                           w * static_cast<float>(i) / static_cast<float>(beats) - t / 2, 0, 0);
    }

    const int64_t lockMs = header.endLockMs.load();
    // A lock time of 0 or less means that there is no lock to mark.
    if (config->showEndingTimeLock && lockMs > 0) {
        auto lock = Node::createChild(end, Node::kTransparent);
        lock->setMaterial(context->getMaterial("overview.lock"), false);
        lock->setMesh(MeshBuilder().flat2dXY({-kLockHalf * d, kLockHalf * d}, {-kLockHalf * d, kLockHalf * d},
                                             {0, 1}, {0, 1}, 0, 0));
        lock->setPosition(0, -kLockRow * d, 0);
        const bool showLock = context->config.getCachedBool(Config::BoolKey::DebugOverviewShowLockTime);
        const bool showReal = context->config.getCachedBool(Config::BoolKey::DebugOverviewShowRealTime);
        // Each debug setting adds its own line, with the lock time above the measure's actual end;
        // with both off, no label node is made.
        if (showLock || showReal) {
            std::wostringstream text;
            text.fill(L'0');
            if (showLock) writeClock(text, lockMs);
            if (showLock && showReal) text << L"\n";
            if (showReal) writeClock(text, header.getEndMs());
            auto label = Node::createChild(lock, 0);
            label->setPosition(d, 0, 0);
            font("overview.debug.lock.text").createText(label, text.str(), 1, 0, 0, 2 * d / 3);
        }
    }

    const auto section = header.section.lock();
    if (config->showSectionName && section && header.isSectionStart()) {
        auto text = Node::createChild(start, Node::kTransparent);
        font(prefix + ".measure.sectionname.font").createText(text, wideFromUtf8(section->name), 1, 2, 0, d);
        text->setLocalMatrix(strip::rotationX(config->notesRotation));
        // A strip with end-lock marks (the overview) has its bar handles centred two line
        // distances up: the label stands on their top edge, so that they do not cover it.
        const float handle =
            static_cast<float>(context->config.getCachedInt(Config::IntKey::OverviewDraggableHeight));
        // Negative y lies above the top string. With a line distance of 10 and a handle height of
        // 20, the label goes to -20 - 10 - 1 = -31; without lock marks it stays at -20.
        const float base = config->showEndingTimeLock ? -2 * d - handle / 2 - 1 : -2 * d;
        text->setPosition(d, base, 0);
    }
}

// Makes one event view per event and, in the same walk, joins neighbouring palm-muted or
// tremolo-picked events into runs. A run is drawn when an event without the property ends it, or
// after the loop if it reaches the end of the measure. Each measure therefore draws its own mark,
// even where the playing goes on into the next.
void MeasureView2d::createDurations(Measure& m, uint64_t lyricLine) {
    const float d = config->lineDistance;
    const std::string& prefix = config->materialsPrefix;
    const double pps = timeZoom->value;
    const auto track = m.track.lock();
    const float lowest = track ? (static_cast<float>(track->tuning.size()) - 1) * d : 0;

    const auto palmMark = [&](float a, float b) {
        auto label = Node::createChild(node, 0);
        label->setPosition(a, -d, 0.2f);
        brisel::Font(context->getMaterial(prefix + ".measure.palmmute.font"))
            .createText(label, L"PM", 1, 1, 0, 0.6f * d);
        float c1 = a + d / 2;
        float c2 = b + 1 - d / 2;
        // The two inner columns of the nine-part box must not cross. For a = 0, b = 30 and a line
        // distance of 10 they are 5 and 21 + 5 = 26; for b = 5 they would be 5 and 1, so both
        // become 3 and the middle part vanishes.
        if (c2 < c1) c1 = c2 = (c1 + c2) / 2;
        auto box = Node::createChild(node, Node::kTransparent);
        box->setMaterial(context->getMaterial(prefix + ".measure.palmmute.background"), false);
        box->setMesh(MeshBuilder().flat9p({a, c1, c2, b + 1}, {-d / 2, 0, lowest, lowest + d / 2},
                                          {0, 0.5f, 0.5f, 1}, {0, 0.5f, 0.5f, 1}, 0, 0));
        box->setPosition(0, 0, 0.05f);
    };
    const auto tremoloMark = [&](float a, float b) {
        auto mark = Node::createChild(node, Node::kTransparent);
        mark->setMaterial(context->getMaterial(prefix + ".measure.note.tremolo"), false);
        // The texture coordinate grows with the run's length, so a longer run shows more of the
        // pattern: with b - a = 30 and a line distance of 10 it goes from 0 to 6.
        mark->setMesh(
            MeshBuilder().flat2dXY({d / 2, (b - a) - d / 2}, {0, d / 2}, {0, 2 * (b - a) / d}, {0, 1}, 0, 0));
        mark->setPosition(a, -2 * d, 0);
    };

    // A run is empty while its two ends are equal.
    float palmStart = 0, palmEnd = 0, tremoloStart = 0, tremoloEnd = 0;
    // The event views get a weak reference because this view owns them; strong references both
    // ways would keep both alive for good.
    const auto self = weak_from_this();
    const std::vector<float> rooms =
        config->showLyrics ? lyricRooms(measure.lock(), lyricLine, pps, EventView2d::lyricGap(*config))
                           : std::vector<float>{};
    size_t index = 0;
    m.forEachEvent([&](const std::shared_ptr<Event>& event) {
        const float x = strip::msToPixels(pps, event->getPositionInMeasureMs());
        const float w = strip::msToPixels(pps, event->getDurationMs());
        if (event->palmMute) {
            // Only the first event of a run sets its start, and later ones push the end: muted
            // events at 0..50 and 50..100 make one mark from 0 to 100. The test also works for a
            // run starting at x = 0, since the ends are still equal then.
            if (palmStart == palmEnd) palmStart = x;
            palmEnd = x + w;
        } else if (palmStart != palmEnd) {
            palmMark(palmStart, palmEnd);
            palmStart = palmEnd = 0;
        }
        if (event->hasTremoloPicking()) {
            if (tremoloStart == tremoloEnd) tremoloStart = x;
            tremoloEnd = x + w;
        } else if (tremoloStart != tremoloEnd) {
            tremoloMark(tremoloStart, tremoloEnd);
            tremoloStart = tremoloEnd = 0;
        }
        const auto latest = latestEvent.lock();
        // Compared by position instead of taking the last event visited, so the result does not
        // depend on the order of the walk. On equal positions the later visited one wins.
        if (!latest || event->positionTicks >= latest->positionTicks) latestEvent = event;
        // This must run before the view is added below, as an empty list is what identifies the
        // first event. An event without a tie origin leaves the flag false.
        if (eventViews.empty()) {
            const auto origin = event->getEarliestTieOriginNote();
            firstEventTiedIn = origin && origin->event.lock() != event;
        }
        auto view = std::make_shared<EventView2d>(event, self, context, timeZoom);
        // Rooms are matched to events by their order in the walk; -1 is passed when lyrics are off
        // or the list is shorter.
        view->build(node, *config, lyricLine, index < rooms.size() ? rooms[index] : -1.0f);
        ++index;
        eventViews.push_back(std::move(view));
    });
    if (palmStart != palmEnd) palmMark(palmStart, palmEnd);
    if (tremoloStart != tremoloEnd) tremoloMark(tremoloStart, tremoloEnd);
}

void MeasureView2d::stringLines(Measure& m) {
    const auto track = m.track.lock();
    if (!track) return;
    const float d = config->lineDistance;
    const float t = lineWidths.stringLine;
    const float depth = 1 - config->lineThicknes;
    const float w = rect.right - rect.left;
    const auto material = context->getMaterial(config->materialsPrefix + ".measure.string");
    const auto strings = static_cast<int64_t>(track->tuning.size());
    for (int64_t i = 0; i < strings; ++i) {
        auto line = quad(node, 0, material);
        // The lines share one material, and the colour set on each node tells them apart. Strings
        // beyond the palette's length start again at its first colour.
        line->setUniform(brisel::Uniform("color", MeasureConfig::paletteColor(config->stringColors, i)),
                         false);
        // The line's upper edge lies one thickness above the string's nominal y: with 6 strings, a
        // distance of 10 and a thickness of 1, string 0 is at 49 and string 5 at -1.
        strip::placeScaled(*line, w, t, 1, -t, static_cast<float>(strings - 1 - i) * d - t, depth);
    }
}

// Emptying `node` is what makes `show` build again. The playback shortcuts are reset with the
// event views because they describe the events of the last build; `rect` and the other values
// written by the owner stay.
void MeasureView2d::clear() {
    if (node) {
        node->removeFromParent();
        node.reset();
    }
    eventViews.clear();
    latestEvent.reset();
    firstEventTiedIn = false;
}

void MeasureView2d::playRange(int64_t fromMs, int64_t toMs,
                              const std::shared_ptr<brisel::Animator>& animator) {
    // The loop below stops at the first event when its first note (the first of its tie) begins
    // after the range; without a tie from an earlier measure that note begins with the event, so
    // a measure beginning after the range is passed by without reading its events.
    if (!firstEventTiedIn)
        if (const auto m = measure.lock(); m && m->header && m->header->getBeginMs() > toMs) return;
    // A note begins with its tie's first note, never after its own event, and a measure's times
    // grow with the position in it: once playback is past the latest event's beginning, nothing
    // here can begin inside the range.
    if (const auto latest = latestEvent.lock(); latest && latest->getBeginMs() <= fromMs) return;
    for (const auto& view : eventViews) {
        // The loop ends at the first view starting after the range, but only skips those already
        // over. For 1000 to 1016 ms, a view ending at 990 is passed by and one starting at 1020
        // stops the loop. Tied times are used so that a note held across events counts as one.
        if (view->getTieOriginBeginMs() > toMs) break;
        if (view->getTiedEndMs() >= fromMs) view->playRange(fromMs, toMs, animator, *config);
    }
}

void updateTrackViewPlayback(TrackViewPlayback& trackView,
                             const std::shared_ptr<brisel::Animator>& animator) {
    if (!trackView.currentPos || !trackView.currentPos->playing.load(std::memory_order_acquire)) return;
    // The position is read once, so that every measure gets the same interval. It then becomes the
    // start of the next one: frames at 1000, 1016 and 1033 ms play (1000, 1016] and (1016, 1033],
    // and a note at 1016 falls in the first only. While playback is stopped, `lastPlayedMs` is
    // left as it is.
    const int64_t now = trackView.currentPos->position();
    for (const auto& view : trackView.measureViews) view->playRange(trackView.lastPlayedMs, now, animator);
    trackView.lastPlayedMs = now;
}

}  // namespace marqo
