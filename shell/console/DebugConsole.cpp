#include "shell/console/DebugConsole.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "app/context/AppContext.h"
#include "foundation/base/Limits.h"
#include "foundation/base/Log.h"
#include "win32/window/Console.h"

namespace marqo {

namespace {

std::mutex consoleMutex;             // guards registered
DebugConsole* registered = nullptr;  // the process's console

void runLine(const std::weak_ptr<AppContext>& weak, const std::string& line) {
    if (auto context = weak.lock()) context->commands->execute(line);
}

}  // namespace

DebugConsole::DebugConsole(int input) : input_(input) {
    {
        std::lock_guard lock(consoleMutex);
        registered = this;
    }
    setErrorConsoleHook([] { DebugConsole::open(); });
}

DebugConsole::~DebugConsole() {
    std::thread reader;
    {
        std::lock_guard lock(consoleMutex);
        if (registered == this) {
            registered = nullptr;
            setErrorConsoleHook({});
        }
        if (open_.exchange(false)) reader = std::move(reader_);
    }
    // Joined outside the mutex: a line the reader is handing on may log, and an error line
    // calls `open`, which takes the mutex.
    if (reader.joinable()) {
        const char wake = 'x';
        if (::write(stopPipe_[1], &wake, 1) < 0) {
            // The pipe is ours and empty; a failed write leaves the reader to end with its input.
        }
        reader.join();
    }
    nimbwin::freeConsole();
    for (int& fd : stopPipe_) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    std::lock_guard lock(contextMutex_);
    context_.reset();
}

void DebugConsole::open() {
    std::lock_guard lock(consoleMutex);
    if (registered != nullptr) registered->openLocked();
}

void DebugConsole::openInstance() {
    openLocked();
}

void DebugConsole::openLocked() {
    if (open_.load()) return;
    open_ = true;
    nimbwin::allocConsole();
    // Reading the terminal from the background fails instead of stopping the process.
    std::signal(SIGTTIN, SIG_IGN);
    if (!::isatty(input_) && !::isatty(STDOUT_FILENO)) {
        logInfo(
            "DebugConsole: no terminal is attached; command lines piped to standard input are still read");
    }
    if (::pipe2(stopPipe_, O_CLOEXEC) != 0) {
        logWarning("DebugConsole: no stop pipe, the console reads no input");
        return;
    }
    reader_ = std::thread([this] { readLoop(); });
}

void DebugConsole::setContext(std::shared_ptr<AppContext> context) {
    std::lock_guard lock(contextMutex_);
    context_ = std::move(context);
}

void DebugConsole::executeLine(const std::string& line) {
    std::shared_ptr<AppContext> context;
    {
        std::lock_guard lock(contextMutex_);
        context = context_;
    }
    runLine(context, line);
}

void DebugConsole::readLoop() {
    std::string pending;
    bool overlong = false;  // the line being read passed the limit: drop it up to its end
    char buffer[4096];
    while (open_.load()) {
        pollfd fds[2] = {{input_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[1].revents != 0) break;
        if (fds[0].revents == 0) continue;
        const ssize_t count = ::read(input_, buffer, sizeof buffer);
        if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (count <= 0) {
            // End of input, or an error (EIO for a terminal read from the background): the last
            // unterminated line still counts, as it would for a line reader.
            if (!overlong && !pending.empty()) handleLine(std::move(pending));
            break;
        }
        for (ssize_t i = 0; i < count; ++i) {
            if (buffer[i] == '\n') {
                if (!overlong) handleLine(std::move(pending));
                pending.clear();
                overlong = false;
            } else if (!overlong) {
                pending += buffer[i];
                if (pending.size() > limits::kConsoleMaxLineBytes) {
                    logWarning("DebugConsole: an input line longer than " +
                               std::to_string(limits::kConsoleMaxLineBytes) + " bytes is dropped");
                    pending.clear();
                    overlong = true;
                }
            }
        }
    }
}

void DebugConsole::handleLine(std::string line) {
    // A line ended by CR LF would otherwise carry a trailing blank word.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || !open_.load()) return;
    std::shared_ptr<AppContext> context;
    {
        std::lock_guard lock(contextMutex_);
        context = context_;
    }
    if (!context) return;  // read before the application exists: dropped
    context->postToUiThread(
        [weak = std::weak_ptr<AppContext>(context), line = std::move(line)] { runLine(weak, line); });
}

}  // namespace marqo
