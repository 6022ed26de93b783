/*
 * Answers questions about one stroke from its own notes and from the measure it belongs to. Times,
 * neighbours and the track's strings are reached through the weak measure link, so these queries
 * need a default for a measure that is gone. Positions and durations are kept in ticks and become
 * milliseconds through the measure's header. addNote keeps the fret range current, while the tie
 * caches are filled on the first question or ahead of time by prepareForSharing.
 * updateStrokeRepeat compares the stroke with an earlier one that the caller picks.
 */
#include "document/model/Event.h"

#include <algorithm>
#include <climits>
#include <set>

#include "document/model/Measure.h"
#include "document/model/MeasureHeader.h"
#include "document/model/NoteNames.h"
#include "document/model/TimeMath.h"
#include "document/model/Track.h"

namespace marqo {

namespace {
// How far a stroke may start after the previous one and still repeat it: an eighth note.
constexpr int64_t kStrokeRepeatMaxGapTicks = 32768;
// How many following events the first event of a track looks at for a fret position.
constexpr int kMinFretLookAhead = 10;
}  // namespace

std::shared_ptr<Event> Event::create(int32_t positionTicks, int32_t durationTicks) {
    auto event = std::make_shared<Event>();
    event->positionTicks = positionTicks;
    event->durationTicks = durationTicks;
    return event;
}

std::shared_ptr<Object> Event::findById(uint64_t wanted) {
    if (wanted == id) return shared_from_this();
    for (const auto& note : notes) {
        if (auto found = note->findById(wanted)) return found;
    }
    return nullptr;
}

void Event::addNote(const std::shared_ptr<Note>& note) {
    notes.push_back(note);
    // Here -1 means no fretted note so far; a stroke of open strings alone keeps it in both
    // fields, and getMinFret then asks the neighbours. Frets 0 and 2 give the range 2 to 4, while
    // frets 0, 5 and 7 give 5 to 7.
    int32_t lo = -1;
    int32_t hi = -1;
    bool open = false;
    for (const auto& n : notes) {
        if (n->fret > 0) {
            lo = lo == -1 ? n->fret : std::min(lo, n->fret);
            hi = std::max(hi, n->fret);
        } else {
            open = true;
        }
    }
    // A chord with open strings spans at least three frets.
    if (open && lo != -1) hi = std::max(hi, lo > INT_MAX - 2 ? INT_MAX : lo + 2);
    minFret = lo;
    maxFret = hi;
}

void Event::setLyricBeat(uint64_t line, const std::shared_ptr<LyricBeat>& beat) {
    if (lyricBeats.size() <= line) lyricBeats.resize(line + 1);
    lyricBeats[line] = beat;
}

std::shared_ptr<LyricBeat> Event::getLyricBeat(uint64_t line) const {
    return line < lyricBeats.size() ? lyricBeats[line] : nullptr;
}

std::shared_ptr<Note> Event::getNoteOnString(int32_t string) const {
    for (const auto& note : notes) {
        if (note->string == string) return note;
    }
    return nullptr;
}

int64_t Event::getBeginMs() const {
    // The measure is held while its header is used; the header needs no reference of its own.
    auto m = measure.lock();
    if (!m || !m->header) return 0;
    MeasureHeader& header = *m->header;
    return timemath::addSaturated(header.getBeginMs(), header.ticksToMs(positionTicks));
}

int64_t Event::getEndMs() const {
    auto m = measure.lock();
    if (!m || !m->header) return 0;
    MeasureHeader& header = *m->header;
    const int64_t begin = timemath::addSaturated(header.getBeginMs(), header.ticksToMs(positionTicks));
    // The duration is converted on its own, so the end minus the begin equals getDurationMs
    // wherever the stroke lies, short of saturation.
    return timemath::addSaturated(begin, header.ticksToMs(durationTicks));
}

int64_t Event::getDurationMs() const {
    auto m = measure.lock();
    return m && m->header ? m->header->ticksToMs(durationTicks) : 0;
}

int64_t Event::getPositionInMeasureMs() const {
    auto m = measure.lock();
    return m && m->header ? m->header->ticksToMs(positionTicks) : 0;
}

std::shared_ptr<Note> Event::getEarliestTieOriginNote() {
    // The cache is weak: when its note is destroyed it expires and the answer is worked out again.
    // A miss writes the cache without a lock, so it has to be filled before other threads ask.
    if (auto cached = tieOriginCache.lock()) return cached;
    return fillTieOriginCache([](const std::shared_ptr<Note>& note) { return note->getTieOriginNote(); });
}

std::shared_ptr<Note> Event::fillTieOriginCache(const NoteMap& originOf) {
    std::shared_ptr<Note> best;
    int64_t bestBegin = 0;
    for (const auto& note : notes) {
        auto origin = originOf(note);
        auto e = origin->event.lock();
        const int64_t begin = e ? e->getBeginMs() : 0;
        // The strict comparison keeps the first of equal begins: for origins at 1000, 500 and 500
        // ms the second note's origin wins. An origin whose event is gone counts as beginning at
        // 0.
        if (!best || begin < bestBegin) {
            best = std::move(origin);
            bestBegin = begin;
        }
    }
    // Nothing is written for an event without notes, so such queries stay read-only.
    if (best) tieOriginCache = best;
    return best;
}

std::shared_ptr<Note> Event::getLatestTieEndNote() {
    if (auto cached = tieEndCache.lock()) return cached;
    return fillTieEndCache([](const std::shared_ptr<Note>& note) { return note->getTieLastNote(); });
}

std::shared_ptr<Note> Event::fillTieEndCache(const NoteMap& lastOf) {
    std::shared_ptr<Note> best;
    int64_t bestEnd = 0;
    for (const auto& note : notes) {
        auto last = lastOf(note);
        auto e = last->event.lock();
        const int64_t end = e ? e->getEndMs() : 0;
        // Here the latest end wins, and again the first note is kept when ends are equal. The
        // first note is taken whatever its end is, so an end of 0 still gives a result.
        if (!best || end > bestEnd) {
            best = std::move(last);
            bestEnd = end;
        }
    }
    if (best) tieEndCache = best;
    return best;
}

int64_t Event::getTieOriginBeginMs() {
    auto origin = getEarliestTieOriginNote();
    auto e = origin ? origin->event.lock() : nullptr;
    return e ? e->getBeginMs() : getBeginMs();
}

int64_t Event::getTiedEndMs() {
    auto last = getLatestTieEndNote();
    auto e = last ? last->event.lock() : nullptr;
    if (!e) return getBeginMs();
    // The event's begin is combined with the chosen note's own duration; the ranking in
    // fillTieEndCache used the whole event's end.
    return timemath::addSaturated(e->getBeginMs(), last->getDurationMs());
}

int32_t Event::getMinFret() const {
    if (minFret != -1) return minFret;
    // Walks back to the nearest event with a fret, the way getPrevEvent steps (through the
    // previous measure, stopping at an empty one), but as a loop with a cursor: a long run of
    // rests must neither recurse once per rest nor search its measure again at every step.
    auto current = std::const_pointer_cast<Event>(sharedAs<const Event>());
    auto cursorMeasure = measure.lock();
    // The index is looked up once and then only counted down. If it is 0 or -1, the first step
    // goes straight to the previous measure.
    int64_t i = cursorMeasure ? cursorMeasure->indexOfEvent(current) : -1;
    while (cursorMeasure) {
        std::shared_ptr<Event> prev;
        if (i > 0) {
            prev = cursorMeasure->events[static_cast<size_t>(--i)];
        } else {
            auto prevMeasure = cursorMeasure->getPrevMeasure();
            if (!prevMeasure || prevMeasure->events.empty()) break;
            cursorMeasure = std::move(prevMeasure);
            // The cursor lands on the last event of that measure: with three events i becomes 2,
            // and the next step reads index 1.
            i = static_cast<int64_t>(cursorMeasure->events.size()) - 1;
            prev = cursorMeasure->events.back();
        }
        if (prev->minFret != -1) return prev->minFret;
        // When the loop breaks off, current is the earliest event reached, which is where the
        // look-ahead starts.
        current = std::move(prev);
    }
    // The start of the chain: look ahead from there.
    auto next = current->getNextEvent();
    // The window counts from the start of the chain, not from this event, so each event in an
    // opening run of rests gets the same answer. If the first event has index 0, a fret at index
    // 10 is still found, while one at index 11 leaves the result at 1.
    for (int step = 0; step < kMinFretLookAhead && next; ++step) {
        if (next->minFret != -1) return next->minFret;
        next = next->getNextEvent();
    }
    return 1;
}

int32_t Event::getMaxFret() const {
    if (maxFret != -1) return maxFret;
    // A rest after a stroke whose lowest fret is 5 gets 7 here, so the range stays three frets
    // wide; near INT_MAX it is capped instead of overflowing.
    const int32_t lo = getMinFret();
    return lo > INT_MAX - 2 ? INT_MAX : lo + 2;
}

int32_t Event::getMaxString() const {
    int32_t result = INT_MIN;
    for (const auto& note : notes) result = std::max(result, note->string);
    return result;
}

std::shared_ptr<Event> Event::getNextEvent() const {
    auto self = std::const_pointer_cast<Event>(sharedAs<const Event>());
    auto m = measure.lock();
    return m ? m->getEventAfter(self) : nullptr;
}

std::shared_ptr<Event> Event::getPrevEvent() const {
    auto self = std::const_pointer_cast<Event>(sharedAs<const Event>());
    auto m = measure.lock();
    return m ? m->getEventBefore(self) : nullptr;
}

bool Event::hasUntiedNote() const {
    // An expired link counts as untied, so a note whose predecessor was destroyed is treated as
    // freshly struck.
    return std::any_of(notes.begin(), notes.end(), [](const auto& n) { return n->tiePrevious.expired(); });
}

bool Event::hasTremoloPicking() const {
    return std::any_of(notes.begin(), notes.end(), [](const auto& n) { return n->tremoloPicking; });
}

std::string Event::getChordShapeKey() const {
    auto m = measure.lock();
    const size_t strings = m ? m->getStringCount() : 0;
    // One entry per string of the track, so strokes with the same shape give the same text in
    // whatever order their notes were added. Without a measure there are no entries and the key is
    // empty.
    std::vector<std::string> parts(strings, "x");
    for (const auto& note : notes) {
        // A note on a string the track does not have has no entry.
        if (note->dead || note->string < 0 || static_cast<size_t>(note->string) >= strings) continue;
        // With six strings, fret 3 on string 0 and fret 0 on string 2 give 3,x,0,x,x,x. If two
        // live notes share a string, the later one in the list stands.
        parts[static_cast<size_t>(note->string)] = std::to_string(static_cast<uint32_t>(note->fret));
    }
    std::string key;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) key += ',';
        key += parts[i];
    }
    return key;
}

std::string Event::getChordNotesKey() const {
    auto m = measure.lock();
    auto t = m ? m->track.lock() : nullptr;
    if (!t) return {};
    // The set both sorts and merges, so notes named C, G, C and E give CEG regardless of their
    // order.
    std::set<std::string> names;
    for (const auto& note : notes) {
        if (note->dead) continue;
        const auto& name = noteNameAt(t->tuning, note->string, note->fret);
        if (!name.empty()) names.insert(name);
    }
    std::string key;
    for (const auto& name : names) key += name;
    return key;
}

void Event::setChordName(const std::string& name, bool repeated) {
    std::lock_guard lock(mutex);
    chordName = name;
    // The flag is atomic and can be read without the mutex, so such a reader may see it change
    // before or after the name.
    chordNameRepeated.store(repeated, std::memory_order_relaxed);
}

std::string Event::getChordName() const {
    std::lock_guard lock(mutex);
    return chordName;
}

void Event::updateStrokeRepeat(const std::shared_ptr<Event>& previous) {
    // Cleared first so that each early return below leaves the stroke marked as not repeating,
    // also when an earlier call had set the flag.
    strokeRepeat.store(false, std::memory_order_relaxed);
    if (!previous) return;
    // Positions count from the start of a measure, so the gap is meaningful for two strokes of the
    // same measure. A gap of 32768 ticks passes and 32769 does not; the widening to 64 bits keeps
    // the subtraction from overflowing.
    if (int64_t{positionTicks} - previous->positionTicks > kStrokeRepeatMaxGapTicks) return;
    // The loop below only looks up this stroke's notes in the previous one, so equal counts are
    // needed to notice a note that was dropped.
    if (notes.size() != previous->notes.size() || palmMute != previous->palmMute) return;
    if (notes.size() < 2 || hasTremoloPicking()) return;

    int32_t lo = INT_MAX;
    int32_t hi = INT_MIN;
    for (const auto& note : notes) {
        // One note with a technique of its own is enough to rule out a repeat, since the stroke
        // then has something to show beyond its frets. Only this stroke is tested, not the
        // previous one.
        if (note->hammerOn || note->pullOff || note->bend || !note->slideOrigin.expired() ||
            note->hasSlideTarget() || note->slideOutFret || note->slideInFret || note->harmonicType != 0 ||
            note->tremoloPicking || note->hasVibrato() || note->isSustained()) {
            return;
        }
        auto before = previous->getNoteOnString(note->string);
        if (!before || before->fret != note->fret || before->dead != note->dead) return;
        // Tracks the spread over all notes, open strings included: frets 3, 2 and 0 give 0 to 3
        // and can repeat, while 5, 5 and 5 give no spread and do not.
        lo = std::min(lo, note->fret);
        hi = std::max(hi, note->fret);
    }
    // Equal frets everywhere is not a chord shape.
    if (lo != hi) strokeRepeat.store(true, std::memory_order_relaxed);
}

}  // namespace marqo
