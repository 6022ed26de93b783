#pragma once
// A small integer naming the calling thread, our own in place of the system's thread id: the
// first call on a thread takes the next number from a process-wide atomic counter (1, 2, ...)
// and the thread keeps it for its life. 0 names no thread.
//
// Thread safety: callable from any thread.

namespace nimbtask {

int currentThreadId();

}  // namespace nimbtask
