/*
 * Tests the song information dialog, which hands its edited texts to a callback. Document texts
 * break lines with CR LF and the edit controls with LF, so toEditText converts on showing and
 * fromEditText on OK. The tests check both conversions alone, then the whole way through the
 * dialog, and last that cancelling leaves the callback uncalled and the owner enabled.
 */
#include "shell/dialogs/DocInfoDlg.h"

#include <optional>

#include "tests/shell/dialogs/DialogFixture.h"

namespace marqo::testing {
namespace {

class DocInfoDlgTest : public DialogFixture {};

// Fills the text fields with different values, so a mix-up of two controls shows in the
// comparison. It includes a non-ASCII letter in UTF-8, an empty line and a final line break, which
// must survive the round trip.
DocInfo sample() {
    DocInfo info;
    info.title = "Title";
    info.subtitle = "Sub";
    info.artist = "Artist \xC3\xBC";
    info.album = "Album";
    info.words = "W";
    info.music = "M";
    info.wordsAndMusic = "WM";
    info.copyright = "(c)";
    info.tabber = "Tabber";
    info.instructions = "first\r\nsecond";
    info.notices = "one\r\n\r\nthree\r\n";
    return info;
}

TEST(DocInfoLineBreaks, RoundTripBetweenDocumentAndEdit) {
    struct Case {
        const char* stored;
        const char* edit;
    };
    const Case cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"a\r\nb", "a\nb"},
        {"a\r\n\r\nb\r\n", "a\n\nb\n"},
        {"\r\nlead", "\nlead"},
    };
    // Each row is checked in both directions, so no line break may be lost or added at the start,
    // at the end or between two others.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(DocInfoDlg::toEditText(c.stored), c.edit);
        EXPECT_EQ(DocInfoDlg::fromEditText(c.edit), c.stored);
    }
    // Typed with LF only (GTK), or already with CR LF: the document gets CR LF once.
    EXPECT_EQ(DocInfoDlg::fromEditText("x\r\ny\nz"), "x\r\ny\r\nz");
}

TEST_F(DocInfoDlgTest, OkUnchangedHandsBackTheSameTextsWithTheFlagSet) {
    DocInfoDlg dlg(app->context);
    // Stays empty until the callback runs, which tells "not called" from "called with empty
    // texts".
    std::optional<DocInfo> received;
    int calls = 0;
    dlg.show(owner, sample(), [&](const DocInfo& edited) {
        received = edited;
        ++calls;
    });
    ASSERT_TRUE(dlg.isShown());
    EXPECT_EQ(dlg.getDialog()->getEdit("edit-instructions")->getText(), "first\nsecond");
    click(*dlg.getDialog(), "button-ok");
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(received);
    DocInfo expected = sample();
    // The flag is the one difference allowed between what was shown and what comes back.
    expected.isSet = true;
    EXPECT_EQ(*received, expected);
    EXPECT_FALSE(dlg.isShown());
}

TEST_F(DocInfoDlgTest, TypedLineBreaksReachTheDocumentAsCrLf) {
    DocInfoDlg dlg(app->context);
    std::optional<DocInfo> received;
    dlg.show(owner, DocInfo{}, [&](const DocInfo& edited) { received = edited; });
    dlg.getDialog()->getEdit("edit-notices")->setText("line one\nline two");
    click(*dlg.getDialog(), "button-ok");
    ASSERT_TRUE(received);
    EXPECT_TRUE(received->isSet);
    EXPECT_EQ(received->notices, "line one\r\nline two");
    EXPECT_EQ(received->title, "");
}

TEST_F(DocInfoDlgTest, CancelAndCloseBoxCallNothing) {
    // A new dialog for each way of closing, so the second round does not depend on what the first
    // left behind.
    for (bool useCloseBox : {false, true}) {
        SCOPED_TRACE(useCloseBox ? "close box" : "cancel");
        DocInfoDlg dlg(app->context);
        int calls = 0;
        dlg.show(owner, sample(), [&](const DocInfo&) { ++calls; });
        if (useCloseBox) {
            closeBox(*dlg.getDialog());
        } else {
            click(*dlg.getDialog(), "button-cancel");
        }
        pumpEvents();
        EXPECT_FALSE(dlg.isShown());
        EXPECT_EQ(calls, 0);
        // The owner must take input again once the dialog is gone, or the user could not go on
        // working.
        EXPECT_TRUE(owner->isEnabled());
    }
}

}  // namespace
}  // namespace marqo::testing
