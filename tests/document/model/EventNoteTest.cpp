/*
 * Checks the musical rules of events and notes: fret ranges, ties, slides, bends, sustain, chord
 * keys and stroke repeats. Most tests place strokes in a measure first and link notes afterwards,
 * because a link looks for its partner among the earlier or later strokes of the track. Several
 * results can be worked out on demand or stored by prepareForSharing, and the tests compare both
 * routes. Rules with many variants run from tables, with fresh objects for every row so that
 * changes do not add up.
 */
#include <gtest/gtest.h>

#include "document/model/Document.h"
#include "tests/document/model/ModelBuilders.h"

namespace marqo {
namespace {

using testing::appendEvent;
using testing::appendNote;
using testing::makeDocument;

// A quarter note in ticks, which makes an eighth 32768 and a sixteenth 16384. In a 4/4 measure of
// 2000 ms it lasts 500 ms.
constexpr int32_t kQuarter = 65536;

// Frets to add, on strings 0, 1, 2 and so on, with the range expected afterwards. A range of -1 to
// -1 means that no note is fretted.
struct FretCase {
    std::vector<int32_t> frets;
    int32_t minFret;
    int32_t maxFret;
};

TEST(EventNoteTest, AddNoteKeepsTheFretRange) {
    // Open strings never lower the minimum, but the maximum may be raised to the minimum plus 2:
    // frets 3 and 0 give 3 to 5, because 3 + 2 is above the highest fret 3. The rows name their
    // type since bare nested braces would leave the loop nothing to deduce it from.
    for (const FretCase& c : {
             FretCase{{5, 7, 7}, 5, 7},
             FretCase{{5, 7, 7, 0}, 5, 7},  // 5 + 2 is not more than 7
             FretCase{{3, 0}, 3, 5},
             FretCase{{0}, -1, -1},
             FretCase{{}, -1, -1},
         }) {
        auto event = Event::create(0, kQuarter);
        int32_t string = 0;
        for (int32_t fret : c.frets) event->addNote(Note::create(string++, fret));
        EXPECT_EQ(event->minFret, c.minFret);
        EXPECT_EQ(event->maxFret, c.maxFret);
    }
}

TEST(EventNoteTest, MinFretOfRestsComesFromNeighbours) {
    auto doc = makeDocument({1000, 1000, 1000});
    const auto& m = doc->tracks[0]->measures;
    auto restA = appendEvent(m[0], 0, kQuarter);
    auto restB = appendEvent(m[0], kQuarter, kQuarter);
    auto fretted = appendEvent(m[0], 2 * kQuarter, kQuarter);
    appendNote(fretted, 1, 8);
    auto restC = appendEvent(m[1], 0, kQuarter);
    auto openChord = appendEvent(m[1], kQuarter, kQuarter);
    appendNote(openChord, 0, 0);

    // Rests at the start of a track take the first fret among the next events.
    EXPECT_EQ(restA->getMinFret(), 8);
    // The neighbour straight after restA is a rest too, so the forward search must pass over it to
    // reach fret 8.
    EXPECT_EQ(restB->getMinFret(), 8);
    // A rest after a fretted event takes its fret, across the bar line.
    EXPECT_EQ(restC->getMinFret(), 8);
    // An event with only open strings has no fret of its own and looks to its neighbours as a rest
    // does. Its maximum is then 8 + 2.
    EXPECT_EQ(openChord->getMinFret(), 8);
    EXPECT_EQ(openChord->getMaxFret(), 10);

    // Going back, the open chord and restC offer no fret, so the walk continues over both into the
    // first measure.
    auto lonely = appendEvent(m[2], 0, kQuarter);  // walks back through m[1] to the fretted one
    EXPECT_EQ(lonely->getMinFret(), 8);
    // Nothing fretted within ten following events: 1.
    auto other = makeDocument({1000});
    auto rest = appendEvent(other->tracks[0]->measures[0], 0, kQuarter);
    for (int i = 1; i <= 10; ++i) appendEvent(other->tracks[0]->measures[0], i * kQuarter, kQuarter);
    appendNote(appendEvent(other->tracks[0]->measures[0], 11 * kQuarter, kQuarter), 0, 4);
    // Nothing precedes this rest and its ten following events are rests, so the search gives up
    // one event short of fret 4. The maximum is again the minimum plus 2.
    EXPECT_EQ(rest->getMinFret(), 1);  // the fretted one is the 11th following event
    EXPECT_EQ(rest->getMaxFret(), 3);
}

// The only fretted event comes first and 99999 rests follow, so the last one has to walk back over
// all of them. One stack frame per step could exhaust the stack, which is why the walk must be a
// loop.
TEST(EventNoteTest, MinFretOverALongRunOfRestsDoesNotRecurse) {
    auto doc = Document::create();
    doc->addTrack();
    doc->addMeasureHeader();
    auto measure = doc->tracks[0]->measures[0];
    appendNote(appendEvent(measure, 0, 1), 0, 6);
    for (int i = 1; i < 100000; ++i) appendEvent(measure, i, 1);
    EXPECT_EQ(measure->events.back()->getMinFret(), 6);
}

TEST(EventNoteTest, MaxStringAndFlags) {
    auto event = Event::create(0, kQuarter);
    // Without notes the result is INT_MIN, below any string number, so callers must not use it as
    // an index.
    EXPECT_EQ(event->getMaxString(), INT_MIN);
    EXPECT_FALSE(event->hasTremoloPicking());
    event->addNote(Note::create(2, 3));
    event->addNote(Note::create(4, 3));
    EXPECT_EQ(event->getMaxString(), 4);
    EXPECT_TRUE(event->hasUntiedNote());
    event->notes[1]->tremoloPicking = true;
    EXPECT_TRUE(event->hasTremoloPicking());
    // The lookup goes by string number and not by position: the second note added is the one on
    // string 4.
    EXPECT_EQ(event->getNoteOnString(4), event->notes[1]);
    EXPECT_EQ(event->getNoteOnString(5), nullptr);
}

// Three strokes of 500 ms (an eighth at 120 bpm in 4/4) with the note on string 2 tied on twice.
struct TiedRun {
    // Members are initialised in the order declared, so the document must come before the strokes
    // and the strokes before their notes. The second argument makes the first measure begin at
    // 1000 ms.
    std::shared_ptr<Document> doc = makeDocument({2000}, 1000);
    std::shared_ptr<Event> first = appendEvent(doc->tracks[0]->measures[0], 0, kQuarter);
    std::shared_ptr<Event> second = appendEvent(doc->tracks[0]->measures[0], kQuarter, kQuarter);
    std::shared_ptr<Event> third = appendEvent(doc->tracks[0]->measures[0], 2 * kQuarter, kQuarter);
    std::shared_ptr<Note> a = appendNote(first, 2, 7);
    // Fret 0 is a placeholder: the 7 expected later can only come from the tie.
    std::shared_ptr<Note> b = appendNote(second, 2, 0);
    std::shared_ptr<Note> c = appendNote(third, 2, 0);
    TiedRun() {
        // Set before linking, because a link takes over the tremolo as it stands at that moment.
        // This note is the same object as a.
        first->notes[0]->vibrato = true;
        a->tremoloPicking = true;
        // Linked front to back, so b already carries fret 7 and the tremolo when c continues it.
        b->linkTieToPrevious();
        c->linkTieToPrevious();
    }
};

TEST(EventNoteTest, TiesChainThroughStrokes) {
    TiedRun run;
    EXPECT_EQ(run.b->fret, 7);  // a tie takes the fret and tremolo of what it continues
    EXPECT_TRUE(run.c->tremoloPicking);
    EXPECT_EQ(run.a->tieNext.lock(), run.b);
    EXPECT_EQ(run.c->tiePrevious.lock(), run.b);
    EXPECT_EQ(run.c->getTieOriginNote(), run.a);
    EXPECT_EQ(run.a->getTieLastNote(), run.c);
    // The duration covers the whole chain, 3 x 500 ms, and not just the note's own stroke.
    EXPECT_EQ(run.a->getDurationMs(), 1500);
    EXPECT_EQ(run.first->getTiedEndMs(), run.first->getBeginMs() + 1500);
    EXPECT_EQ(run.third->getTieOriginBeginMs(), 1000);
    EXPECT_EQ(run.third->getEarliestTieOriginNote(), run.a);
    EXPECT_TRUE(run.c->hasVibrato());  // kept along the tie
    // Untied looks backwards only: the note in the second stroke continues another, while the
    // first note counts as untied although it is tied onwards.
    EXPECT_FALSE(run.second->hasUntiedNote());
    EXPECT_TRUE(run.first->hasUntiedNote());

    auto rest = appendEvent(run.doc->tracks[0]->measures[0], 3 * kQuarter, kQuarter);
    // With no notes there is no chain to follow, so both ends fall back to the rest's own start.
    EXPECT_EQ(rest->getTiedEndMs(), rest->getBeginMs());
    EXPECT_EQ(rest->getTieOriginBeginMs(), rest->getBeginMs());
    EXPECT_FALSE(Note::create(0, 0)->linkTieToPrevious());  // no event, no partner
}

TEST(EventNoteTest, LinksNeedAPartner) {
    auto doc = makeDocument({2000});
    auto e = appendEvent(doc->tracks[0]->measures[0], 0, kQuarter);
    auto n = appendNote(e, 0, 5);
    // The first note of a track has nothing before it. A failed link returns false and leaves the
    // fret as it was.
    EXPECT_FALSE(n->linkTieToPrevious());
    EXPECT_FALSE(n->linkLegatoFromPrevious());
    EXPECT_EQ(n->getPrevNoteOnStringFret(), -1);
    EXPECT_EQ(n->fret, 5);

    auto e2 = appendEvent(doc->tracks[0]->measures[0], kQuarter, kQuarter);
    auto m = appendNote(e2, 0, 7);
    EXPECT_EQ(m->getPrevNoteOnStringFret(), 5);
    EXPECT_TRUE(m->linkLegatoFromPrevious());
    EXPECT_EQ(n->legatoNext.lock(), m);
    EXPECT_TRUE(n->isSustained());  // legato-linked

    // Here no shared_ptr owns the note, so linking throws. A shared note without an event merely
    // returns false.
    Note unshared;
    EXPECT_THROW(unshared.linkTieToPrevious(), std::bad_weak_ptr);
}

TEST(EventNoteTest, PendingSlideLinksWhenTheNextNoteExists) {
    auto doc = makeDocument({2000});
    auto measure = doc->tracks[0]->measures[0];
    // A sixteenth is too short to count as sustained by length, so the result below must come from
    // the pending slide.
    auto from = appendNote(appendEvent(measure, 0, 16384), 3, 5);
    // The call fails for lack of a next note, but the request is remembered in slidePending.
    EXPECT_FALSE(from->linkSlideToNext());
    EXPECT_TRUE(from->slidePending);
    EXPECT_TRUE(from->isSustained());  // a pending slide counts as sliding
    EXPECT_FALSE(from->hasSlideTarget());

    auto to = appendNote(appendEvent(measure, 16384, 16384), 3, 9);
    // Once a later note on the same string exists, the slide has a target, the pending flag is
    // gone and both notes point at each other.
    EXPECT_TRUE(from->hasSlideTarget());
    EXPECT_FALSE(from->slidePending);
    EXPECT_EQ(from->slideTarget.lock(), to);
    EXPECT_EQ(to->slideOrigin.lock(), from);
}

TEST(EventNoteTest, PrepareForSharingResolvesSlidesAndFillsCaches) {
    TiedRun run;
    auto measure = run.doc->tracks[0]->measures[0];
    // The flag is set directly, before the target exists, so a link has to be made later from the
    // flag alone.
    run.c->slidePending = true;
    auto last = appendNote(appendEvent(measure, 3 * kQuarter, kQuarter), 2, 9);
    last->slidePending = true;  // nothing follows: stays pending
    run.doc->prepareForSharing();
    EXPECT_EQ(run.c->slideTarget.lock(), last);
    EXPECT_TRUE(last->slidePending);
    // The new note on the same string is struck and not tied on, so the chain still ends at c.
    EXPECT_EQ(run.third->tieOriginCache.lock(), run.a);
    EXPECT_EQ(run.first->tieEndCache.lock(), run.c);
    EXPECT_TRUE(run.doc->measureHeaders[0]->cachedBeginMs().has_value());
}

// Two tie chains across a bar line through shared strokes: string 1 from the first stroke to the
// fifth, string 2 from the third to the sixth. Each stroke's caches name the earliest origin and
// the latest end of its notes' chains, as the walks along each chain give them.
TEST(EventNoteTest, PrepareForSharingFillsTieCachesOfOverlappingChains) {
    auto doc = makeDocument({2000, 2000});
    // Strokes 0 to 3 fall in the first measure and 4 and 5 in the second, so both chains have to
    // cross the bar line.
    std::vector<std::shared_ptr<Event>> strokes;
    for (int i = 0; i < 6; ++i)
        strokes.push_back(appendEvent(doc->tracks[0]->measures[i / 4], (i % 4) * kQuarter, kQuarter));
    std::vector<std::shared_ptr<Note>> one;
    std::vector<std::shared_ptr<Note>> two;
    for (int i = 0; i < 5; ++i) one.push_back(appendNote(strokes[i], 1, 3));
    // This chain starts two strokes later, so two[i] belongs to strokes[i + 2].
    for (int i = 2; i < 6; ++i) two.push_back(appendNote(strokes[i], 2, 5));
    for (size_t i = 1; i < one.size(); ++i) ASSERT_TRUE(one[i]->linkTieToPrevious());
    for (size_t i = 1; i < two.size(); ++i) ASSERT_TRUE(two[i]->linkTieToPrevious());
    doc->prepareForSharing();

    // Stroke 2 shows the rule: its notes belong to both chains, so its origin is the earlier start
    // at stroke 0 and its end the later one at stroke 5. Stroke 5 has only the second chain and
    // therefore starts at stroke 2.
    const struct {
        int stroke;
        std::shared_ptr<Note> origin;
        std::shared_ptr<Note> end;
    } cases[] = {
        {0, one.front(), one.back()}, {1, one.front(), one.back()}, {2, one.front(), two.back()},
        {3, one.front(), two.back()}, {4, one.front(), two.back()}, {5, two.front(), two.back()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(strokes[c.stroke]->tieOriginCache.lock(), c.origin) << c.stroke;
        EXPECT_EQ(strokes[c.stroke]->tieEndCache.lock(), c.end) << c.stroke;
    }
}

// A vibrato part way along a tie carries on to the notes after it, before and after the document
// is prepared (which answers each note once for all).
TEST(EventNoteTest, VibratoCarriesAlongTheTieBeforeAndAfterPreparing) {
    auto doc = makeDocument({2000, 2000});
    std::vector<std::shared_ptr<Note>> chain;
    for (int i = 0; i < 6; ++i) {
        auto stroke = appendEvent(doc->tracks[0]->measures[i / 4], (i % 4) * kQuarter, kQuarter);
        chain.push_back(appendNote(stroke, 1, 3));
        if (i > 0) {
            ASSERT_TRUE(chain.back()->linkTieToPrevious());
        }
    }
    // Set on the third of six notes: the two before it must stay without vibrato, and the last two
    // are reached across the bar line.
    chain[2]->vibrato = true;
    const bool expected[] = {false, false, true, true, true, true};
    for (size_t i = 0; i < chain.size(); ++i) EXPECT_EQ(chain[i]->hasVibrato(), expected[i]) << i;
    doc->prepareForSharing();
    for (size_t i = 0; i < chain.size(); ++i) {
        // An empty optional would mean not worked out yet, so even the notes without vibrato must
        // hold an explicit false.
        EXPECT_EQ(chain[i]->tieVibrato, std::optional<bool>(expected[i])) << i;
        EXPECT_EQ(chain[i]->hasVibrato(), expected[i]) << i;
    }
}

struct SustainCase {
    const char* what;
    // Alters a fresh eighth note and its event before the check, so a row shows the effect of
    // exactly what it changes.
    std::function<void(Note&, Event&)> setUp;
    bool sustained;
};

TEST(EventNoteTest, IsSustainedRules) {
    // A quarter is long enough to count as sustained unless the note is dead or palm-muted.
    // Vibrato, tremolo or a bend sustain even an eighth, while a harmonic does not.
    const std::vector<SustainCase> cases{
        {"plain eighth", [](Note&, Event&) {}, false},
        {"quarter", [](Note&, Event& e) { e.durationTicks = kQuarter; }, true},
        {"dead quarter", [](Note& n, Event& e) { n.dead = true, e.durationTicks = kQuarter; }, false},
        {"palm-muted quarter", [](Note&, Event& e) { e.palmMute = true, e.durationTicks = kQuarter; }, false},
        {"vibrato", [](Note& n, Event&) { n.vibrato = true; }, true},
        {"tremolo", [](Note& n, Event&) { n.tremoloPicking = true; }, true},
        {"bend",
         [](Note& n, Event&) {
             n.addBendPoint({0.5F, 1.0F, false});
         },
         true},
        {"harmonic alone", [](Note& n, Event&) { n.harmonicType = 1; }, false},
    };
    for (const auto& c : cases) {
        auto doc = makeDocument({2000});
        auto event = appendEvent(doc->tracks[0]->measures[0], 0, 32768);
        auto note = appendNote(event, 0, 3);
        c.setUp(*note, *event);
        EXPECT_EQ(note->isSustained(), c.sustained) << c.what;
        // Palm muting is stored on the event, and the note has to report the same value.
        EXPECT_EQ(note->isPalmMuted(), event->palmMute) << c.what;
    }
}

TEST(EventNoteTest, BendPointsStaySortedAndUnique) {
    auto note = Note::create(0, 5);
    // A first point after the start also creates a point of value 0 at position 0, so that the
    // bend has somewhere to rise from. Hence two points.
    note->addBendPoint({0.3F, 1.0F, false});
    ASSERT_TRUE(note->bend.has_value());
    ASSERT_EQ(note->bend->size(), 2U);
    EXPECT_EQ((*note->bend)[0].position, 0.0F);
    EXPECT_EQ((*note->bend)[0].value, 0.0F);
    note->addBendPoint({0.6F, 0.5F, false});
    // The position is already taken, so this replaces the point there and the count stays at
    // three.
    note->addBendPoint({0.3F, 2.0F, true});
    ASSERT_EQ(note->bend->size(), 3U);
    EXPECT_EQ((*note->bend)[1].position, 0.3F);
    EXPECT_EQ((*note->bend)[1].value, 2.0F);
    EXPECT_TRUE((*note->bend)[1].vibrato);
    EXPECT_EQ((*note->bend)[2].position, 0.6F);
    note->addBendPoint({0.1F, 0.2F, false});
    EXPECT_EQ((*note->bend)[1].position, 0.1F);

    auto fromZero = Note::create(0, 5);
    // A point at position 0 is itself the start, so none is added in front of it.
    fromZero->addBendPoint({0.0F, 1.0F, false});
    ASSERT_EQ(fromZero->bend->size(), 1U);
}

TEST(EventNoteTest, ChordShapeAndNotesKeys) {
    auto doc = makeDocument({2000});
    auto event = appendEvent(doc->tracks[0]->measures[0], 0, kQuarter);
    // C major in standard tuning: x,3,2,0,1,0.
    appendNote(event, 1, 3);
    appendNote(event, 2, 2);
    appendNote(event, 3, 0);
    appendNote(event, 4, 1);
    appendNote(event, 5, 0);
    // The shape has one entry for each of the six strings, with x where nothing is played. The
    // notes key names each pitch once: C, E, G, C and E become CEG.
    EXPECT_EQ(event->getChordShapeKey(), "x,3,2,0,1,0");
    EXPECT_EQ(event->getChordNotesKey(), "CEG");

    appendNote(event, 0, 8)->dead = true;  // a dead note counts as not played
    appendNote(event, 9, 1);               // a string the track lacks has no entry
    appendNote(event, -1, 1);
    EXPECT_EQ(event->getChordShapeKey(), "x,3,2,0,1,0");
    EXPECT_EQ(event->getChordNotesKey(), "CEG");

    auto a = appendEvent(doc->tracks[0]->measures[0], kQuarter, kQuarter);
    appendNote(a, 1, 0);  // A
    appendNote(a, 2, 2);  // E
    appendNote(a, 4, 2);  // C#
    // By string the pitches come as A, E and C#, so the key does not follow string order.
    EXPECT_EQ(a->getChordNotesKey(), "AC#E");
    EXPECT_EQ(a->getChordShapeKey(), "x,0,2,x,2,x");
}

TEST(EventNoteTest, ChordNameIsSetWithItsRepetition) {
    auto event = Event::create(0, kQuarter);
    event->setChordName("Am", true);
    EXPECT_EQ(event->getChordName(), "Am");
    EXPECT_TRUE(event->chordNameRepeated);
}

TEST(EventNoteTest, LyricBeatSlots) {
    auto event = Event::create(0, kQuarter);
    auto beat = LyricBeat::create(event, L"la", LyricBeat::kEndingSpace);
    // Storing at index 2 grows the list to three slots and leaves the skipped ones null. Reading
    // past the end gives null as well.
    event->setLyricBeat(2, beat);
    ASSERT_EQ(event->lyricBeats.size(), 3U);
    EXPECT_EQ(event->getLyricBeat(0), nullptr);
    EXPECT_EQ(event->getLyricBeat(2), beat);
    EXPECT_EQ(event->getLyricBeat(3), nullptr);
}

// Two strokes 16384 ticks apart on strings 0 and 1; `change` alters the second before the check.
bool isRepeat(const std::function<void(Event& previous, Event& current)>& change, int32_t gap = 16384,
              std::pair<int32_t, int32_t> frets = {3, 5}) {
    auto doc = makeDocument({2000});
    auto measure = doc->tracks[0]->measures[0];
    auto previous = appendEvent(measure, 0, 16384);
    appendNote(previous, 0, frets.first);
    appendNote(previous, 1, frets.second);
    auto current = appendEvent(measure, gap, 16384);
    appendNote(current, 0, frets.first);
    appendNote(current, 1, frets.second);
    // Applied once both strokes are complete and before the update, which stores its answer in the
    // flag read below.
    change(*previous, *current);
    current->updateStrokeRepeat(previous);
    return current->strokeRepeat;
}

TEST(EventNoteTest, StrokeRepeats) {
    const auto nothing = [](Event&, Event&) {};
    EXPECT_TRUE(isRepeat(nothing));
    // The gap runs from start to start, and its limit of 32768 ticks, an eighth, is still
    // included.
    EXPECT_TRUE(isRepeat(nothing, 32768));
    EXPECT_FALSE(isRepeat(nothing, 32769));
    EXPECT_FALSE(isRepeat(nothing, 16384, {5, 5}));  // equal frets: not a chord shape

    // A single one of these changes must end the repeat. The rows cover differences between the
    // strokes as well as techniques found on the current one.
    const std::vector<std::pair<const char*, std::function<void(Event&, Event&)>>> breakers{
        {"third note in one", [](Event&, Event& c) { c.addNote(Note::create(2, 4)); }},
        {"palm mute differs", [](Event&, Event& c) { c.palmMute = true; }},
        {"other fret", [](Event&, Event& c) { c.notes[1]->fret = 6; }},
        {"dead differs", [](Event& p, Event&) { p.notes[0]->dead = true; }},
        {"hammer-on", [](Event&, Event& c) { c.notes[0]->hammerOn = true; }},
        {"pull-off", [](Event&, Event& c) { c.notes[0]->pullOff = true; }},
        {"bend",
         [](Event&, Event& c) {
             c.notes[0]->addBendPoint({0.5F, 1.0F, false});
         }},
        {"slide in", [](Event&, Event& c) { c.notes[0]->slideInFret = 1; }},
        {"slide out", [](Event&, Event& c) { c.notes[0]->slideOutFret = 1; }},
        {"pending slide", [](Event&, Event& c) { c.notes[0]->slidePending = true; }},
        {"harmonic", [](Event&, Event& c) { c.notes[0]->harmonicType = 1; }},
        {"tremolo", [](Event&, Event& c) { c.notes[1]->tremoloPicking = true; }},
        {"vibrato", [](Event&, Event& c) { c.notes[1]->vibrato = true; }},
        {"sustained", [](Event&, Event& c) { c.durationTicks = kQuarter; }},
    };
    for (const auto& [what, change] : breakers) EXPECT_FALSE(isRepeat(change)) << what;

    auto single = Event::create(0, 16384);
    single->addNote(Note::create(0, 3));
    auto again = Event::create(16384, 16384);
    again->addNote(Note::create(0, 3));
    // Set beforehand so that the check proves the update clears an old flag and does not merely
    // leave a default.
    again->strokeRepeat = true;
    again->updateStrokeRepeat(single);
    EXPECT_FALSE(again->strokeRepeat);  // a single note is no chord
}

}  // namespace
}  // namespace marqo
