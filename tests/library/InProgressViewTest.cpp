// The progress screen: the smoothing of the shown percentage, the records it takes and where
// its two texts land on a headless context.
#include "library/InProgressView.h"

#include <gtest/gtest.h>

#include "app/context/AppContext.h"
#include "tests/views/FrameTest.h"

namespace marqo {
namespace {

using testing::FrameTest;

struct Record {
    int percent;
    const char* text;
};

struct ProgressCase {
    const char* what;
    // Before each frame: the records posted (none: an empty list).
    std::vector<std::vector<Record>> frames;
    // The percentage shown after each frame.
    std::vector<std::wstring> shown;
    std::wstring message;
};

class InProgressViewTable : public FrameTest, public ::testing::WithParamInterface<ProgressCase> {
  protected:
    void releaseScene() override { view.reset(); }
    std::shared_ptr<InProgressView> view;
};

TEST_P(InProgressViewTable, ShowsThePercentage) {
    const ProgressCase& c = GetParam();
    view = InProgressView::create(harness->context);
    harness->show(view);
    std::vector<std::wstring> shown;
    for (const std::vector<Record>& records : c.frames) {
        for (const Record& r : records) harness->context->inProgress.set(r.percent, r.text);
        harness->frame(*view);
        shown.push_back(view->percentText);
    }
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(view->messageText, c.message);
    EXPECT_EQ(view->rootNode->getChildren().size(), c.message.empty() && c.frames.front().empty() ? 1u : 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Records, InProgressViewTable,
    ::testing::Values(
        // 0 + 50 x 0.05 = 2.5 rounds up to 3, then 5.0 and 7.1.
        ProgressCase{"HalfwaySmoothly", {{{50, "Loading"}}, {}, {}}, {L"3%", L"5%", L"7%"}, L"Loading"},
        ProgressCase{"HundredAtOnce", {{{100, "Done"}}, {}}, {L"100%", L"100%"}, L"Done"},
        ProgressCase{"OfTwoRecordsTheSecond",
                     {{{20, "Reading index..."}, {100, "Reading backing track..."}}},
                     {L"100%"},
                     L"Reading backing track..."},
        ProgressCase{"NoRecordShowsZeroAndNoMessage", {{}, {}}, {L"0%", L"0%"}, L""},
        ProgressCase{"AnEmptyTextReplacesTheMessage", {{{10, "First"}}, {{10, ""}}}, {L"1%", L"1%"}, L""}),
    [](const ::testing::TestParamInfo<ProgressCase>& info) { return std::string(info.param.what); });

class InProgressViewTest : public FrameTest {
  protected:
    void releaseScene() override { view.reset(); }
    std::shared_ptr<InProgressView> view;
};

TEST_F(InProgressViewTest, TheMessageLiesAboutTheCentreAndThePercentage50PxAbove) {
    view = InProgressView::create(harness->context);
    EXPECT_EQ(view->viewType, ViewGL::kProgress);
    harness->show(view);
    harness->context->inProgress.set(100, "Loading the document");
    harness->frame(*view);
    // 320 x 200: the centre is (160, 100); the texts are 20 px high.
    const testing::Rgba background{20, 22, 28, 255};
    auto inked = [&](int x0, int y0, int x1, int y1) {
        return (x1 - x0) * (y1 - y0) - harness->countNear(x0, y0, x1, y1, background, 4);
    };
    EXPECT_GT(inked(60, 90, 260, 110), 100);  // the message
    EXPECT_GT(inked(130, 40, 190, 60), 50);   // "100%"
    EXPECT_EQ(inked(0, 0, 320, 38), 0);       // nothing above the percentage
    EXPECT_EQ(inked(0, 62, 320, 88), 0);      // nothing between the two
    EXPECT_EQ(inked(0, 112, 320, 200), 0);    // nothing below the message
    // Left and right halves of the message both carry ink: it is centred.
    EXPECT_GT(inked(60, 90, 160, 110), 20);
    EXPECT_GT(inked(160, 90, 260, 110), 20);
    EXPECT_GT(view->stats->renderedNodes(), 0);
}

TEST_F(InProgressViewTest, KeysAreLeftToTheShortcuts) {
    view = InProgressView::create(harness->context);
    EXPECT_FALSE(view->onKey(KeyCombo{}));
}

}  // namespace
}  // namespace marqo
