// The program's entry: the window library first, the application built, run and torn down in
// order, the working directory at the executable's folder (where the build links "assets").
// A failure that escapes start-up, or no display, ends the program with one error line (and an
// error box once GTK is up) and status 1.
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/base/Log.h"
#include "foundation/base/ProductStrings.h"
#include "foundation/base/TextConversion.h"
#include "foundation/base/TimeZone.h"
#include "platform/gl/EarlyGlContext.h"
#include "platform/system/KeepAwake.h"
#include "shell/console/DebugConsole.h"
#include "shell/core/TestSeams.h"
#include "shell/core/WinApplication.h"
#include "win32/window/Init.h"
#include "win32/window/Window.h"

namespace {

// The command line as one text, its words separated by single spaces.
std::string joinArguments(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    return line;
}

// Makes the executable's folder the working directory, so "assets" is found beside it.
void enterExecutableFolder() {
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return;
    std::filesystem::current_path(executable.parent_path(), error);
    if (error) marqo::logWarning("cannot enter the program's folder: " + error.message());
}

void reportStartFailure(const std::string& text) {
    marqo::logError(text);
    // With the test answers on, no one is there to press OK.
    if (nimbwin::hasDisplay() && !marqo::testFileAnswersInstalled()) {
        nimbwin::messageBox(marqo::wideFromUtf8(text), marqo::getProductNameW(),
                            nimbwin::MB_ICONERROR | nimbwin::MB_OK);
    }
}

int runApplication(marqo::DebugConsole& console, const std::string& commandLine) {
    auto application = std::make_unique<marqo::WinApplication>();
    application->initLanguage();
    console.setContext(application->context);
    marqo::logInfo("Worker threads available: " +
                   std::to_string(application->context->scheduler.workerCount()));
    const int result = application->run(commandLine);
    application->guard->close();
    application.reset();
    // The mixer has stopped with the application: the screen saver and sleep are let go before
    // the process ends.
    platform::KeepAwake::shutdown();
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    marqo::settleTimeZone();  // before GTK or any worker starts a thread
    enterExecutableFolder();
    int result = 1;
    {
        // The console first: its reader thread is started before the GL driver is loaded (a
        // thread started meanwhile waits for the loader).
        marqo::DebugConsole console;
        const std::string commandLine = joinArguments(argc, argv);
        std::istringstream wordStream(commandLine);
        const std::vector<std::string> words{std::istream_iterator<std::string>(wordStream),
                                             std::istream_iterator<std::string>()};
        for (const std::string& word : words) {
            if (word == "--console") console.openInstance();
        }
        marqo::logInfo(marqo::getProductName() + " " + marqo::getVersionStringWithDate());
        // The rendering thread's context is made while the toolkit starts and the main window
        // is built (the driver alone takes a good part of start-up with a software renderer).
        if (const char* display = std::getenv("DISPLAY"); display != nullptr && *display != '\0')
            marqo::startEarlyGlContext(display, true);
        if (!nimbwin::init()) {
            marqo::logError("no display: set DISPLAY to an X server (or run under Xvfb)");
            marqo::dropEarlyGlContext();
            return 1;
        }
        marqo::installTestSeams();
        try {
            result = runApplication(console, commandLine);
        } catch (const std::exception& error) {
            reportStartFailure(std::string("Strumvane could not start: ") + error.what());
            result = 1;
        } catch (...) {
            reportStartFailure("Strumvane could not start: unknown failure");
            result = 1;
        }
    }
    nimbwin::destroyAllWindows();
    marqo::dropEarlyGlContext();
    return result;
}
