#pragma once
// A child process started from an argument vector (never through a shell), with its standard
// output and standard error joined on one pipe that the parent reads and its standard input on
// a pipe that the parent writes or closes. The child is always reaped: wait() or the destructor
// collects its exit status, so no zombie is left behind.
//
// Thread safety: one thread uses a ChildProcess at a time; read() blocks until output arrives.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

class ChildProcess {
  public:
    // Starts `program` (searched on PATH when it holds no slash) with `arguments` as argv[1..].
    // Throws SpawnError when a pipe cannot be made or the program cannot be started.
    static std::unique_ptr<ChildProcess> spawn(const std::filesystem::path& program,
                                               const std::vector<std::string>& arguments);

    struct SpawnError : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Up to `maxBytes` of the child's output; empty once the output has ended (or on error).
    std::string read(size_t maxBytes = 4096);
    // Writes all bytes to the child's input; false when the input is closed or the child left.
    bool write(const std::string& bytes);
    // Closes the child's input, so a child that reads it sees its end at once.
    void closeInput();
    // Waits for the child to end: its exit status, or -1 when a signal ended it.
    int wait();

    int pid() const { return pid_; }

  private:
    ChildProcess(int pid, int outputFd, int inputFd) : pid_(pid), outputFd_(outputFd), inputFd_(inputFd) {}

    int pid_;
    int outputFd_;
    int inputFd_;
    bool reaped_ = false;
    int status_ = -1;
};

}  // namespace platform
