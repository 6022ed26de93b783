/*
 * Drives the ffmpeg settings dialog through its edits and buttons and reads the outcome from the
 * config keys "ffmpeg/path" and "ffmpeg/args". Values are expected to reach the config when OK is
 * pressed with arguments that hold both placeholders, while reset and search change just the
 * edits. A search answers later, through the event loop, so its test pumps events and also covers
 * an answer that arrives after its showing was closed.
 */
#include "shell/dialogs/FFmpegSettingsDlg.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "foundation/base/TextConversion.h"
#include "tests/shell/dialogs/DialogFixture.h"

namespace marqo::testing {
namespace {

namespace fs = std::filesystem;

class FFmpegSettingsDlgTest : public DialogFixture {
  protected:
    void TearDown() override {
        // The environment belongs to the whole process, so a PATH changed by one test would carry
        // over into the next.
        if (!savedPath.empty()) ::setenv("PATH", savedPath.c_str(), 1);
        DialogFixture::TearDown();
    }
    // Types into the two edits and presses OK.
    void submit(FFmpegSettingsDlg& dlg, const std::string& path, const std::string& args) {
        dlg.getDialog()->getEdit("edit-path")->setText(path);
        dlg.getDialog()->getEdit("edit-parameters")->setText(args);
        click(*dlg.getDialog(), "button-ok");
    }
    std::string savedPath;
};

TEST_F(FFmpegSettingsDlgTest, PlaceholderTable) {
    struct Case {
        const char* args;
        bool accepted;
    };
    // Both placeholders are required, in either order and in exactly this case: a fixed file name
    // does not stand in for one, and ${INPUT} does not count.
    const Case cases[] = {
        {"-i ${input} ${output}", true}, {"${output} -i ${input}", true},  {"-i ${input} out.mp3", false},
        {"-i in.wav ${output}", false},  {"-i ${INPUT} ${OUTPUT}", false}, {"", false},
    };
    // Read before the first case stores anything; accepted cases put it back and refused ones are
    // compared with it.
    const std::string shippedArgs = app->context->config.getText("ffmpeg/args", "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        FFmpegSettingsDlg dlg(app->context);
        dlg.show(owner);
        std::string boxText;
        // Arranged before OK is pressed, since boxText is checked as soon as submit() returns.
        if (!c.accepted) answerNextMessageBox(&boxText);
        submit(dlg, "/opt/ffmpeg", c.args);
        if (c.accepted) {
            EXPECT_FALSE(dlg.isShown());
            EXPECT_EQ(app->context->config.getText("ffmpeg/args", ""), c.args);
            EXPECT_EQ(app->context->config.getText("ffmpeg/path", ""), "/opt/ffmpeg");
            // The next case needs the starting values. The third case is refused right after two
            // accepted ones, and a path still stored as "/opt/ffmpeg" would fail its check that
            // nothing was saved.
            app->context->config.setText("ffmpeg/args", shippedArgs);
            app->context->config.setText("ffmpeg/path", "");
        } else {
            EXPECT_EQ(boxText,
                      utf8FromWide(app->context->texts.getText(L"d_error_ffmpeg_missing_output_input")));
            EXPECT_TRUE(dlg.isShown()) << "the dialog stays open";
            EXPECT_EQ(app->context->config.getText("ffmpeg/args", ""), shippedArgs);
            EXPECT_NE(app->context->config.getText("ffmpeg/path", ""), "/opt/ffmpeg");
        }
    }
}

TEST_F(FFmpegSettingsDlgTest, EmptyPathIsStoredAsTyped) {
    app->context->config.setText("ffmpeg/path", "/usr/bin/ffmpeg");
    FFmpegSettingsDlg dlg(app->context);
    dlg.show(owner);
    EXPECT_EQ(dlg.getDialog()->getEdit("edit-path")->getText(), "/usr/bin/ffmpeg");
    submit(dlg, "", "${input} ${output}");
    // The fallback "unset" tells a stored empty text from a key that was never written.
    EXPECT_EQ(app->context->config.getText("ffmpeg/path", "unset"), "");
}

TEST_F(FFmpegSettingsDlgTest, ResetPutsBackTheShippedArgumentsKeepsThePathAndStoresNothing) {
    // Stored, typed and shipped values all differ, so each check below shows which of them an edit
    // or key holds.
    app->context->config.setText("ffmpeg/path", "/my/ffmpeg");
    app->context->config.setText("ffmpeg/args", "-i ${input} ${output} -mine");
    FFmpegSettingsDlg dlg(app->context);
    dlg.show(owner);
    dlg.getDialog()->getEdit("edit-path")->setText("/typed/ffmpeg");
    click(*dlg.getDialog(), "button-reset-parameters");
    EXPECT_EQ(dlg.getDialog()->getEdit("edit-parameters")->getText(),
              app->context->config.getDefaultText("ffmpeg/args"));
    EXPECT_EQ(dlg.getDialog()->getEdit("edit-path")->getText(), "/typed/ffmpeg");
    EXPECT_EQ(app->context->config.getText("ffmpeg/args", ""), "-i ${input} ${output} -mine");
    EXPECT_EQ(app->context->config.getText("ffmpeg/path", ""), "/my/ffmpeg");
}

TEST_F(FFmpegSettingsDlgTest, SearchFillsThePathAndAResultAfterCloseGoesNowhere) {
    const fs::path folder = app->folder / "bin";
    fs::create_directories(folder);
    const fs::path program = folder / "ffmpeg";
    std::ofstream(program) << "#!/bin/sh\n";
    ::chmod(program.c_str(), 0755);
    // Copied into a string before setenv, which may invalidate the pointer that getenv returned.
    savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", folder.c_str(), 1);

    // Starts empty, so a path in the edit can come only from the search.
    app->context->config.setText("ffmpeg/path", "");
    FFmpegSettingsDlg dlg(app->context);
    dlg.show(owner);
    click(*dlg.getDialog(), "button-search");
    EXPECT_TRUE(
        pumpAll([&] { return dlg.getDialog()->getEdit("edit-path")->getText() == program.string(); }));

    // Search, then close before the answer arrives, then show again: the new showing keeps its own.
    dlg.close();
    dlg.show(owner);
    click(*dlg.getDialog(), "button-search");
    dlg.close();
    dlg.show(owner);
    // That a late answer is dropped can only be seen by giving it time to arrive.
    pumpAllFor(300);
    // The path found earlier was not submitted with OK, so this showing begins with the empty
    // stored path, and a stray result would replace it.
    EXPECT_EQ(dlg.getDialog()->getEdit("edit-path")->getText(), "");
}

}  // namespace
}  // namespace marqo::testing
