#pragma once
// Opens a web page in the user's browser through "xdg-open", the URL handed over as the one
// argument of an argument vector (never through a shell). Only http and https addresses are
// opened: xdg-open hands any scheme to whatever handles it (file:, custom handlers), so other
// addresses are refused with a warning line. Nothing is waited for: the opener is reaped by the
// UI thread's main loop when it ends (some run until the browser ends), so neither a zombie
// nor a waiting thread is left behind.
//
// Thread safety: any thread; the reaping runs on the thread of GLib's default main loop.

#include <string>

namespace marqo {

// Whether the address starts with "http://" or "https://" (the scheme in any letter case).
bool isWebAddress(const std::string& url);

// Starts the opener: its process id, or 0 when the address was refused or nothing could be
// started (both logged).
int openUrl(const std::string& url);

}  // namespace marqo
