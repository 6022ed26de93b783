/*
 * Checks the playback state kept for one document: where playback ends, the values a new wrapper
 * starts with, and the run-up flag. The end depends on the two markers and the length of the song.
 * The run-up flag is looked up in the document's own value, then in the global one, and is cached
 * in the wrapper after the first read. Tests that set configuration values therefore do so before
 * they first ask.
 */
#include "app/core/DocumentWrapper.h"

#include <gtest/gtest.h>

#include "audio/PlaybackPosController.h"
#include "document/model/Document.h"
#include "tests/support/CaseName.h"
#include "tests/support/LogCapture.h"
#include "tests/support/app/TestApplication.h"

namespace marqo {
namespace {

// A document of one 10-second measure.
std::shared_ptr<Document> tenSecondSong() {
    auto document = Document::create();
    document->addMeasureHeader();
    document->measureHeaders[0]->setLenMs(10000);
    document->updateMeasureHeaderTimes(0);
    return document;
}

struct EndCase {
    const char* what;
    bool repeat;
    int64_t start;
    int64_t stop;
    int64_t end;
};

class PlaybackEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(PlaybackEnd, IsTheStopMarkerOnlyWithRepeatOnAndTheStopAfterTheStart) {
    const EndCase& c = GetParam();
    DocumentWrapper wrapper(tenSecondSong());
    // The enabled flag of the stop marker is the repeat switch itself; there is no separate one.
    wrapper.stopMarker->enabled = c.repeat;
    wrapper.startMarker->update(c.start, 100, false);
    wrapper.stopMarker->update(c.stop, 100, false);
    EXPECT_EQ(wrapper.isRepeatEnabled(), c.repeat);
    EXPECT_EQ(wrapper.getPlaybackEndMs(), c.end);
}

// The song ends at 10000 ms. With repeat on, markers at 1000 and 5000 end playback at 5000. A stop
// at 5000 with the start at 5000 or 6000 leaves no range to repeat, so the end is 10000 again.
INSTANTIATE_TEST_SUITE_P(Markers, PlaybackEnd,
                         ::testing::Values(EndCase{"repeat off", false, 1000, 5000, 10000},
                                           EndCase{"repeat on", true, 1000, 5000, 5000},
                                           EndCase{"stop at the start", true, 5000, 5000, 10000},
                                           EndCase{"stop before the start", true, 6000, 5000, 10000}),
                         testing::caseName<EndCase>);

TEST(DocumentWrapper, StartsWithItsClocksAtZeroRepeatOffAndNoViews) {
    DocumentWrapper wrapper(Document::create());
    EXPECT_FALSE(wrapper.isRepeatEnabled());
    // Only the stop marker starts disabled, which is what makes repeat read as off.
    EXPECT_TRUE(wrapper.playbackPos->enabled);
    EXPECT_TRUE(wrapper.startMarker->enabled);
    EXPECT_EQ(wrapper.playbackPos->position(), 0);
    EXPECT_FALSE(wrapper.playbackPos->playing);
    for (const auto& view : wrapper.views) EXPECT_EQ(view, nullptr);
}

class DocumentWrapperRunUp : public ::testing::Test {
  protected:
    testing::LogCapture capture;
    testing::TestApplication app;
    // A reference into the application, so it has to be declared after it.
    Config& config = app.context->config;
    DocumentWrapper wrapper{Document::create()};
};

TEST_F(DocumentWrapperRunUp, TakesTheGlobalFlagWithoutAValueOfItsOwnAndKeepsItCached) {
    config.setBool("playback/RunUpEnabled", true);
    EXPECT_TRUE(wrapper.isRunUpEnabled(config));
    // The change comes after the first read, so the cached true stays.
    config.setBool("playback/RunUpEnabled", false);
    EXPECT_TRUE(wrapper.isRunUpEnabled(config));
}

TEST_F(DocumentWrapperRunUp, TheDocumentsOwnValueWinsAndSettingItStoresIt) {
    config.setBool("playback/RunUpEnabled", true);
    // Set before the first read, since a cached answer would hide it.
    config.setDocumentBool(wrapper.document->uuid, "RunUpEnabled", false);
    EXPECT_FALSE(wrapper.isRunUpEnabled(config));
    wrapper.setRunUpEnabled(config, true);
    EXPECT_TRUE(wrapper.isRunUpEnabled(config));
    // The default passed is false, so true can only come from the stored value.
    EXPECT_TRUE(config.getDocumentBool(wrapper.document->uuid, "RunUpEnabled", false));
    EXPECT_TRUE(config.isDirty());
}

TEST_F(DocumentWrapperRunUp, AValueOfTheWrongKindReadsAsAbsent) {
    config.setString("playback/RunUpEnabled", "yes");
    // A string is not turned into a flag, even one that says "yes"; the result is the same as with
    // no value at all.
    EXPECT_FALSE(wrapper.isRunUpEnabled(config));
}

}  // namespace
}  // namespace marqo
