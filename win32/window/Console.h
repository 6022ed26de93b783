#pragma once
// The debug console's hold on the standard streams. A Linux program keeps the terminal (or the
// pipe) it was started with, so opening the console makes no new one: it makes the standard
// streams unbuffered and synchronised, so every line shows at once, and clears the error state
// of the six standard stream objects so streams that failed earlier work again. Closing it
// leaves the streams as they are.
//
// Thread safety: call from one thread at a time (the debug console's).

namespace nimbwin {

void allocConsole();
void freeConsole();

}  // namespace nimbwin
