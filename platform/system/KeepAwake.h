#pragma once
// The request that keeps the system and the display awake while a song plays: while at least one
// request is held, the screen saver is inhibited on the session bus (org.freedesktop.ScreenSaver
// Inhibit, UnInhibit when the last request goes) and idle sleep through logind on the system bus
// (an "idle:sleep" inhibitor lock, held as its file descriptor and closed to let go). Where no bus
// or service answers, one information line says so and playback goes on.
//
// Thread safety: process-wide and counted; every operation may be called from any thread, and
// acquire and release may come from different ones. They never wait for the bus: one worker
// thread of this file talks to it, with a short timeout on every call, and only tells the system
// the latest wish (a quick pause and resume may never reach it).

#include <chrono>

namespace platform {

class KeepAwake {
  public:
    static void acquire();
    // An extra release never goes below zero.
    static void release();
    static int activeRequests();
    // Waits, at most `timeout`, until the system has been told the current wish; true when it
    // has (whether or not a service answered).
    static bool waitSettled(std::chrono::milliseconds timeout);
    // Drops every request and waits (bounded) until what was held is let go; the program calls it
    // on its way out, after the mixer has stopped. A later acquire works again.
    static void shutdown();
};

}  // namespace platform
