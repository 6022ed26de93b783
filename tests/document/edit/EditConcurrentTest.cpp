// Drags and undo on one thread, commands on another, and a reader of the model on a third, as
// the rendering thread, the UI thread and the mixer or a view use one document. Run under
// ThreadSanitizer in CI; here they check that readers see whole values and that the history
// is still balanced afterwards.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "document/edit/EditOperations.h"
#include "tests/document/edit/EditTestSupport.h"

namespace marqo {
namespace {

using testing::beginsOf;
using testing::expectedBeginsOf;
using testing::LogCapture;
using testing::makeSharedDocument;

constexpr int kRounds = 300;

TEST(EditConcurrentTest, DragsCommandsAndReadersShareOneDocument) {
    auto doc = makeSharedDocument(std::vector<int64_t>(64, 1000));
    auto pcm = PcmTrack::create();
    pcm->setSamples(2, 1000, std::vector<int16_t>(2 * 1000));
    pcm->offsetFrames = -500;
    doc->setPcmTrack(pcm);
    auto history = UndoRedo::create();
    LogCapture log;
    const auto lastMeasure = doc->tracks[0]->measures.back();
    std::atomic<bool> done{false};

    std::thread rendering([&] {
        for (int round = 0; round < kRounds; ++round) {
            history->beginTransaction();
            for (long long ms : {64'500LL, 70'000LL, 66'000LL})
                SetMeasureEndLock::set(history, lastMeasure, ms);
            for (long long ms : {-200LL, 100LL, 700LL}) AdjustPcmTrackOffset::byDragging(history, pcm, ms);
            AdjustTabTrackOffset::byDragging(history, doc, round % 50);
            history->endTransaction(doc);
            if (round % 3 == 0) {
                history->undo(doc);
                history->redo(doc);
                history->undo(doc);
            }
        }
    });
    std::thread ui([&] {
        DocInfo a;
        a.title = "A";
        DocInfo b;
        b.title = "B";
        for (int round = 0; round < kRounds; ++round) {
            SetDocInfo::set(history, doc, round % 2 ? a : b);
            SetCoverImage::set(history, doc,
                               round % 2 ? CoverImg::create({1}, "cover.png", CoverImg::kPng) : nullptr);
            if (round % 4 == 0) history->undo(doc);
            (void)history->canUndo();
        }
    });
    std::thread reader([&] {
        while (!done.load()) {
            for (const auto& header : doc->measureHeaders) {
                EXPECT_GT(header->lenMs.load(), 0);
                (void)header->getEndMs();
            }
            const int32_t frames = pcm->offsetFrames.load();
            EXPECT_TRUE(frames == -500 || frames >= 0) << frames;
            const std::string title = doc->getDocInfo().title;
            EXPECT_TRUE(title.empty() || title == "A" || title == "B") << title;
            (void)doc->getCoverImg();
            (void)doc->version.load();
        }
    });
    rendering.join();
    ui.join();
    done = true;
    reader.join();

    EXPECT_EQ(beginsOf(doc), expectedBeginsOf(doc));
    const auto before = doc->version.load();
    AdjustTabTrackOffset::byDragging(history, doc, 12'345);
    EXPECT_EQ(doc->version.load(), before + 1) << "every begun transaction was ended";
}

}  // namespace
}  // namespace marqo
