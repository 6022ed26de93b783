/*
 * Builds an off-screen OpenGL context on Mesa's surfaceless EGL platform and loads GLEW's function
 * pointers for it. `create` runs a fixed sequence in which each step relies on the one before:
 * environment, display, configuration, API binding, pbuffer, context, making it current, entry
 * points. A failing step puts its reason in `whyNot` and returns null, and the half-built object's
 * destructor frees whatever surface or context it already holds. The display is shared by the
 * process, so it is never terminated here.
 */
#include "platform/gl/HeadlessGlContext.h"

// GLEW must come before any other GL header.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/glew.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace marqo {
namespace {

// Has to run before the first EGL call, because Mesa consults these variables while it picks a
// platform and loads a driver.
void setDefaultEnvironment() {
    // Only where the environment leaves them open: a developer may pick another driver.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("GALLIUM_DRIVER", "llvmpipe", 0);
    setenv("EGL_PLATFORM", "surfaceless", 0);
}

// eglGetError reports the calling thread's latest EGL call and then resets, so this must be called
// straight after the failure, with no other EGL call between. A failed eglInitialize with
// EGL_BAD_ALLOC gives "eglInitialize failed (EGL error 0x3003)".
std::string eglErrorText(const char* what) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%04x", static_cast<unsigned>(eglGetError()));
    return std::string(what) + " failed (EGL error " + code + ")";
}

EGLDisplay surfacelessDisplay(std::string& whyNot) {
    // Asking without a display returns the client extensions, or null from an EGL that does not
    // support such a query.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!clientExtensions || !std::strstr(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        whyNot = "EGL has no surfaceless platform (EGL_MESA_platform_surfaceless)";
        return EGL_NO_DISPLAY;
    }
    // eglGetProcAddress may return a pointer even for a function that is not supported, which is
    // why the extension string is checked first and a non-null result alone proves little.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        whyNot = "EGL lacks eglGetPlatformDisplayEXT";
        return EGL_NO_DISPLAY;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) {
        whyNot = eglErrorText("eglGetPlatformDisplayEXT");
        return EGL_NO_DISPLAY;
    }
    EGLint major = 0, minor = 0;
    // Initialising a display that is already initialised succeeds without resetting it, so a
    // second context in the same process can pass through here.
    if (!eglInitialize(display, &major, &minor)) {
        whyNot = eglErrorText("eglInitialize");
        return EGL_NO_DISPLAY;
    }
    return display;
}

// The compatibility request names no version and leaves that choice to the driver, while the core
// request demands at least 3.3. Failure comes back as EGL_NO_CONTEXT, which lets the caller try
// one profile after the other.
EGLContext createContext(EGLDisplay display, EGLConfig config, bool compatibility) {
    const EGLint compatibilityAttributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                              EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    const EGLint coreAttributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                     3,
                                     EGL_CONTEXT_MINOR_VERSION,
                                     3,
                                     EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                     EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                     EGL_NONE};
    return eglCreateContext(display, config, EGL_NO_CONTEXT,
                            compatibility ? compatibilityAttributes : coreAttributes);
}

// glewInit also initialises GLX, which fails without an X display (GLEW_ERROR_NO_GLX_DISPLAY)
// after every GL entry point has been loaded; that code is accepted when the entry points the
// engine needs are there.
bool loadEntryPoints(std::string& whyNot) {
    glewExperimental = GL_TRUE;  // a core-profile context does not list every extension
    GLenum result = glewInit();
    // These names are GLEW function pointers that stay null until glewInit resolves them, so
    // testing them shows whether loading got far enough despite the GLX error.
    bool loaded = glCreateProgram && glGenFramebuffers && glGenVertexArrays && glUniformMatrix4fv &&
                  glGenBuffers && glBindFramebuffer;
    if ((result == GLEW_OK || result == GLEW_ERROR_NO_GLX_DISPLAY) && loaded) return true;
    whyNot = "glewInit failed: ";
    whyNot += reinterpret_cast<const char*>(glewGetErrorString(result));
    return false;
}

}  // namespace

// Only the exact text "true" counts: "1", "TRUE" or an unset variable all give false.
bool HeadlessGlContext::requiredByEnvironment() {
    const char* ci = std::getenv("CI");
    return ci && std::strcmp(ci, "true") == 0;
}

std::unique_ptr<HeadlessGlContext> HeadlessGlContext::create(int width, int height, std::string& whyNot) {
    whyNot.clear();
    if (width <= 0 || height <= 0) {
        whyNot = "a pbuffer needs a positive size";
        return nullptr;
    }
    setDefaultEnvironment();

    EGLDisplay display = surfacelessDisplay(whyNot);
    if (display == EGL_NO_DISPLAY) return nullptr;

    // The colour and depth sizes are minimums, so the chosen configuration may offer more than 8
    // or 24 bits.
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                       EGL_PBUFFER_BIT,
                                       EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_ALPHA_SIZE,
                                       8,
                                       EGL_DEPTH_SIZE,
                                       24,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configCount = 0;
    // eglChooseConfig also succeeds when nothing matches, leaving the count at 0, hence the second
    // test.
    if (!eglChooseConfig(display, configAttributes, &config, 1, &configCount) || configCount < 1) {
        whyNot = "no EGL configuration with an RGBA8 pbuffer, a depth buffer and desktop OpenGL";
        return nullptr;
    }
    // The bound API is per-thread state and starts as OpenGL ES; without this call
    // eglCreateContext would not make a desktop context.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        whyNot = eglErrorText("eglBindAPI(EGL_OPENGL_API)");
        return nullptr;
    }

    // The constructor is private, so make_unique cannot be used. From here on every early return
    // cleans up through the destructor, which skips handles that are still null.
    std::unique_ptr<HeadlessGlContext> self(new HeadlessGlContext);
    self->display_ = display;
    self->width_ = width;
    self->height_ = height;

    const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    self->surface_ = eglCreatePbufferSurface(display, config, surfaceAttributes);
    if (self->surface_ == EGL_NO_SURFACE) {
        whyNot = eglErrorText("eglCreatePbufferSurface");
        return nullptr;
    }

    // `compatibility_` starts out true and is cleared only when this attempt fails. If the core
    // attempt fails too, the error reported below is that of the second call.
    self->context_ = createContext(display, config, true);
    if (self->context_ == EGL_NO_CONTEXT) {
        self->compatibility_ = false;
        self->context_ = createContext(display, config, false);
    }
    if (self->context_ == EGL_NO_CONTEXT) {
        whyNot = eglErrorText("eglCreateContext");
        return nullptr;
    }
    // GLEW looks up entry points for the current context, so this must precede loadEntryPoints.
    if (!self->makeCurrent()) {
        whyNot = eglErrorText("eglMakeCurrent");
        return nullptr;
    }
    if (!loadEntryPoints(whyNot)) return nullptr;
    while (glGetError() != GL_NO_ERROR) {
        // glewInit's probing may leave errors behind; a fresh context starts without any.
    }

    // A core profile rejects draws while no vertex array object is bound, so one is bound here
    // once. Code that binds 0 later would break drawing in this mode.
    if (!self->compatibility_) {
        glGenVertexArrays(1, &self->vertexArray_);
        glBindVertexArray(self->vertexArray_);
    }
    return self;
}

HeadlessGlContext::~HeadlessGlContext() {
    EGLDisplay display = display_;
    if (context_ != EGL_NO_CONTEXT) {
        // Deleting a GL object needs its own context current. A nonzero name also implies that
        // loadEntryPoints succeeded, so the function pointer is valid.
        if (vertexArray_ != 0 && makeCurrent()) glDeleteVertexArrays(1, &vertexArray_);
        // EGL only defers the destruction of a context that is still current, so it is released
        // first if this thread holds it.
        if (eglGetCurrentContext() == context_) releaseCurrent();
        eglDestroyContext(display, context_);
    }
    if (surface_ != EGL_NO_SURFACE) eglDestroySurface(display, surface_);
    // The display stays initialised: it is one per process and other contexts may still use it.
}

// The one pbuffer serves as both draw and read surface.
bool HeadlessGlContext::makeCurrent() {
    return eglMakeCurrent(display_, surface_, surface_, context_) == EGL_TRUE;
}

void HeadlessGlContext::releaseCurrent() {
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

}  // namespace marqo
