#pragma once
// The rendering thread's OpenGL context, made on a thread of its own at program start while the
// toolkit starts and the main window is built: the connection, the driver, the context and the
// GL entry points are ready when the first OpenGL window is, which then only binds it. The
// OpenGL windows take its visual, so the UI thread's connection never starts GLX itself.
//
// Thread safety: every function may be called from any thread. `start` runs once per process
// (later calls do nothing); the context is handed out once.

#include <chrono>
#include <memory>
#include <string>

namespace marqo {

class GlxContext;

// Starts making the context on `displayName` for windows of that buffering. Calls XInitThreads
// first: call it before any other Xlib use.
void startEarlyGlContext(const std::string& displayName, bool doubleBuffer);
// The visual of the early context for windows of that buffering, waited for at most `timeout`;
// 0 when there is none (never started, failed, other buffering, not ready in time).
unsigned long earlyGlVisual(bool doubleBuffer, std::chrono::milliseconds timeout = std::chrono::seconds(5));
// True once `start` ran, whether or not the context is made yet.
bool earlyGlContextStarted();
// The early context (current nowhere) the first time it is asked for after it was made; nothing
// when it was never started, failed or was taken already.
std::unique_ptr<GlxContext> takeEarlyGlContext(std::chrono::milliseconds timeout = std::chrono::seconds(5));
// Waits for the making to end, destroys a context nobody took and joins the making thread.
void dropEarlyGlContext();

}  // namespace marqo
