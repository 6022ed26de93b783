// The library screen drawn on a headless context with the shipped assets: pixels at the positions
// the layout computes.
#include <gtest/gtest.h>

#include "engine/image/GenericBitmap.h"
#include "library/DocLibraryButton.h"
#include "library/LibraryDatabase.h"
#include "library/LibraryDatabaseEntry.h"
#include "library/LibraryView.h"
#include "tests/views/FrameTest.h"

namespace marqo {
namespace {

using testing::Rgba;

class LibraryViewFrame : public testing::FrameTest {
  protected:
    testing::FrameHarness::Options options() const override {
        testing::FrameHarness::Options o;
        o.width = 1000;
        o.height = 500;
        return o;
    }

    void releaseScene() override { view.reset(); }

    void SetUp() override {
        FrameTest::SetUp();
        if (!harness || !harness->ready()) return;
        view = LibraryView::create(harness->context);
        harness->show(view);
    }

    // An entry in the view's database; `coverRgba` (R in the low byte) gives it a cover.
    void add(int n, int64_t timestamp, uint32_t coverRgba = 0) {
        char uuid[40];
        std::snprintf(uuid, sizeof uuid, "%08d-2222-4222-8222-222222222222", n);
        auto entry = LibraryDatabaseEntry::create(harness->context, uuid);
        entry->setTitle("Song " + std::to_string(n));
        entry->setArtist("Band");
        entry->setPath("/music/song.svd");
        entry->setTimestamp(timestamp);
        if (coverRgba != 0) {
            auto cover = GenericBitmap::create(256, 256);
            cover->fillRect({0, 255}, {0, 255}, coverRgba);
            entry->setCover(cover);
        }
        view->getDatabase()->addEntry(entry);
        entries.push_back(entry);
    }

    void frames(int count = 2) {
        for (int i = 0; i < count; ++i) harness->frame(*view);
    }

    std::shared_ptr<LibraryView> view;
    std::vector<std::shared_ptr<LibraryDatabaseEntry>> entries;
};

// W = 1000: one column (A = 760) centred at x = 240 + 760 / 2 = 620; rows at y = 80 + k * 140.
constexpr int kColumnX = 620;
constexpr int kRowY0 = 80;
constexpr int kRowStep = 140;
// The cover square's centre lies (Bh - Bw) / 2 = -150 from the button's centre.
constexpr int kCoverDx = -150;
const Rgba kRed{220, 20, 20, 255};
const Rgba kNoCover{150, 152, 160, 255};
// The face tint (70, 78, 100) at 0.92 over the backdrop.
const Rgba kFace{68, 76, 98, 237};  // the face writes its own alpha

bool bluish(const Rgba& p) {
    return p.b > p.r + 15 && p.b > 40;
}

TEST_F(LibraryViewFrame, BackgroundFacesAndCoversAtTheComputedPositions) {
    add(1, 20, 0xFF1414DCu);  // newest: first row, red cover
    add(2, 10);               // second row, no cover
    frames();
    for (const auto& [x, y] : {std::pair{2, 2}, {997, 2}, {2, 497}, {997, 497}, {900, 400}})
        EXPECT_TRUE(bluish(harness->pixel(x, y))) << x << "," << y;
    for (int row = 0; row < 2; ++row) {
        const int cy = kRowY0 + row * kRowStep;
        EXPECT_TRUE(harness->pixel(kColumnX + 180, cy + 50).near(kFace, 6)) << row;
    }
    EXPECT_TRUE(harness->pixel(kColumnX + kCoverDx, kRowY0).near(kRed, 4));
    EXPECT_TRUE(harness->pixel(kColumnX + kCoverDx, kRowY0 + kRowStep).near(kNoCover, 4));
    // Between the two rows only the backdrop shows.
    EXPECT_TRUE(bluish(harness->pixel(kColumnX, kRowY0 + 70)));
}

TEST_F(LibraryViewFrame, ACoverArrivingLaterShowsAfterTheEntryReportsIt) {
    add(1, 0);
    frames();
    EXPECT_TRUE(harness->pixel(kColumnX + kCoverDx, kRowY0).near(kNoCover, 4));
    auto cover = GenericBitmap::create(256, 256);
    cover->fillRect({0, 255}, {0, 255}, 0xFF1414DCu);
    entries[0]->setCover(cover);
    frames();
    EXPECT_TRUE(harness->pixel(kColumnX + kCoverDx, kRowY0).near(kRed, 4));
}

TEST_F(LibraryViewFrame, TypingShowsTheSearchBandAlongTheBottom) {
    add(1, 0);
    frames();
    const Rgba before = harness->pixel(600, 480);
    view->onKey(
        KeyCombo{.key = 'A', .name = {}, .shift = false, .ctrl = false, .alt = false, .primary = false});
    frames();
    const Rgba after = harness->pixel(600, 480);
    EXPECT_TRUE(bluish(before));
    // The band darkens the backdrop to a quarter of its brightness or so.
    EXPECT_LT(after.r + after.g + after.b, (before.r + before.g + before.b) / 2) << after.r << "," << after.g;
    // Above the band the backdrop is untouched.
    EXPECT_TRUE(bluish(harness->pixel(600, 440)));
}

TEST_F(LibraryViewFrame, AWheelTurnMovesTheList) {
    add(1, 100, 0xFF1414DCu);
    for (int i = 2; i <= 6; ++i) add(i, 100 - i);
    frames();
    EXPECT_TRUE(harness->pixel(kColumnX + kCoverDx, 100).near(kRed, 4));
    harness->wheel(view, -120, 700, 300);
    frames();
    // The second row (no cover) moved from y = 220 to y = 100.
    EXPECT_TRUE(harness->pixel(kColumnX + kCoverDx, 100).near(kNoCover, 4));
}

TEST_F(LibraryViewFrame, TheShippedScreenBuildsWithoutAnErrorLine) {
    add(1, 0);
    frames(3);
    EXPECT_FALSE(view->getControls().empty());
    EXPECT_TRUE(harness->errorLines().empty());
}

}  // namespace
}  // namespace marqo
