#pragma once
// The OpenGL context of a window: GLX over an X connection of its own, so the rendering thread
// never shares Xlib state with the UI thread's toolkit. The window's surface arrives as plain
// data (display name, X window id, visual id); the context is a legacy one (compatibility
// profile: the engine draws without binding a vertex array object) made for the window's
// visual. An X error on one of these connections (a window destroyed under a live context) is
// logged and ignored instead of reaching Xlib's default handler, which would end the process;
// errors of other connections go on to the handler installed before.
//
// Thread safety: a context is used by one thread at a time: made, made current, swapped and
// destroyed on the rendering thread, or made on a start-up thread, let go there (`release`) and
// bound to its window by the rendering thread. Making the first context installs the error
// handler; the set of the contexts' connections is guarded by a mutex.

#include <memory>
#include <string>

typedef struct _XDisplay Display;

namespace marqo {

// A window's native surface: everything another thread needs to draw into it.
struct GlxSurface {
    std::string displayName;     // the X display (":0")
    unsigned long window = 0;    // the X window id
    unsigned long visualId = 0;  // the visual the window was made with
    bool doubleBuffer = true;
};

// The attributes of a GLX visual, as the window layer and the tests read them.
struct GlxVisualAttributes {
    bool valid = false;
    bool doubleBuffer = false;
    int redBits = 0, greenBits = 0, blueBits = 0, alphaBits = 0;
    int depthBits = 0;
    int stencilBits = 0;
};

// The visual of the default pixel format: 8-bit red, green and blue, a 24-bit depth and 8-bit
// stencil buffer, double-buffered as asked, drawable to a window. 0 when the server has none.
unsigned long chooseGlxVisual(Display* display, int screen, bool doubleBuffer);
GlxVisualAttributes describeGlxVisual(Display* display, int screen, unsigned long visualId);

class GlxContext {
  public:
    // Opens the connection, makes the context for the surface's visual, makes it current on
    // this thread and loads GLEW (its result in `glewResult`). Nothing, with the reason in
    // `whyNot`, when any step fails.
    static std::unique_ptr<GlxContext> create(const GlxSurface& surface, std::string& whyNot);
    // A context made before its window exists, so that the window's context is ready when the
    // window is: over a connection of its own to `displayName`, for the visual chooseGlxVisual
    // picks there, current on a 1 x 1 pixel buffer, GLEW loaded. Nothing, with the reason in
    // `whyNot`, when any step fails.
    static std::unique_ptr<GlxContext> createUnbound(const std::string& displayName, bool doubleBuffer,
                                                     std::string& whyNot);
    // Makes the context draw into the surface's window from now on (current there, the pixel
    // buffer gone). False, nothing changed, when the surface is of another display or visual or
    // the context cannot be made current there.
    bool bindTo(const GlxSurface& surface);
    // Makes the context current nowhere on this thread, so that another thread can bind it.
    void release();
    // Leaves the connection open when the context is destroyed, for the rest of the process. The
    // GL driver is unloaded with the last connection that started GLX and costs its whole load
    // again at the next OpenGL window; one connection kept open keeps it loaded, as the
    // toolkit's own GL start-up used to (it also keeps what the driver holds until exit where
    // leak checkers can name it).
    void keepConnectionOpen() { keepConnection_ = true; }
    ~GlxContext();
    GlxContext(const GlxContext&) = delete;
    GlxContext& operator=(const GlxContext&) = delete;

    bool makeCurrent();
    void releaseCurrent();
    void swapBuffers();
    // Asks the driver to pace swaps to `interval` display refreshes (EXT, MESA or SGI swap
    // control). False when the server offers none of them; a driver may accept and not pace.
    bool setSwapInterval(int interval);
    // The visual the context draws with.
    unsigned long visualId() const { return visualId_; }
    // glewInit's result code for this context (0 is GLEW_OK).
    unsigned glewResult() const { return glewResult_; }
    // The number of X errors ignored on the contexts' connections so far (all contexts).
    static int ignoredErrorCount();
    // The number of contexts alive now (all threads).
    static int liveCount();

  private:
    GlxContext() = default;
    // Opens the connection and makes the context for the visual (0: the one chooseGlxVisual picks
    // for `doubleBuffer`), not current anywhere yet.
    static std::unique_ptr<GlxContext> open(const std::string& displayName, unsigned long visualId,
                                            bool doubleBuffer, std::string& whyNot);

    Display* display_ = nullptr;
    void* context_ = nullptr;  // GLXContext
    std::string displayName_;
    unsigned long visualId_ = 0;
    unsigned long pbuffer_ = 0;  // GLXPbuffer of an unbound context
    bool keepConnection_ = false;
    unsigned long window_ = 0;
    unsigned glewResult_ = 0;
};

}  // namespace marqo
