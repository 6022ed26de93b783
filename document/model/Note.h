#pragma once
// One string of one stroke: its fret and the articulations the views draw, with weak links to
// the notes it is tied, hammered/pulled or slid to on the same string.
//
// Thread safety: see Document.h. Links are made while the document is built; a slide left
// pending is resolved by Document::prepareForSharing, after which no query writes.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "document/model/Object.h"

namespace marqo {

class Event;

// One point of a bend curve: position across the note's length and height.
struct BendPoint {
    float position = 0.0F;
    float value = 0.0F;
    bool vibrato = false;
};

class Note : public Object {
  public:
    static std::shared_ptr<Note> create(int32_t string, int32_t fret);

    std::shared_ptr<Object> findById(uint64_t id) override;

    // Replaces a point at exactly the same position, else inserts it in position order; the
    // first point of a bend starting after 0 brings a (0, 0) point with it.
    void addBendPoint(const BendPoint& point);

    // Each links this note with its partner on the same string in both directions and returns
    // whether a partner was found. Tie: the previous note, whose fret and tremolo picking this
    // note takes over. Legato: the previous note. Slide: the next note; without one the slide
    // stays pending and hasSlideTarget retries it.
    bool linkTieToPrevious();
    bool linkLegatoFromPrevious();
    bool linkSlideToNext();

    // The note on this string in the next (previous) event; null when there is none.
    std::shared_ptr<Note> getNextNoteOnString() const;
    std::shared_ptr<Note> getPrevNoteOnString() const;
    // The previous note's fret, or -1.
    int32_t getPrevNoteOnStringFret() const;
    // The first (last) note of this note's tie chain; this note when it is not tied.
    std::shared_ptr<Note> getTieOriginNote();
    std::shared_ptr<Note> getTieLastNote();

    // The sounding length: the event's duration plus those of all tied continuations.
    int64_t getDurationMs() const;
    bool isPalmMuted() const;
    // Resolves a pending slide first, then tells whether the slide target is alive.
    bool hasSlideTarget();
    // The note's vibrato, or that of the note it continues by a tie.
    bool hasVibrato() const;
    // Drawn as ringing on (tied, legato, a quarter or longer, sliding, vibrato, tremolo, bend),
    // unless dead or palm-muted.
    bool isSustained() const;

    int32_t fret = 0;
    int32_t string = 0;
    bool dead = false;
    bool hammerOn = false;
    bool pullOff = false;
    bool vibrato = false;
    bool tremoloPicking = false;
    std::optional<int32_t> slideInFret;
    std::optional<int32_t> slideOutFret;
    // Sorted by position; absent when the note is not bent.
    std::optional<std::vector<BendPoint>> bend;
    // 0 none, 1 natural, 2 sounding at harmonicFret.
    int32_t harmonicType = 0;
    double harmonicFret = 0.0;
    // Owning event; set by whoever adds the note to it.
    std::weak_ptr<Event> event;
    std::weak_ptr<Note> tiePrevious;
    std::weak_ptr<Note> tieNext;
    std::weak_ptr<Note> legatoPrevious;
    std::weak_ptr<Note> legatoNext;
    std::weak_ptr<Note> slideOrigin;
    std::weak_ptr<Note> slideTarget;
    // hasVibrato() as Document::prepareForSharing found it (each tie chain walked once); until
    // then hasVibrato walks back along the tie.
    std::optional<bool> tieVibrato;
    // A slide to the next note was asked for while that note did not exist yet.
    std::atomic<bool> slidePending{false};
};

}  // namespace marqo
