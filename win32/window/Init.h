#pragma once
// Start-up of the window library: X11 made thread-aware (the rendering thread opens its own X
// connection), GTK forced onto its X11 backend and initialised. Without a display the program
// goes on windowless: `init` logs why and returns false, and every later call returns false
// without trying again.
//
// Thread safety: call on the UI thread (the thread that then runs the message loop) before any
// other window call and before other threads touch X11.

namespace nimbwin {

bool init();

// Whether `init` succeeded.
bool hasDisplay();

}  // namespace nimbwin
