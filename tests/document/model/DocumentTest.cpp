/*
 * Checks the structure of the document model: how headers and tracks grow together, how objects
 * are found by id, how measures and events reach their neighbours, and how whole values are
 * replaced. Tests build their own document and share no state, so they can run in any order. Most
 * start from makeDocument, which takes one length per measure and then, where given, a start time
 * and a track count. Comparisons are mainly between shared pointers, so an expectation holds for
 * the very same object and not for an equal copy.
 */
#include "document/model/Document.h"

#include <gtest/gtest.h>

#include <set>

#include "tests/document/model/ModelBuilders.h"

namespace marqo {
namespace {

using testing::appendEvent;
using testing::appendNote;
using testing::makeDocument;

TEST(DocumentTest, NewDocumentIsEmptyWithRandomVersion4Uuid) {
    auto doc = Document::create();
    EXPECT_TRUE(doc->measureHeaders.empty());
    EXPECT_TRUE(doc->tracks.empty());
    EXPECT_EQ(doc->version, 0U);
    EXPECT_EQ(doc->savedVersion, 0U);
    EXPECT_EQ(doc->tabBegOffsetMs, 0);
    EXPECT_FALSE(doc->docInfo.isSet);
    EXPECT_EQ(doc->getPcmTrack(), nullptr);
    EXPECT_EQ(doc->getCoverImg(), nullptr);
    EXPECT_EQ(doc->lyrics, nullptr);

    // Lower-case 8-4-4-4-12 hexadecimal, version 4, RFC 4122 variant.
    const std::string& uuid = doc->uuid;
    // An assertion rather than an expectation, because the fixed indexes 14 and 19 below must lie
    // inside the string.
    ASSERT_EQ(uuid.size(), 36U);
    for (size_t i = 0; i < uuid.size(); ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            EXPECT_EQ(uuid[i], '-') << uuid;
        } else {
            EXPECT_NE(std::string("0123456789abcdef").find(uuid[i]), std::string::npos) << uuid;
        }
    }
    // Index 14 opens the third group (8 + 1 + 4 + 1) and holds the version. Index 19 opens the
    // fourth, where the variant fixes the top two bits to 10, leaving 8, 9, a or b.
    EXPECT_EQ(uuid[14], '4');
    EXPECT_NE(std::string("89ab").find(uuid[19]), std::string::npos) << uuid;
    EXPECT_NE(Document::create()->uuid, doc->uuid);
}

TEST(DocumentTest, GenerateNewUuidReplacesIt) {
    auto doc = Document::create();
    const std::string old = doc->getUuid();
    doc->generateNewUuid();
    EXPECT_NE(doc->getUuid(), old);
    EXPECT_EQ(doc->getUuid().size(), 36U);
}

TEST(DocumentTest, ObjectIdsAreUnique) {
    auto doc = makeDocument({1000, 1000}, 0, 2);
    std::set<uint64_t> ids{doc->id};
    for (const auto& h : doc->measureHeaders) ids.insert(h->id);
    for (const auto& t : doc->tracks) {
        ids.insert(t->id);
        for (const auto& m : t->measures) ids.insert(m->id);
    }
    // One document, two headers, two tracks and 2 x 2 measures. The set drops duplicates, so nine
    // is reached only if ids are unique across types and not just within one.
    EXPECT_EQ(ids.size(), 1U + 2U + 2U + 4U);
}

TEST(DocumentTest, AddTrackAndHeaderKeepOneMeasurePerHeader) {
    auto doc = Document::create();
    // The return value is the index of the new header. There is no track yet, so the later
    // addTrack has to create the measures for all three headers itself.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(doc->addMeasureHeader(), static_cast<uint64_t>(i));
    auto first = doc->addTrack();
    ASSERT_EQ(first->measures.size(), 3U);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(first->measures[i]->header, doc->measureHeaders[i]);
        EXPECT_EQ(first->measures[i]->track.lock(), first);
        EXPECT_EQ(doc->measureHeaders[i]->index, i);
    }
    auto second = doc->addTrack();
    // The opposite direction: with two tracks present, one new header must append a measure to
    // both of them.
    EXPECT_EQ(doc->addMeasureHeader(), 3U);
    for (const auto& track : {first, second}) {
        ASSERT_EQ(track->measures.size(), 4U);
        EXPECT_EQ(track->measures[3]->header, doc->measureHeaders[3]);
        EXPECT_EQ(track->document.lock(), doc);
    }
    EXPECT_EQ(first->measures[0]->getDocument(), doc);
    EXPECT_EQ(doc->indexOfTrack(second), 1);
    EXPECT_EQ(doc->indexOfTrack(Track::create({}, {})), -1);
}

TEST(DocumentTest, AddingToADocumentNotHeldBySharedPtrThrows) {
    // The document lives on the stack, so no shared_ptr owns it and no weak back reference to it
    // can be made.
    Document doc;
    EXPECT_THROW(doc.addMeasureHeader(), std::bad_weak_ptr);
    EXPECT_THROW(doc.addTrack(), std::bad_weak_ptr);
}

TEST(DocumentTest, FindByIdReachesEveryLevel) {
    auto doc = makeDocument({1000, 1000}, 0, 2);
    // The event sits in the last measure of the last track, and the note searched for is its
    // second, so a search that stops at a first child fails.
    auto event = appendEvent(doc->tracks[1]->measures[1], 0, 65536);
    appendNote(event, 0, 3);
    auto deepNote = appendNote(event, 2, 5);
    auto pcm = PcmTrack::create();
    doc->setPcmTrack(pcm);

    EXPECT_EQ(doc->findById(deepNote->id), deepNote);
    EXPECT_EQ(doc->findById(event->id), event);
    EXPECT_EQ(doc->findById(doc->tracks[1]->measures[0]->id), doc->tracks[1]->measures[0]);
    EXPECT_EQ(doc->findById(doc->tracks[1]->id), doc->tracks[1]);
    EXPECT_EQ(doc->findById(doc->measureHeaders[1]->id), doc->measureHeaders[1]);
    EXPECT_EQ(doc->findById(pcm->id), pcm);
    EXPECT_EQ(doc->findById(doc->id), doc);
    EXPECT_EQ(doc->findById(Note::create(0, 0)->id), nullptr);
}

TEST(DocumentTest, ForEachWithEmptyFunctionThrowsAndReleasesTheLock) {
    auto doc = makeDocument({1000}, 0, 1);
    auto track = doc->tracks[0];
    auto measure = track->measures[0];
    // Empty braces make an empty std::function. The measure has no events at this point, so its
    // walk has to throw even when there is nothing to visit.
    EXPECT_THROW(doc->forEachTrack({}), std::bad_function_call);
    EXPECT_THROW(track->forEachMeasure({}), std::bad_function_call);
    EXPECT_THROW(measure->forEachEvent({}), std::bad_function_call);
    EXPECT_TRUE(track->mutex.try_lock());
    // Gives back what try_lock took, since the walks below need the same mutex again.
    track->mutex.unlock();
    EXPECT_TRUE(measure->mutex.try_lock());
    measure->mutex.unlock();

    int visited = 0;
    track->forEachMeasure([&](const std::shared_ptr<Measure>& m) {
        EXPECT_EQ(m, measure);
        measure->forEachEvent([](const std::shared_ptr<Event>&) {});  // track before measure
        ++visited;
    });
    EXPECT_EQ(visited, 1);
}

TEST(DocumentTest, SectionsWidenToTheirMeasures) {
    auto section = Section::create("Verse", 4, 0);
    EXPECT_EQ(section->firstMeasure, 4U);
    EXPECT_EQ(section->lastMeasure, 4U);
    // A section starts as the single measure 4 to 4. Including 2 moves the lower bound and leaves
    // the upper one alone.
    section->includeMeasure(2);
    EXPECT_EQ(section->firstMeasure, 2U);
    EXPECT_EQ(section->lastMeasure, 4U);

    auto doc = makeDocument({1000, 1000, 1000});
    auto chorus = Section::create("Chorus", 1, 0);
    // Attaching a header also widens the section by that header's index, so the range ends at 2
    // after the next line. A null section is accepted and simply means none.
    doc->measureHeaders[1]->setSection(chorus);
    doc->measureHeaders[2]->setSection(chorus);
    doc->measureHeaders[0]->setSection(nullptr);
    EXPECT_EQ(chorus->lastMeasure, 2U);
    EXPECT_FALSE(doc->measureHeaders[0]->isSectionStart());
    EXPECT_TRUE(doc->measureHeaders[1]->isSectionStart());
    EXPECT_FALSE(doc->measureHeaders[2]->isSectionStart());
    // Headers do not keep a section alive. Dropping this last owner must turn the start query to
    // false.
    chorus.reset();
    EXPECT_FALSE(doc->measureHeaders[1]->isSectionStart());  // the section is gone
}

TEST(DocumentTest, MeasureNavigationByIdentity) {
    auto doc = makeDocument({1000, 1000, 1000});
    auto track = doc->tracks[0];
    const auto& m = track->measures;
    EXPECT_EQ(track->getMeasureAfter(m[0]), m[1]);
    EXPECT_EQ(track->getMeasureAfter(m[2]), nullptr);
    EXPECT_EQ(track->getMeasureBefore(m[0]), nullptr);
    EXPECT_EQ(track->getMeasureBefore(m[2]), m[1]);
    EXPECT_EQ(m[1]->getNextMeasure(), m[2]);
    EXPECT_EQ(m[1]->getPrevMeasure(), m[0]);
    // The search compares the measure object and not its header, so this twin of m[1] has no
    // neighbours.
    auto stranger = Measure::create(doc->measureHeaders[1], track);  // same header, not in the track
    EXPECT_EQ(track->getMeasureAfter(stranger), nullptr);
    EXPECT_EQ(track->getMeasureBefore(stranger), nullptr);
}

TEST(DocumentTest, EventNavigationStopsAtAnEmptyMeasure) {
    auto doc = makeDocument({1000, 1000, 1000});
    const auto& m = doc->tracks[0]->measures;
    auto a = appendEvent(m[0], 0, 65536);
    auto b = appendEvent(m[0], 65536, 65536);
    auto c = appendEvent(m[2], 0, 65536);  // m[1] stays empty
    EXPECT_EQ(a->getNextEvent(), b);
    // The search looks one measure ahead and no further: m[1] is empty, so the result is null
    // although c waits in m[2].
    EXPECT_EQ(b->getNextEvent(), nullptr);
    EXPECT_EQ(c->getPrevEvent(), nullptr);
    EXPECT_EQ(b->getPrevEvent(), a);
    EXPECT_EQ(m[1]->getEventAfter(nullptr), c);  // not found: the next measure's first
    EXPECT_EQ(m[1]->getEventBefore(nullptr), b);
}

TEST(DocumentTest, CalculateMinMaxFretsSkipsOpenStrings) {
    auto doc = makeDocument({1000, 1000});
    const auto& m = doc->tracks[0]->measures;
    auto e = appendEvent(m[0], 0, 65536);
    appendNote(e, 0, 0);
    appendNote(e, 1, 3);
    appendNote(appendEvent(m[0], 65536, 65536), 2, 5);
    appendNote(appendEvent(m[1], 0, 65536), 0, 0);
    // The first measure has frets 0, 3 and 5 and must report 3 to 5. The second has only an open
    // string and keeps the starting values, so a minimum above the maximum means nothing is
    // fretted.
    m[0]->calculateMinMaxFrets();
    m[1]->calculateMinMaxFrets();
    EXPECT_EQ(m[0]->minFret, 3);
    EXPECT_EQ(m[0]->maxFret, 5);
    EXPECT_EQ(m[1]->minFret, INT_MAX);
    EXPECT_EQ(m[1]->maxFret, INT_MIN);
}

TEST(DocumentTest, GuardedValuesSwapWholeObjects) {
    auto doc = Document::create();
    auto cover = CoverImg::create({1, 2, 3}, "cover.png", CoverImg::kPng);
    doc->setCoverImg(cover);
    EXPECT_EQ(doc->getCoverImg(), cover);
    doc->setCoverImg(nullptr);
    EXPECT_EQ(doc->getCoverImg(), nullptr);

    DocInfo info;
    info.isSet = true;
    info.title = "Title";
    doc->setDocInfo(info);
    EXPECT_EQ(doc->getDocInfo(), info);
}

// Two records that differ in one field are unequal, whichever field it is.
TEST(DocumentTest, DocInfoEqualityComparesEveryField) {
    const DocInfo base;
    EXPECT_EQ(base, DocInfo{});
    // Member pointers let one loop alter a single text field at a time. A text field added to
    // DocInfo is covered only once it is listed here.
    std::vector<std::string DocInfo::*> texts{&DocInfo::title,         &DocInfo::subtitle,  &DocInfo::artist,
                                              &DocInfo::album,         &DocInfo::words,     &DocInfo::music,
                                              &DocInfo::wordsAndMusic, &DocInfo::copyright, &DocInfo::tabber,
                                              &DocInfo::instructions,  &DocInfo::notices};
    for (auto field : texts) {
        DocInfo changed = base;
        changed.*field = "x";
        EXPECT_FALSE(changed == base);
    }
    DocInfo flagged = base;
    flagged.isSet = true;
    EXPECT_FALSE(flagged == base);
}

TEST(DocumentTest, LyricLineSelection) {
    auto doc = Document::create();
    // The selection reads 0 even without lyrics, so callers need hasLyricLine to learn whether
    // that line exists.
    EXPECT_EQ(doc->getSelectedLyricLine(), 0U);
    EXPECT_FALSE(doc->hasLyricLine(0));
    EXPECT_THROW(doc->selectLyricLine(1), NoLyricInDocumentException);
    // EXPECT_THROW checks the type but not the message, so the call is repeated and caught through
    // the base class.
    try {
        doc->selectLyricLine(1);
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "No lyrics in document");
    }

    doc->lyrics = Lyrics::create();
    doc->lyrics->setLine(3, LyricLine::create());
    ASSERT_EQ(doc->lyrics->lines.size(), 4U);
    EXPECT_EQ(doc->lyrics->lines[3]->parent.lock(), doc->lyrics);
    EXPECT_FALSE(doc->hasLyricLine(1));
    EXPECT_TRUE(doc->hasLyricLine(3));
    // Selecting does not check the range once lyrics exist: 7 is stored although there are four
    // lines.
    doc->selectLyricLine(7);
    EXPECT_EQ(doc->getSelectedLyricLine(), 7U);
    EXPECT_FALSE(doc->hasLyricLine(7));
}

}  // namespace
}  // namespace marqo
