/*
 * Replaces the file dialogs with scripted answers when an environment variable names an answer
 * file. The installed callback holds the open file and takes one line from it per question,
 * logging both question and answer. A flag records that the callback is in place, for code that
 * must not wait for a user.
 */
#include "shell/core/TestSeams.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "foundation/base/Log.h"
#include "foundation/base/TextConversion.h"
#include "win32/window/FileDialog.h"

namespace marqo {

namespace {
std::atomic<bool> fileAnswersInstalled{false};
}  // namespace

bool testFileAnswersInstalled() {
    return fileAnswersInstalled;
}

#ifdef SV_TEST_SEAMS
namespace {

// A line of the answer file longer than this is no path a test would give.
constexpr std::streamsize kMaxAnswerLine = 4096;

// Renders a question as one log line, such as: open filters [Text: *.txt] index 1 extension "txt".
// Folder and name follow only when the question has them; an overwrite question gives just the
// path.
std::string describe(const nimbwin::FileDialogQuestion& question) {
    std::ostringstream text;
    if (question.kind == nimbwin::FileDialogQuestion::Kind::ConfirmOverwrite) {
        text << "replace " << utf8FromWide(question.path) << "?";
        return text.str();
    }
    switch (question.mode) {
        case nimbwin::FileDialogMode::Open:
            text << "open";
            break;
        case nimbwin::FileDialogMode::Save:
            text << "save";
            break;
        case nimbwin::FileDialogMode::PickFolder:
            text << "pick folder";
            break;
    }
    text << " filters";
    for (const auto& [name, patterns] : question.filters)
        text << " [" << utf8FromWide(name) << ": " << utf8FromWide(patterns) << "]";
    text << " index " << question.filterIndex << " extension \"" << utf8FromWide(question.defaultExtension)
         << "\"";
    if (question.folder) text << " folder " << quotePathForLog(utf8FromWide(*question.folder));
    if (question.fileName) text << " name " << quotePathForLog(utf8FromWide(*question.fileName));
    return text.str();
}

void installFileAnswers(const char* file) {
    // Shared ownership keeps the stream open after this function returns, and copies of the
    // callback go on from the same read position.
    auto answers = std::make_shared<std::ifstream>(file);
    if (!*answers) {
        logError(std::string("test file answers: cannot read ") + quotePathForLog(file));
        return;
    }
    nimbwin::FileDialog::setAnswerProvider([answers](const nimbwin::FileDialogQuestion& question) {
        logInfo("File question: " + describe(question));
        std::string line;
        // A line of 4096 bytes is still accepted. A longer one cancels its question but has been
        // consumed, so the next question gets the line after it.
        if (!std::getline(*answers, line) || static_cast<std::streamsize>(line.size()) > kMaxAnswerLine) {
            logInfo("File answer: cancel (no answer left)");
            return nimbwin::FileDialogAnswer{};
        }
        // Files with CRLF line ends work too: a line holding only '\r' becomes empty and so
        // cancels.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        nimbwin::FileDialogAnswer answer;
        answer.accepted = !line.empty();
        // An overwrite question needs only the yes or no in `accepted`, so its path is left unset.
        if (question.kind == nimbwin::FileDialogQuestion::Kind::Choose) answer.path = wideFromUtf8(line);
        logInfo(answer.accepted ? "File answer: " + quotePathForLog(line)
                                : std::string("File answer: cancel"));
        return answer;
    });
    // Set after the provider is in place; an unreadable file returns earlier and leaves it false.
    fileAnswersInstalled = true;
}

}  // namespace
#endif

void installTestSeams() {
#ifdef SV_TEST_SEAMS
    // A variable set to an empty string counts as not set.
    if (const char* file = std::getenv("STRUMVANE_TEST_FILE_ANSWERS"); file != nullptr && *file != '\0') {
        installFileAnswers(file);
    }
#endif
}

}  // namespace marqo
