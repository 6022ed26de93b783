#pragma once
// The one application of the process, for code that is handed no pointer to it: the command
// registry passes it to every command and state query, and AppContext::postToUiThread wakes the
// UI thread through it. The application sets it in its constructor and clears it first thing in
// its destructor; nothing else writes it. It is null before and after.
//
// The application is known twice, as the full Application (declared in app/core, above this
// layer) and as its ApplicationBase, because this layer cannot convert one into the other.
//
// Thread safety: both pointers are atomics and may be read from any thread.

namespace marqo {

class Application;
class ApplicationBase;

// Sets both pointers (both null clears them).
void setGlobalApplication(Application* application, ApplicationBase* base);

Application* globalApplication();
ApplicationBase* globalApplicationBase();

}  // namespace marqo
