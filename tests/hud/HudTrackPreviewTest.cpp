// The HUD track preview: the note picture read from its bitmap, the markers and covers, the two
// marker handles and the repeat switch, the click's "Move" command, rebuilds on resize and track
// change, and the picture as drawn on the headless context.

#include "hud/HudTrackPreview.h"

#include <gtest/gtest.h>

#include "audio/PlaybackPosController.h"
#include "document/model/Document.h"
#include "engine/image/GenericBitmap.h"
#include "engine/scene/Material.h"
#include "engine/scene/Node.h"
#include "foundation/json/Parser.h"
#include "hud/Draggables.h"
#include "tests/document/model/ModelBuilders.h"
#include "tests/hud/HudWidgetTest.h"
#include "tests/hud/RecordingCommand.h"

namespace marqo {
namespace {

using testing::appendEvent;
using testing::appendNote;
using testing::makeDocument;
using testing::Rgba;

constexpr int32_t kWholeMeasure = 262144;  // ticks of a 4/4 measure

// A song of `seconds` one-second measures; notes go into whole-measure events.
std::shared_ptr<Document> song(int seconds) {
    // One entry per measure, each its length in ms, so song(100) lasts 100000 ms.
    return makeDocument(std::vector<int64_t>(seconds, 1000));
}

// Packs the bytes with the first one lowest, so 0xFF0000FF reads as opaque red. There is no bounds
// check: x and y must lie inside the bitmap.
uint32_t pixelAt(const GenericBitmap& b, int x, int y) {
    const uint8_t* p = &b.pixels[(static_cast<size_t>(y) * b.width + static_cast<size_t>(x)) * 4];
    // Only the fourth byte needs the cast: a uint8_t promotes to int, and 255 << 24 does not fit a
    // signed one.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// The rows of column x that hold `colour`, as "first-last" bands.
std::vector<std::pair<int, int>> bandsOf(const GenericBitmap& b, int x, uint32_t colour) {
    // Rows 2, 3 and 4 grow one band from {2, 2} to {2, 4}; a gap starts another pair. Comparing
    // the whole list therefore also catches stray rows.
    std::vector<std::pair<int, int>> bands;
    for (int y = 0; y < static_cast<int>(b.height); ++y) {
        if (pixelAt(b, x, y) != colour) continue;
        if (!bands.empty() && bands.back().second == y - 1)
            bands.back().second = y;
        else
            bands.push_back({y, y});
    }
    return bands;
}

// Each string sounds in a measure of its own, so a column crosses one note and shows that string's
// band alone.
TEST(HudTrackPreviewPicture, SixStringsShareSixteenRowsInBands) {
    auto doc = song(6);
    auto track = doc->tracks[0];
    for (int s = 0; s < 6; ++s) appendNote(appendEvent(track->measures[s], 0, kWholeMeasure), s, 0);
    const uint32_t red = 0xFF0000FFu;
    auto picture = HudTrackPreview::paintPicture(*track, 6000, {red}, 1024, 16);
    // String s runs from row floor(s * 16 / 6) to the row before the next string's start. The
    // starts are 0, 2, 5, 8, 10 and 13, which makes bands of two or three rows.
    const std::pair<int, int> expected[] = {{0, 1}, {2, 4}, {5, 7}, {8, 9}, {10, 12}, {13, 15}};
    for (int s = 0; s < 6; ++s) {
        // A measure is about 170 columns wide; the extra 20 keeps the probe off the cell's edge.
        // String 1 is read at column 190.
        const int column = s * 1024 / 6 + 20;
        EXPECT_EQ(bandsOf(*picture, column, red), (std::vector<std::pair<int, int>>{expected[s]})) << s;
    }
}

TEST(HudTrackPreviewPicture, FretsTakeTheirColourModuloTheListAndCellsSpanTheirColumns) {
    auto doc = song(100);
    auto track = doc->tracks[0];
    const std::vector<uint32_t> colours{0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u};
    // With three colours, frets 0, 3 and 6 all give index 0 and fret 4 gives index 1.
    const int32_t frets[] = {0, 3, 6, 4};
    for (int i = 0; i < 4; ++i)
        appendNote(appendEvent(track->measures[10 * i], 0, kWholeMeasure), 0, frets[i]);
    auto picture = HudTrackPreview::paintPicture(*track, 100000, colours, 1024, 16);
    const uint32_t expected[] = {colours[0], colours[0], colours[0], colours[1]};
    // Measure 10 * i starts at column 102.4 * i and is about 10 columns wide, so 5 columns in is
    // near its middle: column 107 for i = 1.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(pixelAt(*picture, i * 1024 / 10 + 5, 0), expected[i]) << frets[i];
    // 0-1000 ms of 100 s: columns 0 to 10, both included.
    EXPECT_EQ(pixelAt(*picture, 0, 0), colours[0]);
    EXPECT_EQ(pixelAt(*picture, 10, 0), colours[0]);
    // The note ends at 1000 * 1024 / 100000 = 10.24, which falls in column 10, so column 11 must
    // stay untouched.
    EXPECT_EQ(pixelAt(*picture, 11, 0), HudTrackPreview::kBackgroundColour);
    EXPECT_EQ(pixelAt(*picture, 5, 2), HudTrackPreview::kBackgroundColour);  // string 1's band
}

// The track has a note in every case, so an all-background picture means the cell was held back,
// not that there was nothing to draw.
TEST(HudTrackPreviewPicture, NoCellsWithoutLengthColoursOrStrings) {
    auto doc = song(2);
    auto track = doc->tracks[0];
    appendNote(appendEvent(track->measures[0], 0, kWholeMeasure), 0, 1);
    struct Case {
        const char* name;
        int64_t durationMs;
        std::vector<uint32_t> colours;
        size_t strings;
    } cases[] = {
        {"empty song", 0, {0xFF0000FFu}, 6},
        {"negative length", -500, {0xFF0000FFu}, 6},
        {"no colours", 2000, {}, 6},
        {"no strings", 2000, {0xFF0000FFu}, 0},
    };
    for (const Case& c : cases) {
        // The size of the tuning is the string count; 40 is only filler. It is set anew for each
        // case, and the note on string 0 stays even when no strings are left.
        track->tuning.assign(c.strings, 40);
        auto picture = HudTrackPreview::paintPicture(*track, c.durationMs, c.colours, 1024, 16);
        for (int x : {0, 100, 511, 1023})
            for (int y : {0, 8, 15})
                EXPECT_EQ(pixelAt(*picture, x, y), HudTrackPreview::kBackgroundColour) << c.name;
    }
}

// ---- the widget on a headless context, with the shipped materials and colours ----

class HudTrackPreviewTest : public testing::HudWidgetTest {
  protected:
    // The widget covers window x 20 to 220, and the song lasts 100 s: a pixel is 500 ms. The
    // context holds a raw pointer to the draggables, so the fixture must keep them alive while
    // updates run.
    void SetUp() override {
        HudWidgetTest::SetUp();
        if (!view) return;
        move = testing::RecordingCommand::installAs(*harness->context, "Move");
        draggables = std::make_unique<Draggables>(view->stats);
        widget = make(20, 150, 200, 10);
        context.root = view->root;
        context.startMarker = PlaybackPosController::create(true);
        context.stopMarker = PlaybackPosController::create(false);
        context.draggables = draggables.get();
        doc = song(100);
        context.track = doc->tracks[0];
    }
    // Releases in reverse order of use: the widget with its handles, then the draggables that find
    // those handles, then the view that owns the root node.
    void releaseScene() override {
        widget.reset();
        draggables.reset();
        HudWidgetTest::releaseScene();
    }

    // No layout runs here, so the rectangle has to be placed by hand before the first update.
    std::shared_ptr<HudTrackPreview> make(double left, double top, double width, double height) {
        auto made =
            std::make_shared<HudTrackPreview>(harness->context, nimbjson::Parser(R"({"id": "p"})").parse());
        place(*made, left, top, width, height);
        return made;
    }
    // Handles are looked up or hovered only after both updates have run, the widget's first.
    void update() {
        widget->update(context);
        draggables->update();
    }
    // Leaves the drag open, because releasing has an effect of its own that the tests check
    // separately. y 155 is the middle of the default widget.
    void dragHandle(const std::shared_ptr<Draggable>& handle, int fromX, int toX) {
        handle->startDrag({}, fromX, 155);
        handle->drag({}, toX, 155);
    }
    // x is relative to the widget's left edge, not the window. The node must exist, so an update
    // with a track has to come first.
    float xOf(const std::weak_ptr<brisel::Node>& node) { return node.lock()->getLocalMatrix().m[3]; }
    std::string materialOf(const std::weak_ptr<brisel::Node>& node) {
        return node.lock()->getMaterial()->name;
    }

    std::shared_ptr<testing::RecordingCommand> move;
    std::unique_ptr<Draggables> draggables;
    std::shared_ptr<HudTrackPreview> widget;
    std::shared_ptr<Document> doc;
    HudContext context;
};

TEST_F(HudTrackPreviewTest, NothingWithoutATrack) {
    context.track.reset();
    update();
    EXPECT_TRUE(widget->node.expired());
    EXPECT_TRUE(view->root->getChildren().empty());
}

// At 2 px per second, 50000 ms lies at 100, 10000 ms at 20 and 60000 ms at 120.
TEST_F(HudTrackPreviewTest, MarkersSitAtTheirTimesAndARepeatOffStopAtTheRightEnd) {
    context.positionMs = 50000;
    context.startMarker->update(10000, 100, false);
    context.stopMarker->update(60000, 100, false);
    update();
    EXPECT_FLOAT_EQ(xOf(widget->currentMarkerNode), 100);
    EXPECT_FLOAT_EQ(xOf(widget->startMarkerNode), 20);
    EXPECT_FLOAT_EQ(xOf(widget->stopMarkerNode), 200);  // repeat off: the song's end
    // Element 0 of the matrix is the cover's x scale, its width in pixels. A stop at the right end
    // leaves nothing to cover; a stop at 120 leaves 200 - 120 = 80.
    EXPECT_FLOAT_EQ(widget->stopCoverNode.lock()->getLocalMatrix().m[0], 0);
    EXPECT_FLOAT_EQ(widget->startCoverNode.lock()->getLocalMatrix().m[0], 20);
    context.stopMarker->enabled = true;
    update();
    EXPECT_FLOAT_EQ(xOf(widget->stopMarkerNode), 120);
    EXPECT_FLOAT_EQ(xOf(widget->stopCoverNode), 120);
    EXPECT_FLOAT_EQ(widget->stopCoverNode.lock()->getLocalMatrix().m[0], 80);
}

TEST_F(HudTrackPreviewTest, DraggingTheStopTurnsRepeatOnAndReleasingTheStartPastItTurnsItOff) {
    update();
    ASSERT_TRUE(widget->stopHandle);
    // Repeat is still off, so the stop handle waits at the right end: 20 + 200 = 220 in window x.
    EXPECT_EQ(draggables->findAt(220, 155), widget->stopHandle);
    dragHandle(widget->stopHandle, 220, 170);  // 150 px of 200
    EXPECT_EQ(context.stopMarker->position(), 75000);
    EXPECT_TRUE(context.stopMarker->enabled);
    widget->stopHandle->endDrag({});
    EXPECT_TRUE(context.stopMarker->enabled);  // start before stop: unchanged
    update();

    // 200 - 20 = 180 px is 90000 ms, past the stop at 75000. The order of the two is judged on
    // release, not during the drag.
    dragHandle(widget->startHandle, 20, 200);
    EXPECT_EQ(context.startMarker->position(), 90000);
    EXPECT_TRUE(context.stopMarker->enabled);  // still on while dragging
    widget->startHandle->endDrag({});
    EXPECT_FALSE(context.stopMarker->enabled);

    // Past either end the drag clamps to the song.
    update();
    dragHandle(widget->startHandle, 200, -40);
    EXPECT_EQ(context.startMarker->position(), 0);
    // 380 px from the left edge would be 190000 ms. The drag starts at 220 because with repeat off
    // the handle is back at the right end.
    dragHandle(widget->stopHandle, 220, 400);
    EXPECT_EQ(context.stopMarker->position(), 100000);
}

TEST_F(HudTrackPreviewTest, HoveringAHandleHighlightsItsMarker) {
    update();
    draggables->hover(220, 155);
    EXPECT_EQ(materialOf(widget->stopMarkerNode), "hud.marker.highlighted");
    EXPECT_EQ(materialOf(widget->startMarkerNode), "hud.marker");
    // x 120 lies midway between the start handle at 20 and the stop handle at 220, so neither is
    // hovered and the highlight must go.
    draggables->hover(120, 155);
    EXPECT_EQ(materialOf(widget->stopMarkerNode), "hud.marker");
}

// The time is (x - left) / width * length: 50 of 200 px on 100000 ms gives 25000, and 1 of 200 px
// on 1000 ms gives 5. With no usable length or width it is 0.
TEST_F(HudTrackPreviewTest, AClickRunsMoveAtOnceToItsTime) {
    struct Case {
        const char* name;
        std::vector<int64_t> measures;
        int64_t tabOffset;
        double width;
        int x;
        std::string line;
    } cases[] = {
        {"a quarter along", std::vector<int64_t>(100, 1000), 0, 200, 70, "Move to 25000 ms"},
        {"truncated to whole ms", {1000}, 0, 200, 21, "Move to 5 ms"},
        {"empty song", {}, 0, 200, 70, "Move to 0 ms"},
        {"negative length", {}, -500, 200, 70, "Move to 0 ms"},
        {"no width", std::vector<int64_t>(100, 1000), 0, 0, 20, "Move to 0 ms"},
    };
    for (const Case& c : cases) {
        // The recorder is shared by all cases. Clearing it lets the comparison below demand
        // exactly one command per press, without any mouse release.
        move->lines->clear();
        widget = make(20, 150, c.width, 10);
        doc = makeDocument(c.measures, c.tabOffset);
        context.track = doc->tracks[0];
        update();
        widget->onMouseDown(c.x, 155);
        EXPECT_EQ(*move->lines, std::vector<std::string>{c.line}) << c.name;
    }
}

// Without a length no time maps to a pixel, so a position of 500 ms leaves the new marker at 0,
// and a drag of 100 px still gives 0.
TEST_F(HudTrackPreviewTest, AnEmptySongKeepsMarkersWhereTheyAreAndADragGivesZero) {
    doc = makeDocument({});
    context.track = doc->tracks[0];
    context.positionMs = 500;
    update();
    EXPECT_FLOAT_EQ(xOf(widget->currentMarkerNode), 0);
    widget->stopHandle->startDrag({}, 20, 155);
    widget->stopHandle->drag({}, 120, 155);
    EXPECT_EQ(context.stopMarker->position(), 0);
}

TEST_F(HudTrackPreviewTest, AResizeKeepsThePictureAndATrackChangeBuildsANewOne) {
    update();
    auto texture = widget->texture;
    // Holding the old node keeps its address from being reused, so the later inequality really
    // shows a new node.
    auto shown = widget->node.lock();
    ASSERT_TRUE(texture);
    widget->right = 300;
    update();
    EXPECT_EQ(widget->texture, texture);
    EXPECT_NE(widget->node.lock(), shown);
    EXPECT_FLOAT_EQ(widget->builtWidth, 280);
    // The old node is still held by this test, yet it must have left the scene: a rebuild replaces
    // it instead of adding a second one.
    EXPECT_EQ(view->root->getChildren().size(), 1u);

    auto other = song(10);
    context.track = other->tracks[0];
    update();
    EXPECT_NE(widget->texture, texture);
    EXPECT_EQ(widget->durationMs, 10000);
}

// The widget spans y 20 to 180 in the window, so picture rows 0 and 1 fill y 160 to 180.
TEST_F(HudTrackPreviewTest, ANoteCellShowsItsColourAtItsColumnWithStringZeroAtTheBottom) {
    // 256 x 160 px: four picture columns to a pixel, ten pixels to a picture row.
    widget = make(0, 20, 256, 160);
    auto track = context.track;
    appendNote(appendEvent(track->measures[10], 0, kWholeMeasure), 0, 0);
    for (int m = 11; m < 50; ++m) appendNote(appendEvent(track->measures[m], 0, kWholeMeasure), 0, 0);
    update();
    harness->frame(*view);
    const uint32_t colour = HudTrackPreview::readFretColours(harness->context->config).at(0);
    // Takes the channels apart in the byte order that pixelAt packs them, red lowest.
    const Rgba cell{static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                    static_cast<int>((colour >> 16) & 0xFF), 255};
    const Rgba background{0x44, 0x44, 0x66, 255};
    // 10 s to 50 s of 100: x from 25.6 to 128; string 0 is rows 0-1: the bottom 20 px.
    EXPECT_TRUE(harness->allNear(35, 165, 115, 175, cell, 6));
    // Same columns, above string 0. An upside-down picture would put the cell at y 20 to 40 and
    // fail here.
    EXPECT_TRUE(harness->allNear(35, 30, 115, 155, background, 6));
    // Same rows, but right of x 128 where the notes end; the probes stop short of the marker at
    // the right end.
    EXPECT_TRUE(harness->allNear(140, 165, 240, 175, background, 6));
}

}  // namespace
}  // namespace marqo
