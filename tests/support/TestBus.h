#pragma once
// A D-Bus message bus of a test's own: "dbus-daemon --session" started on a socket of its own and
// ended with the object. `address()` is empty when it could not be started.
//
// Thread safety: one thread makes and destroys it; `address` may be read from any thread.

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

extern char** environ;

namespace marqo::testing {

class TestBus {
  public:
    TestBus() {
        int out[2];
        if (::pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        char program[] = "dbus-daemon";
        char session[] = "--session";
        char noFork[] = "--nofork";
        char print[] = "--print-address";
        char* argv[] = {program, session, noFork, print, nullptr};
        const int spawned = posix_spawnp(&pid_, program, &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        if (spawned != 0) {
            pid_ = -1;
            ::close(out[0]);
            return;
        }
        // The address is the first line the bus prints; the timeout only bounds a failure.
        std::string line;
        for (;;) {
            pollfd entry{out[0], POLLIN, 0};
            if (::poll(&entry, 1, 10000) <= 0) break;
            char c = 0;
            if (::read(out[0], &c, 1) != 1 || c == '\n') break;
            line += c;
        }
        ::close(out[0]);
        address_ = line;
    }
    ~TestBus() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    TestBus(const TestBus&) = delete;
    TestBus& operator=(const TestBus&) = delete;

    const std::string& address() const { return address_; }

  private:
    pid_t pid_ = -1;
    std::string address_;
};

}  // namespace marqo::testing
