/*
 * Makes GLX contexts, each over an X connection of its own, and moves them between threads and
 * windows. Both factories go through `open`, which connects, registers the connection for the
 * error handler and creates the context for one visual. `create` then makes it current on the
 * window, `createUnbound` on a tiny pixel buffer, because GLEW can load only with a context
 * current. An unbound context is released by its making thread before `bindTo` attaches it to a
 * window on another.
 */
#include "platform/gl/GlxContext.h"

// GLEW first: it refuses to follow gl.h.
#include <GL/glew.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <atomic>
#include <mutex>
#include <set>

#include "foundation/base/Log.h"

namespace marqo {

namespace {

std::mutex connectionsMutex;
std::set<Display*> connections;  // guarded by connectionsMutex
XErrorHandler previousHandler = nullptr;
// Atomic because the handler runs on whichever thread reads the error, while the count may be read
// from another.
std::atomic<int> ignoredErrors{0};
std::atomic<int> live{0};

// Xlib has one error handler for the whole process, so the connection set decides whose error this
// is. The lock ends before the previous handler or the log runs, so neither is called with the
// mutex held.
int onXError(Display* display, XErrorEvent* error) {
    bool ours = false;
    {
        std::lock_guard lock(connectionsMutex);
        ours = connections.count(display) != 0;
    }
    if (!ours) return previousHandler != nullptr ? previousHandler(display, error) : 0;
    ++ignoredErrors;
    logWarning("GLX context: X error " + std::to_string(error->error_code) + " (request " +
               std::to_string(error->request_code) + "." + std::to_string(error->minor_code) +
               ") on the rendering connection, ignored");
    return 0;
}

void installErrorHandler() {
    // Installing twice would save onXError as its own previous handler, and an error of a foreign
    // connection would then recurse without end.
    static std::once_flag once;
    std::call_once(once, [] { previousHandler = XSetErrorHandler(onXError); });
}

// Finds the first configuration that carries the visual. Id 0 is turned away at once, since
// configurations without an X visual report 0 and would match it.
GLXFBConfig configOfVisual(Display* display, int screen, unsigned long visualId) {
    if (visualId == 0) return nullptr;
    int count = 0;
    GLXFBConfig* configs = glXGetFBConfigs(display, screen, &count);
    GLXFBConfig found = nullptr;
    for (int i = 0; i < count && found == nullptr; ++i) {
        int id = 0;
        if (glXGetFBConfigAttrib(display, configs[i], GLX_VISUAL_ID, &id) == Success &&
            static_cast<unsigned long>(id) == visualId) {
            found = configs[i];
        }
    }
    // Frees only the array; the configuration handle returned from it stays usable.
    if (configs != nullptr) XFree(configs);
    return found;
}

}  // namespace

unsigned long chooseGlxVisual(Display* display, int screen, bool doubleBuffer) {
    // The colour, depth and stencil sizes are minimums, while GLX_DOUBLEBUFFER must match exactly.
    // Alpha is not named, so configurations with alpha bits can be among the results.
    const int attributes[] = {GLX_X_RENDERABLE,
                              True,
                              GLX_DRAWABLE_TYPE,
                              GLX_WINDOW_BIT,
                              GLX_RENDER_TYPE,
                              GLX_RGBA_BIT,
                              GLX_X_VISUAL_TYPE,
                              GLX_TRUE_COLOR,
                              GLX_RED_SIZE,
                              8,
                              GLX_GREEN_SIZE,
                              8,
                              GLX_BLUE_SIZE,
                              8,
                              GLX_DEPTH_SIZE,
                              24,
                              GLX_STENCIL_SIZE,
                              8,
                              GLX_DOUBLEBUFFER,
                              doubleBuffer ? True : False,
                              None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(display, screen, attributes, &count);
    unsigned long visual = 0;
    // The first match is the best by GLX's own order; prefer one without alpha bits, as the
    // window's own visual has none.
    for (int pass = 0; pass < 2 && visual == 0; ++pass) {
        // With alpha sizes 8, 0, 0 in GLX's order, pass 0 skips the first and takes the second. If
        // all have 8, pass 0 finds nothing and pass 1 takes the first one with a visual id.
        for (int i = 0; i < count; ++i) {
            int alpha = 0, id = 0;
            glXGetFBConfigAttrib(display, configs[i], GLX_ALPHA_SIZE, &alpha);
            glXGetFBConfigAttrib(display, configs[i], GLX_VISUAL_ID, &id);
            if (id != 0 && (pass == 1 || alpha == 0)) {
                visual = static_cast<unsigned long>(id);
                break;
            }
        }
    }
    if (configs != nullptr) XFree(configs);
    return visual;
}

GlxVisualAttributes describeGlxVisual(Display* display, int screen, unsigned long visualId) {
    GlxVisualAttributes out;
    GLXFBConfig config = configOfVisual(display, screen, visualId);
    if (config == nullptr) return out;
    auto get = [&](int attribute) {
        // Starts at 0, so an attribute that cannot be read is reported as 0.
        int value = 0;
        glXGetFBConfigAttrib(display, config, attribute, &value);
        return value;
    };
    out.valid = true;
    out.doubleBuffer = get(GLX_DOUBLEBUFFER) != 0;
    out.redBits = get(GLX_RED_SIZE);
    out.greenBits = get(GLX_GREEN_SIZE);
    out.blueBits = get(GLX_BLUE_SIZE);
    out.alphaBits = get(GLX_ALPHA_SIZE);
    out.depthBits = get(GLX_DEPTH_SIZE);
    out.stencilBits = get(GLX_STENCIL_SIZE);
    return out;
}

std::unique_ptr<GlxContext> GlxContext::open(const std::string& displayName, unsigned long visualId,
                                             bool doubleBuffer, std::string& whyNot) {
    installErrorHandler();
    // The object exists before anything is opened, so each early return below lets the destructor
    // undo just what was made so far. It also balances the live count, which includes contexts
    // still being opened.
    std::unique_ptr<GlxContext> context(new GlxContext());
    ++live;
    context->display_ = XOpenDisplay(displayName.c_str());
    if (context->display_ == nullptr) {
        whyNot = "cannot open the X display " + displayName;
        return nullptr;
    }
    {
        // Registered before the first GLX call, so that an error raised while the context is being
        // made is already recognised as ours.
        std::lock_guard lock(connectionsMutex);
        connections.insert(context->display_);
    }
    context->displayName_ = DisplayString(context->display_);  // as the toolkit names the display
    const int screen = DefaultScreen(context->display_);
    // If no visual fits, the id stays 0, configOfVisual returns null and the failure is reported
    // just below.
    if (visualId == 0) visualId = chooseGlxVisual(context->display_, screen, doubleBuffer);
    context->visualId_ = visualId;
    GLXFBConfig config = configOfVisual(context->display_, screen, visualId);
    if (config == nullptr) {
        whyNot = "no GLX configuration for visual " + std::to_string(visualId);
        return nullptr;
    }
    // Shares no objects with another context; True asks for direct rendering.
    context->context_ = glXCreateNewContext(context->display_, config, GLX_RGBA_TYPE, nullptr, True);
    if (context->context_ == nullptr) {
        whyNot = "glXCreateNewContext failed";
        return nullptr;
    }
    return context;
}

std::unique_ptr<GlxContext> GlxContext::create(const GlxSurface& surface, std::string& whyNot) {
    if (surface.window == 0) {
        whyNot = "the window has no native surface yet";
        return nullptr;
    }
    std::unique_ptr<GlxContext> context =
        open(surface.displayName, surface.visualId, surface.doubleBuffer, whyNot);
    if (!context) return nullptr;
    context->window_ = surface.window;
    if (!context->makeCurrent()) {
        whyNot = "glXMakeCurrent failed";
        return nullptr;
    }
    // Makes GLEW look up entry points even for extensions the driver does not list. glewInit needs
    // the context current, and its code is only stored, to be read through `glewResult`.
    glewExperimental = GL_TRUE;
    context->glewResult_ = glewInit();
    return context;
}

std::unique_ptr<GlxContext> GlxContext::createUnbound(const std::string& displayName, bool doubleBuffer,
                                                      std::string& whyNot) {
    // The visual the window layer picks for this buffering: the server answers both alike.
    std::unique_ptr<GlxContext> context = open(displayName, 0, doubleBuffer, whyNot);
    if (!context) return nullptr;
    const int screen = DefaultScreen(context->display_);
    // The same lookup as in `open` gives the same configuration, which keeps the pixel buffer
    // compatible with the context.
    GLXFBConfig config = configOfVisual(context->display_, screen, context->visualId_);
    const int attributes[] = {GLX_PBUFFER_WIDTH, 1, GLX_PBUFFER_HEIGHT, 1, None};
    context->pbuffer_ = glXCreatePbuffer(context->display_, config, attributes);
    if (context->pbuffer_ == 0 ||
        glXMakeContextCurrent(context->display_, context->pbuffer_, context->pbuffer_,
                              static_cast<GLXContext>(context->context_)) != True) {
        whyNot = "no pixel buffer to make the context current on";
        return nullptr;
    }
    glewExperimental = GL_TRUE;
    context->glewResult_ = glewInit();
    return context;
}

bool GlxContext::bindTo(const GlxSurface& surface) {
    // A context can draw only to a drawable compatible with its visual and on its own display. The
    // names are compared as text, which is why `open` stores Xlib's form of the name.
    if (surface.window == 0 || surface.visualId != visualId_ || surface.displayName != displayName_)
        return false;
    if (glXMakeCurrent(display_, surface.window, static_cast<GLXContext>(context_)) != True) return false;
    window_ = surface.window;
    // Destroyed only once the window is current, so a failed bind leaves the context with its
    // pixel buffer. A later bind to another window finds 0 here and skips this.
    if (pbuffer_ != 0) {
        glXDestroyPbuffer(display_, pbuffer_);
        pbuffer_ = 0;
    }
    return true;
}

void GlxContext::release() {
    // Checked first because letting go would otherwise drop another context that this thread has
    // current.
    if (glXGetCurrentContext() == static_cast<GLXContext>(context_)) glXMakeCurrent(display_, None, nullptr);
}

GlxContext::~GlxContext() {
    --live;
    if (display_ == nullptr) return;
    if (context_ != nullptr) {
        // GLX puts off destroying a context while it is current, so it is let go first.
        if (glXGetCurrentContext() == static_cast<GLXContext>(context_))
            glXMakeCurrent(display_, None, nullptr);
        glXDestroyContext(display_, static_cast<GLXContext>(context_));
    }
    if (pbuffer_ != 0) glXDestroyPbuffer(display_, pbuffer_);
    XSync(display_, False);       // errors of this connection still reach our handler
    if (keepConnection_) return;  // stays in the handler's set: it is still ours
    {
        std::lock_guard lock(connectionsMutex);
        // Taken out before closing: Xlib may give a later connection the same address, and that
        // one's errors would then be swallowed as ours.
        connections.erase(display_);
    }
    XCloseDisplay(display_);
}

bool GlxContext::makeCurrent() {
    // Needs the window set by `create` or `bindTo`; an unbound context has none yet.
    return glXMakeCurrent(display_, window_, static_cast<GLXContext>(context_)) == True;
}

void GlxContext::releaseCurrent() {
    // Unlike `release`, this lets go of whatever context the thread has current.
    glXMakeCurrent(display_, None, nullptr);
}

void GlxContext::swapBuffers() {
    glXSwapBuffers(display_, window_);
    // Waits until the server has handled the swap, so an error such as a destroyed window is
    // reported within this call, at the cost of a round trip per frame.
    XSync(display_, False);
}

bool GlxContext::setSwapInterval(int interval) {
    const char* listed = glXQueryExtensionsString(display_, DefaultScreen(display_));
    // The spaces around the list and the name force whole-word matches: GLX_EXT_swap_control is
    // also the start of GLX_EXT_swap_control_tear.
    const std::string extensions = std::string(" ") + (listed != nullptr ? listed : "") + " ";
    auto offered = [&](const char* name) {
        return extensions.find(std::string(" ") + name + " ") != std::string::npos;
    };
    auto address = [](const char* name) {
        return glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name));
    };
    // The list is asked before the address, as GLX may return a non-null address for a function
    // the driver lacks. This variant takes the drawable and returns nothing, so true means only
    // that the request was made.
    if (offered("GLX_EXT_swap_control")) {
        if (auto set =
                reinterpret_cast<void (*)(Display*, GLXDrawable, int)>(address("glXSwapIntervalEXT"))) {
            set(display_, window_, interval);
            return true;
        }
    }
    if (offered("GLX_MESA_swap_control")) {
        // Acts on the current context, so it must be current here. Once the function is found its
        // answer is final: a non-zero code returns false without trying SGI.
        if (auto set = reinterpret_cast<int (*)(unsigned)>(address("glXSwapIntervalMESA")))
            return set(static_cast<unsigned>(interval)) == 0;
    }
    if (offered("GLX_SGI_swap_control")) {
        // SGI's call rejects intervals below 1, so 0 (no pacing) yields false when this is the
        // only extension offered.
        if (auto set = reinterpret_cast<int (*)(int)>(address("glXSwapIntervalSGI")))
            return set(interval) == 0;
    }
    return false;
}

int GlxContext::liveCount() {
    return live.load();
}

int GlxContext::ignoredErrorCount() {
    return ignoredErrors.load();
}

}  // namespace marqo
