/*
 * Starts a program with posix_spawnp and connects it to the parent through two pipes, one for its
 * input and one for its joined output and errors. `spawn` builds both pipes, hands the child its
 * ends and moves the parent's ends into the ChildProcess. Descriptors are set to -1 once closed or
 * handed over, and `read` and `write` test for that. `wait` keeps the exit status, so it can be
 * called repeatedly, and the destructor relies on this.
 */
#include "platform/system/ChildProcess.h"

#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

extern char** environ;

namespace platform {
namespace {

// Resetting to -1 makes a second call harmless; closing the same number twice could hit an
// unrelated file that has since reused it.
void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Closes whatever ends it still holds, so a throw anywhere in `spawn` leaks no descriptor.
struct Pipe {
    int read = -1;
    int write = -1;
    ~Pipe() {
        closeFd(read);
        closeFd(write);
    }
};

void makePipe(Pipe& p, const char* what) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw ChildProcess::SpawnError(std::string("Error while: ") + what);
    p.read = fds[0];
    p.write = fds[1];
}

}  // namespace

std::unique_ptr<ChildProcess> ChildProcess::spawn(const std::filesystem::path& program,
                                                  const std::vector<std::string>& arguments) {
    Pipe output;
    Pipe input;
    makePipe(output, "Stdout pipe");
    makePipe(input, "Stdin pipe");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 clears close-on-exec on the child's copies; the originals close at exec.
    posix_spawn_file_actions_adddup2(&actions, input.read, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output.write, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output.write, STDERR_FILENO);

    const std::string programText = program.string();
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(programText.c_str()));
    // argv only borrows these pointers, so `programText` and `arguments` must outlive the spawn
    // call.
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    pid_t pid = -1;
    // The error number is the return value, not errno, and is passed to strerror as such.
    const int rc = ::posix_spawnp(&pid, programText.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw SpawnError(std::string("cannot start the program: ") + std::strerror(rc));

    // The parent keeps the read end of the output and the write end of the input.
    closeFd(output.write);
    // Had the parent kept its copy of output.write, `read` would never see the end of the output.
    closeFd(input.read);
    std::unique_ptr<ChildProcess> child(new ChildProcess(pid, output.read, input.write));
    // The child object owns these two now; -1 stops the Pipe destructors from closing them.
    output.read = -1;
    input.write = -1;
    return child;
}

// Both pipes close before the wait, since a child blocked on reading its input or writing its
// output might otherwise never end. The destructor blocks until the child has exited.
ChildProcess::~ChildProcess() {
    closeFd(inputFd_);
    closeFd(outputFd_);  // a child still writing gets a broken pipe and ends
    wait();
}

// Returns as soon as some output is there, so a result shorter than `maxBytes` does not mean the
// end.
std::string ChildProcess::read(size_t maxBytes) {
    if (outputFd_ < 0 || maxBytes == 0) return {};
    std::string buffer(maxBytes, '\0');
    ssize_t n;
    do {
        n = ::read(outputFd_, buffer.data(), maxBytes);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) return {};
    buffer.resize(static_cast<size_t>(n));
    return buffer;
}

bool ChildProcess::write(const std::string& bytes) {
    if (inputFd_ < 0) return false;
    // A child that closed its input would raise SIGPIPE: block it on this thread for the
    // write and swallow a pending one, so the write just fails.
    sigset_t pipeSignal, previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    size_t done = 0;
    bool ok = true;
    // A write may take only part: if 4 of 10 bytes go through, the next round sends 6 from offset
    // 4.
    while (done < bytes.size()) {
        const ssize_t n = ::write(inputFd_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (!ok && errno == EPIPE) {
        const timespec zero{0, 0};
        while (sigtimedwait(&pipeSignal, nullptr, &zero) == SIGPIPE) {
        }
    }
    // Must follow the draining above: unblocking with SIGPIPE still pending would deliver it,
    // which by default ends the process.
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return ok;
}

void ChildProcess::closeInput() {
    closeFd(inputFd_);
}

// The pid is collected only once, because the system may reuse it afterwards. An exit code of 3
// yields 3; death by signal or a failed waitpid yields -1.
int ChildProcess::wait() {
    if (!reaped_) {
        int status = 0;
        pid_t r;
        do {
            r = ::waitpid(pid_, &status, 0);
        } while (r < 0 && errno == EINTR);
        reaped_ = true;
        status_ = (r == pid_ && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
    }
    return status_;
}

}  // namespace platform
