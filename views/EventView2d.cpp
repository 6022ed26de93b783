/*
 * Places the nodes of one event along the strip, at an x made from its time in the measure and the
 * time zoom. build makes the note views first, then the chord name, and last the syllable, whose
 * final width decides where its hyphen goes. The event is held weakly, so methods that need it
 * lock it first and do nothing or return 0 when it is gone. playRange works from the note views
 * that build left behind.
 */
#include "views/EventView2d.h"

#include <string>

#include "app/context/AppContext.h"
#include "audio/TimeZoomController.h"
#include "document/model/Event.h"
#include "document/model/Lyrics.h"
#include "document/model/Measure.h"
#include "document/model/Track.h"
#include "engine/scene/Font.h"
#include "engine/scene/Node.h"
#include "foundation/base/TextConversion.h"
#include "views/MeasureConfig.h"
#include "views/NoteView2d.h"
#include "views/StripGeometry.h"

namespace marqo {

namespace {

// Lyric text height in line distances.
constexpr float kLyricHeight = 0.7f;

}  // namespace

EventView2d::EventView2d(const std::shared_ptr<Event>& event_, std::weak_ptr<MeasureView2d> measureView_,
                         std::shared_ptr<AppContext> context_, std::shared_ptr<TimeZoomController> timeZoom_)
    : context(std::move(context_)),
      measureView(std::move(measureView_)),
      event(event_),
      timeZoom(std::move(timeZoom_)) {}

float EventView2d::lyricGap(const MeasureConfig& config) {
    // A line distance of 30 gives text 21 high and a gap of 7. build does not take the gap off
    // lyricRoom itself.
    return kLyricHeight * config.lineDistance / 3;
}

void EventView2d::build(const std::shared_ptr<brisel::Node>& parent, const MeasureConfig& config,
                        uint64_t lyricLine, float lyricRoom) {
    const auto e = event.lock();
    if (!e) return;
    for (const auto& note : e->notes) {
        auto view = std::make_shared<NoteView2d>(note, weak_from_this(), context, timeZoom);
        view->build(parent, config);
        // Views are appended, so one call of build per object keeps one view per note.
        noteViews.push_back(std::move(view));
    }

    const float d = config.lineDistance;
    const double pps = timeZoom->value;
    const float xe = strip::msToPixels(pps, e->getPositionInMeasureMs());
    const auto textNode = [&](float x, float y) {
        auto node = brisel::Node::createChild(parent, 0);
        node->setLocalMatrix(strip::rotationX(config.notesRotation));
        node->setPosition(x, y, 0);
        return node;
    };
    const auto font = [&](const char* suffix) {
        return brisel::Font(context->getMaterial(config.materialsPrefix + suffix));
    };

    const std::string chordName = e->getChordName();
    if (!chordName.empty() && !e->chordNameRepeated.load()) {
        font(".chord.chordname.font")
            .createText(textNode(xe, -d), wideFromUtf8(chordName), 1, 2, 0, 0.7f * d);
    }

    if (!config.showLyrics) return;
    const auto beat = e->getLyricBeat(lyricLine);
    const auto measure = e->measure.lock();
    const auto track = measure ? measure->track.lock() : nullptr;
    if (!beat || !track) return;
    // The syllable goes one line distance below the last string: with six strings 30 apart, y is
    // 180. The track is needed only for this count.
    const float below = static_cast<float>(track->tuning.size()) * d;
    brisel::Font lyricFont = font(".lyric.font");
    const auto syllable = textNode(xe, below);
    float w = lyricFont.createText(syllable, beat->text, 1, 1, 0, kLyricHeight * d).width;
    // A syllable wider than the room up to the next one shrinks into it (about its start).
    if (lyricRoom > 0 && w > lyricRoom) {
        // A syllable 80 wide with room for 60 gets a factor of 0.75.
        const float k = lyricRoom / w;
        brisel::Matrix4f m = strip::rotationX(config.notesRotation);
        // Only the 3 by 3 part for rotation and scale is multiplied. The position is set again
        // after the new matrix, so the syllable keeps its start.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) m.m[4 * i + j] *= k;
        syllable->setLocalMatrix(m);
        syllable->setPosition(xe, below, 0);
        // The hyphen below is placed from w, so w must be the drawn width.
        w *= k;
    }
    if (beat->ending == LyricBeat::kEndingHyphen) {
        // The hyphen is centred between the syllable's end and the event's end: a width of 40 in
        // an event 100 long puts it 70 after the start.
        const float we = strip::msToPixels(pps, e->getDurationMs());
        lyricFont.createText(textNode(xe + w + (we - w) * 0.5f, below), L"-", 0, 1, 0, kLyricHeight * d);
    }
}

int64_t EventView2d::getTieOriginBeginMs() const {
    const auto e = event.lock();
    return e ? e->getTieOriginBeginMs() : 0;
}

int64_t EventView2d::getTiedEndMs() const {
    const auto e = event.lock();
    return e ? e->getTiedEndMs() : 0;
}

void EventView2d::playRange(int64_t fromMs, int64_t toMs, const std::shared_ptr<brisel::Animator>& animator,
                            const MeasureConfig& config) {
    for (const auto& view : noteViews) {
        const int64_t t = view->getBeginMs();
        // The start is excluded and the end included, so when each range begins where the last one
        // ended, a note on the border fires once. An empty or backward range fires nothing.
        if (fromMs < t && t <= toMs) view->onPlayAction(animator, config);
    }
}

}  // namespace marqo
