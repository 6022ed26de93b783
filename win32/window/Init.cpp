#include "win32/window/Init.h"

#include <X11/Xlib.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <string>

#include "foundation/base/Log.h"

namespace nimbwin {
namespace {

enum class InitState { NotTried, Ready, NoDisplay };
InitState state = InitState::NotTried;

}  // namespace

bool init() {
    if (state != InitState::NotTried) return state == InitState::Ready;
    state = InitState::NoDisplay;
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        marqo::logWarning("nimbwin: no display (DISPLAY is not set); running without windows");
        return false;
    }
    XInitThreads();
    gdk_set_allowed_backends("x11");
    // OpenGL windows get their visual and context from our own GLX layer; GDK's own GL probe at
    // display opening (a GLX start-up of its own, ~150 ms of CPU with a software renderer) would
    // only pick visuals that nothing here uses. A GDK_GL the user set is left as it is.
    setenv("GDK_GL", "disable", 0);
    if (!gtk_init_check(nullptr, nullptr)) {
        marqo::logWarning(std::string("nimbwin: cannot open the display ") + display +
                          "; running without windows");
        return false;
    }
    state = InitState::Ready;
    return true;
}

bool hasDisplay() {
    return state == InitState::Ready;
}

}  // namespace nimbwin
