#pragma once
// An OpenGL context that needs no window: EGL on Mesa's surfaceless platform with a pbuffer of a
// given size as its default framebuffer, and a desktop compatibility-profile context (the engine
// draws without binding a vertex array object, which only a compatibility context allows). When
// no compatibility context can be made, a core-profile context is made instead and one vertex
// array object stays bound for its whole life, which draws the same.
//
// The software rasteriser is chosen explicitly (LIBGL_ALWAYS_SOFTWARE=1, GALLIUM_DRIVER=llvmpipe,
// EGL_PLATFORM=surfaceless, each only where the environment does not set it already), so that
// pictures are the same on every machine. GLEW's entry points are loaded for the context.
//
// Thread safety: a context is current on at most one thread at a time; `create` makes it current
// on the calling thread. `makeCurrent`/`releaseCurrent` move it between threads. Creating the first
// context writes the environment variables above and should happen before other threads read the
// environment.

#include <memory>
#include <string>

namespace marqo {

class HeadlessGlContext {
  public:
    // Makes a context with a `width` x `height` pbuffer and makes it current on this thread.
    // Returns nothing, with the reason in `whyNot`, when this machine cannot make one.
    static std::unique_ptr<HeadlessGlContext> create(int width, int height, std::string& whyNot);

    // True when the environment demands a real context (CI=true): GL tests then fail instead
    // of skipping when `create` does not succeed.
    static bool requiredByEnvironment();

    ~HeadlessGlContext();
    HeadlessGlContext(const HeadlessGlContext&) = delete;
    HeadlessGlContext& operator=(const HeadlessGlContext&) = delete;

    bool makeCurrent();
    void releaseCurrent();

    int width() const { return width_; }
    int height() const { return height_; }
    // True for a compatibility-profile context; false when the core-profile fallback is in use.
    bool compatibilityProfile() const { return compatibility_; }

  private:
    HeadlessGlContext() = default;

    void* display_ = nullptr;   // EGLDisplay
    void* surface_ = nullptr;   // EGLSurface
    void* context_ = nullptr;   // EGLContext
    unsigned vertexArray_ = 0;  // bound for the life of a core-profile context only
    int width_ = 0;
    int height_ = 0;
    bool compatibility_ = true;
};

}  // namespace marqo
