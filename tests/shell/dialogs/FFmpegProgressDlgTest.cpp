/*
 * Checks that a converter's growing output reaches the log edit in pieces, without repeating any
 * and without breaking a UTF-8 character. The feed is first tested alone on snapshots of the whole
 * text; then the dialog is run over a converter whose text the test writes. Text goes from print()
 * into the shared progressText and must turn up in the "log" edit while events are pumped.
 */
#include "shell/dialogs/FFmpegProgressDlg.h"

#include "audio/AudioConverter.h"
#include "tests/shell/dialogs/DialogFixture.h"

namespace marqo::testing {
namespace {

// A converter whose output the test writes.
class ScriptedConverter final : public AudioConverter {
  public:
    // Starts nothing and does not call Done; the tests grow the text by hand with print().
    bool convert(ApplicationBase*, const std::filesystem::path&, Done) override { return false; }
    void print(const std::string& bytes) {
        std::lock_guard lock(mutex);
        progressText += bytes;
    }
    void restart() {
        std::lock_guard lock(mutex);
        progressText.clear();
    }
};

TEST(ProgressTextFeed, CharactersSplitOverTicksComeOnceAndWhole) {
    struct Case {
        const char* name;
        std::vector<std::string> ticks;  // the whole text at each tick
        // What take() must return at the same tick: only the characters completed since the tick
        // before.
        std::vector<std::wstring> taken;
    };
    const std::string u = "\xC3\xBC";             // two bytes
    const std::string euro = "\xE2\x82\xAC";      // three bytes
    const std::string clef = "\xF0\x9D\x84\x9E";  // four bytes
    const Case cases[] = {
        {"ascii pieces", {"ab", "ab", "abc\n"}, {L"ab", L"", L"c\n"}},
        {"two-byte split", {"a" + u.substr(0, 1), "a" + u + "b"}, {L"a", L"\u00FCb"}},
        {"three-byte split twice", {euro.substr(0, 1), euro.substr(0, 2), euro}, {L"", L"", L"\u20AC"}},
        {"four-byte split", {"x" + clef.substr(0, 3), "x" + clef}, {L"x", L"\U0001D11E"}},
        {"bad byte stays one replacement",
         {"a\xFF",
          "a\xFF"
          "b"},
         {L"a\uFFFD", L"b"}},
        {"shorter text starts over", {"abc", "", "d"}, {L"abc", L"", L"d"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One feed lives through all ticks of a case, because what it has already taken decides
        // the next result.
        ProgressTextFeed feed;
        for (size_t i = 0; i < c.ticks.size(); ++i)
            EXPECT_EQ(feed.take(c.ticks[i]), c.taken[i]) << "tick " << i;
    }
}

class FFmpegProgressDlgTest : public DialogFixture {};

TEST_F(FFmpegProgressDlgTest, OutputInPiecesAppearsOnceAndAnUmlautSplitOverTwoTicksIsWhole) {
    auto converter = std::make_shared<ScriptedConverter>();
    FFmpegProgressDlg dlg(app->context);
    dlg.show(owner, converter);
    auto log = dlg.getDialog()->getEdit("log");
    converter->print("size= 10kB\nM");
    // Only the first byte of the two-byte character, so the log has to stop at "M" until the next
    // print brings BC.
    converter->print("\xC3");
    EXPECT_TRUE(pumpAll([&] { return log->getTextW() == L"size= 10kB\nM"; }));
    converter->print("\xBCller\n");
    EXPECT_TRUE(pumpAll([&] { return log->getTextW() == L"size= 10kB\nM\u00FCller\n"; }));
    // Leaves time for further ticks with unchanged text, which must add nothing.
    pumpAllFor(50);
    EXPECT_EQ(log->getTextW(), L"size= 10kB\nM\u00FCller\n") << "no repetition";
    EXPECT_EQ(log->caretPosition(), static_cast<int>(log->getTextW().size())) << "the end stays in view";

    // Closing keeps the conversion; a new showing starts empty and shows only the new output.
    click(*dlg.getDialog(), "button-ok");
    EXPECT_FALSE(dlg.isShown());
    converter->restart();
    converter->print("second\n");
    dlg.show(owner, converter);
    auto second = dlg.getDialog()->getEdit("log");
    EXPECT_TRUE(pumpAll([&] { return second->getTextW() == L"second\n"; }));
}

}  // namespace
}  // namespace marqo::testing
