#pragma once
// The debug console: the process's own standard streams. Log lines go to standard output all
// the time; once the console is open, lines read from standard input run as command lines on the
// UI thread, exactly like menu commands. The program opens it for "--console", on the command
// "OpenConsole" and before every error line (the console is the log's error hook), and it stays
// open until the console object goes.
//
// A Linux program keeps the terminal or pipe it was started with, so opening makes no window:
// the streams are made unbuffered, SIGTTIN is ignored (a program reading its terminal from the
// background then gets an error and the reader ends, instead of the whole process being
// stopped), and the reader thread starts. Without a terminal on standard input and output,
// opening logs one line saying so; piped lines are still read.
//
// Thread safety: one console per process is registered under a process-wide mutex; `open` may
// be called from any thread and opens the registered console once (the check and the start of
// the reader run under that mutex). `openInstance` is for the UI thread before other threads
// exist. The open flag is atomic; the context is guarded by its own mutex, since the reader reads
// it. The reader never executes a line itself: it posts each one to UI queue 0, holding the
// context weakly. The destructor (UI thread) unregisters the console, wakes the reader through a
// stop pipe and joins it, so no reader outlives the console.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace marqo {

struct AppContext;

class DebugConsole {
  public:
    // Registers the console as the process's console and as the log's error hook. `input` is
    // the descriptor lines are read from (standard input; tests hand in a pipe).
    explicit DebugConsole(int input = 0);
    ~DebugConsole();
    DebugConsole(const DebugConsole&) = delete;
    DebugConsole& operator=(const DebugConsole&) = delete;

    // Opens the registered console unless it is open already; nothing without one. Any thread.
    static void open();
    // Opens this console without the process-wide mutex (before other threads exist).
    void openInstance();
    bool isOpen() const { return open_.load(); }

    // From now on lines read are posted to the UI thread as command lines; before, they are
    // read and dropped.
    void setContext(std::shared_ptr<AppContext> context);

    // Executes the line through the context's command registry (UI thread).
    void executeLine(const std::string& line);

  private:
    void openLocked();
    void readLoop();
    void handleLine(std::string line);

    const int input_;
    std::atomic<bool> open_{false};
    std::thread reader_;          // started by the first open; joined by the destructor
    int stopPipe_[2] = {-1, -1};  // the destructor writes to [1] to wake the reader's poll

    std::mutex contextMutex_;  // guards context_
    std::shared_ptr<AppContext> context_;
};

}  // namespace marqo
