// Readers on other threads while a writer changes what the thread rule lets it change. These
// run under ThreadSanitizer in CI; here they check that readers only ever see whole values.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "document/model/Document.h"
#include "tests/document/model/ModelBuilders.h"

namespace marqo {
namespace {

using testing::appendEvent;
using testing::appendNote;
using testing::makeDocument;

// Rounds of the cheap writers; the document swap test runs a tenth of them.
constexpr int kRounds = 2000;

// A shared document: 64 measures of 1000 ms, four strokes each with tied notes and slides.
std::shared_ptr<Document> makeSharedDocument() {
    auto doc = makeDocument(std::vector<int64_t>(64, 1000), 0, 2);
    for (const auto& track : doc->tracks) {
        for (const auto& measure : track->measures) {
            for (int i = 0; i < 4; ++i) {
                auto event = appendEvent(measure, i * 65536, 65536);
                auto a = appendNote(event, 0, i == 0 ? 0 : 5);
                appendNote(event, 1, 7);
                // Strokes 1 to 3 tie back along string 0 to the open string of stroke 0, so each
                // measure holds its own chain and none crosses the bar line.
                if (i > 0) a->linkTieToPrevious();
                if (i == 3) a->linkSlideToNext();  // resolved by prepareForSharing
            }
        }
    }
    auto pcm = PcmTrack::create();
    // 64000 frames at 1000 Hz last 64 s, as long as the 64 measures, and one frame equals one
    // millisecond. With each sample set to 1, a reader may see 1 for data and 0 for silence, and
    // anything else is a broken read.
    pcm->setSamples(2, 1000, std::vector<int16_t>(2 * 64000, 1));
    doc->setPcmTrack(pcm);
    // This comes after the notes are in place because it resolves their slide links, and before
    // the document reaches a second thread.
    doc->prepareForSharing();
    return doc;
}

// Runs `reader` on two threads until `writer` (on this thread) is done.
void runConcurrently(const std::function<void()>& reader, const std::function<void()>& writer) {
    std::atomic<bool> done{false};
    std::vector<std::thread> readers;
    for (int i = 0; i < 2; ++i) {
        readers.emplace_back([&] {
            while (!done.load()) reader();
        });
    }
    writer();
    done = true;
    // The threads hold references to done and reader, so they must be joined before this function
    // returns. After the joins the caller can check results without racing the readers.
    for (auto& t : readers) t.join();
}

TEST(ModelConcurrentTest, TimeQueriesWhileLengthsAndOffsetChange) {
    auto doc = makeSharedDocument();
    // Both readers add to the sink, so it is atomic. Using the sums also keeps the reads from
    // being discarded as unused.
    std::atomic<int64_t> sink{0};
    runConcurrently(
        [&] {
            int64_t sum = doc->getDurationMs() + doc->getMeasureHeaderIndexAt(30000);
            for (const auto& measure : doc->tracks[0]->measures) {
                measure->forEachEvent([&](const std::shared_ptr<Event>& e) {
                    sum += e->getBeginMs() + e->getEndMs() + e->getTiedEndMs() + e->getTieOriginBeginMs();
                    sum += e->getMinFret() + e->getMaxFret();
                    for (const auto& n : e->notes)
                        sum += n->isSustained() + n->hasSlideTarget() + n->getDurationMs();
                });
            }
            sink += sum;
        },
        [&] {
            for (int i = 0; i < kRounds; ++i) {
                // The lengths run from 900 to 1099 ms and the rounds walk through all 64 headers
                // in turn, so begins move at the front, middle and end of the song.
                doc->measureHeaders[static_cast<size_t>(i % 64)]->setLenMs(900 + i % 200);
                doc->tabBegOffsetMs = i % 50;
                // A new offset shifts the begin of each measure, so the refresh has to start at
                // header 0.
                doc->updateMeasureHeaderTimes(0);
                doc->measureHeaders[3]->endLockMs = i;
                // This is a separate read and write, not one atomic step. No count is lost because
                // a single thread writes the version.
                doc->version = doc->version + 1;
            }
        });
    // Every begin is whole and in order once the writer is done.
    doc->updateMeasureHeaderTimes(0);
    // Each measure must begin exactly where the one before it ends. Header 0 has no predecessor,
    // so the loop starts at 1.
    for (size_t i = 1; i < doc->measureHeaders.size(); ++i) {
        EXPECT_EQ(doc->measureHeaders[i]->getBeginMs(), doc->measureHeaders[i - 1]->getEndMs());
    }
}

TEST(ModelConcurrentTest, BackingTrackReadsWhileTheOffsetIsDragged) {
    auto doc = makeSharedDocument();
    auto pcm = doc->getPcmTrack();
    std::atomic<int64_t> bad{0};
    runConcurrently(
        [&] {
            int16_t out[2 * 256];
            // Frame 1000 lies on either side of the moving start: with offset -500 it is data
            // frame 1500, while with offset 2000 the whole block comes before the data and reads
            // as silence.
            pcm->readFrames(out, 1000, 256);
            for (int16_t s : out) bad += (s != 0 && s != 1);
            auto [lo, hi] = pcm->getMinMax(0, 5000, 1);
            bad += (lo < 0 || hi > 1);
            // The end and the offset may be read on either side of a change, yet the check holds
            // for any mix: the smallest end is 63500 ms and the largest offset 2000 ms.
            bad += pcm->getEndMs() < pcm->getOffsetMs();
        },
        [&] {
            for (int i = 0; i < kRounds; ++i) pcm->offsetFrames = (i % 2 == 0) ? -500 : 2000;
        });
    EXPECT_EQ(bad, 0);
}

TEST(ModelConcurrentTest, PostProcessorsAnnotateWhileViewsRead) {
    auto doc = makeSharedDocument();
    std::atomic<size_t> sink{0};
    runConcurrently(
        [&] {
            size_t sum = 0;
            for (const auto& track : doc->tracks) {
                for (const auto& measure : track->measures) {
                    // Widening the first operand makes the addition 64-bit, so extreme fret values
                    // cannot overflow it.
                    sum += static_cast<size_t>(static_cast<int64_t>(measure->minFret) + measure->maxFret);
                    // The event list never changes once shared, so a view may walk it without
                    // the measure's lock; the chord name then comes through the event's own.
                    for (const auto& e : measure->events) {
                        sum += e->getChordName().size() + e->chordNameRepeated + e->strokeRepeat;
                    }
                }
            }
            sink += sum;
        },
        [&] {
            // Twenty rounds are enough work, as each one visits 2 x 64 x 4 = 512 events.
            for (int round = 0; round < 20; ++round) {
                doc->forEachTrack([&](const std::shared_ptr<Track>& track) {
                    track->forEachMeasure([&](const std::shared_ptr<Measure>& measure) {
                        measure->calculateMinMaxFrets();
                        // Starts empty in each measure, so a first stroke is not compared with the
                        // last stroke of the measure before.
                        std::shared_ptr<Event> previous;
                        measure->forEachEvent([&](const std::shared_ptr<Event>& e) {
                            // The short name fits a string's inline buffer and the long one needs
                            // the heap, so a half-finished swap would pair the wrong size and
                            // storage. Names alternate every 2 rounds and the flag every 3, which
                            // gives all four combinations within the first four rounds.
                            e->setChordName(round % 2 == 0 ? "Am" : "C#m7b5 (long name beyond SSO)",
                                            round % 3 == 0);
                            e->getChordShapeKey();
                            e->getChordNotesKey();
                            if (previous) e->updateStrokeRepeat(previous);
                            previous = e;
                        });
                    });
                });
            }
        });
    // String 0 is tied on from an open string, so only string 1's fret 7 counts.
    EXPECT_EQ(doc->tracks[0]->measures[0]->minFret, 7);
}

TEST(ModelConcurrentTest, DocumentValuesSwapWhileRead) {
    auto doc = makeSharedDocument();
    std::atomic<size_t> sink{0};
    runConcurrently(
        [&] {
            auto info = doc->getDocInfo();
            // The cover and the backing track may turn null between two calls, so each is fetched
            // once and the same local is both tested and used.
            auto cover = doc->getCoverImg();
            auto pcm = doc->getPcmTrack();
            sink +=
                info.title.size() + (cover ? cover->data.size() : 0) + (pcm ? 1 : 0) + doc->getUuid().size();
            sink += static_cast<size_t>(doc->getDurationMs());
        },
        [&] {
            // This reference keeps the backing track alive while the document holds null, so that
            // later rounds can put it back.
            auto pcm = doc->getPcmTrack();
            for (int i = 0; i < kRounds / 10; ++i) {
                DocInfo info;
                info.isSet = true;
                // Lengths from 0 to 39 move the title between inline and heap storage.
                info.title = std::string(static_cast<size_t>(i % 40), 't');
                doc->setDocInfo(info);
                doc->setCoverImg(i % 2 ? CoverImg::create({1, 2}, "cover.png", CoverImg::kPng) : nullptr);
                doc->setPcmTrack(i % 3 ? pcm : nullptr);
                if (i % 50 == 0) doc->generateNewUuid();
            }
        });
    // 36 characters are the usual text form of a UUID: 32 hex digits and 4 hyphens.
    EXPECT_EQ(doc->getUuid().size(), 36U);
}

}  // namespace
}  // namespace marqo
