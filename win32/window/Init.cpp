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
