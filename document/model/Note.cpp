/*
 * Links notes on one string into ties, legatos and slides and answers questions that follow those
 * links. Partners are looked up through the owning event and its neighbour, so the event link and
 * the neighbouring events must be in place before linking. All links are weak and set on both
 * notes; a walk along a tie ends at the first link that is empty or expired. A slide without a
 * partner is remembered as pending and tried again by hasSlideTarget.
 */
#include "document/model/Note.h"

#include <algorithm>

#include "document/model/Event.h"
#include "document/model/TimeMath.h"

namespace marqo {

std::shared_ptr<Note> Note::create(int32_t string, int32_t fret) {
    auto note = std::make_shared<Note>();
    note->string = string;
    note->fret = fret;
    return note;
}

std::shared_ptr<Object> Note::findById(uint64_t wanted) {
    return findSelf(wanted);
}

void Note::addBendPoint(const BendPoint& point) {
    if (!bend) {
        // A first point at 0.5 is stored as points at 0 and 0.5; one at 0 stands alone. A later
        // point at exactly 0 replaces the implied one.
        if (point.position > 0.0F) {
            bend = std::vector<BendPoint>{BendPoint{}, point};
        } else {
            bend = std::vector<BendPoint>{point};
        }
        return;
    }
    auto& points = *bend;
    for (auto& existing : points) {
        if (existing.position == point.position) {
            // The position stays the same, so the order holds and no sort is needed.
            existing = point;
            return;
        }
    }
    points.push_back(point);
    std::stable_sort(points.begin(), points.end(),
                     [](const BendPoint& a, const BendPoint& b) { return a.position < b.position; });
}

std::shared_ptr<Note> Note::getNextNoteOnString() const {
    auto e = event.lock();
    // Only the one adjacent event is asked; a string silent there gives null even if it sounds
    // again later.
    if (!e) return nullptr;
    auto next = e->getNextEvent();
    return next ? next->getNoteOnString(string) : nullptr;
}

std::shared_ptr<Note> Note::getPrevNoteOnString() const {
    auto e = event.lock();
    if (!e) return nullptr;
    auto prev = e->getPrevEvent();
    return prev ? prev->getNoteOnString(string) : nullptr;
}

int32_t Note::getPrevNoteOnStringFret() const {
    auto prev = getPrevNoteOnString();
    // -1 keeps a missing note distinct from an open string, which is fret 0.
    return prev ? prev->fret : -1;
}

bool Note::linkTieToPrevious() {
    // Taken first, so that a note not held by a shared_ptr throws before either note is changed.
    auto self = sharedAs<Note>();
    auto prev = getPrevNoteOnString();
    if (!prev) return false;
    // The fret is copied at this moment, so a chain must be linked from front to back: frets 5, 0,
    // 0 then become 5, 5, 5, while starting at the end would copy the middle note's 0.
    fret = prev->fret;
    tremoloPicking = prev->tremoloPicking;
    tiePrevious = prev;
    prev->tieNext = self;
    return true;
}

bool Note::linkLegatoFromPrevious() {
    auto self = sharedAs<Note>();
    auto prev = getPrevNoteOnString();
    if (!prev) return false;
    legatoPrevious = prev;
    prev->legatoNext = self;
    return true;
}

bool Note::linkSlideToNext() {
    auto self = sharedAs<Note>();
    auto next = getNextNoteOnString();
    if (!next) {
        // Written only when it changes: once the document is shared, readers retry in vain.
        if (!slidePending.load(std::memory_order_relaxed))
            slidePending.store(true, std::memory_order_relaxed);
        return false;
    }
    slideTarget = next;
    slidePending.store(false, std::memory_order_relaxed);
    next->slideOrigin = self;
    return true;
}

std::shared_ptr<Note> Note::getTieOriginNote() {
    auto note = sharedAs<Note>();
    while (auto prev = note->tiePrevious.lock()) note = std::move(prev);
    return note;
}

std::shared_ptr<Note> Note::getTieLastNote() {
    auto note = sharedAs<Note>();
    while (auto next = note->tieNext.lock()) note = std::move(next);
    return note;
}

int64_t Note::getDurationMs() const {
    // A loop rather than recursion: a tie chain may be as long as the song.
    int64_t total = 0;
    // Counting starts at this note, not at the tie's origin: in a chain of 500, 250 and 250 ms the
    // first note gives 1000 and the second 500.
    if (auto e = event.lock()) total = e->getDurationMs();
    auto next = tieNext.lock();
    while (next) {
        if (auto e = next->event.lock()) total = timemath::addSaturated(total, e->getDurationMs());
        next = next->tieNext.lock();
    }
    return total;
}

bool Note::isPalmMuted() const {
    auto e = event.lock();
    return e && e->palmMute;
}

bool Note::hasSlideTarget() {
    if (slidePending.load(std::memory_order_relaxed)) linkSlideToNext();
    return !slideTarget.expired();
}

bool Note::hasVibrato() const {
    if (vibrato) return true;
    if (tieVibrato) return *tieVibrato;
    auto prev = tiePrevious.lock();
    while (prev) {
        if (prev->vibrato) return true;
        // A stored answer already covers everything before that note, so the walk can stop here.
        if (prev->tieVibrato) return *prev->tieVibrato;
        prev = prev->tiePrevious.lock();
    }
    return false;
}

bool Note::isSustained() const {
    // Dead and palm-muted are tested first because they override every reason to ring on below.
    if (dead) return false;
    auto e = event.lock();
    if (e && e->palmMute) return false;
    if (!tieNext.expired() || !legatoNext.expired()) return true;
    if (e && e->durationTicks >= timemath::kTicksPerQuarter) return true;
    // A pending slide counts as a slide here; this const query does not try to resolve it.
    if (!slideTarget.expired() || slidePending.load(std::memory_order_relaxed)) return true;
    if (hasVibrato() || tremoloPicking || bend) return true;
    return false;
}

}  // namespace marqo
