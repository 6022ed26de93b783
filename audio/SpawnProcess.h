#pragma once
// The small child-process runner of the audio converter: a program started from an argument
// vector (never through a shell) with its output and error joined on one stream.
//
// Thread safety: a process object is used by one thread at a time (the converter's reader task).

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class ChildProcess;
}

namespace marqo {

namespace SpawnProcess {

class Process {
  public:
    virtual ~Process() = default;
    // Up to 4,096 bytes of the child's output without NUL bytes; empty at its end.
    virtual std::string read() = 0;
    // Writes the bytes to the child's input; true on success.
    virtual bool write(const std::string& bytes) = 0;
    // Closes the child's input, so it never waits for the console.
    virtual void closeInput() = 0;
    // Waits for the child to end: its exit status, or -1 when a signal ended it.
    virtual int wait() = 0;
};

// Starts `program` with `arguments` (argv[1..]). Logs the command line for display, and throws
// std::runtime_error "Command failed:\r\n" + that line when the program cannot be started.
std::shared_ptr<Process> spawn(const std::wstring& program, const std::vector<std::wstring>& arguments);

// How the command line is shown in the log and in error texts: each word that holds a blank or
// a double quote is enclosed in double quotes. For display only; nothing ever parses it.
std::string displayCommandLine(const std::wstring& program, const std::vector<std::wstring>& arguments);

}  // namespace SpawnProcess

class WinProcessImpl final : public SpawnProcess::Process {
  public:
    explicit WinProcessImpl(std::unique_ptr<platform::ChildProcess> child);
    ~WinProcessImpl() override;

    std::string read() override;
    bool write(const std::string& bytes) override;
    void closeInput() override;
    int wait() override;

  private:
    std::unique_ptr<platform::ChildProcess> child_;
};

}  // namespace marqo
