#pragma once
// What one drawing pass of one scene needs besides the scene: camera matrices, light, viewport,
// clear settings, the transparent sort mode, the shadow-map target and per-frame bookkeeping.
// Each view keeps its own state and fills in matrices and viewport before each frame; the batcher
// begins the pass with it and hands it to every draw.
//
// Thread safety: GL thread only (the thread of the view that owns it).

#include <cstdint>
#include <memory>

#include "engine/core/Matrix4f.h"
#include "engine/core/Vector4f.h"

namespace brisel {

class Atlas;
class ShadowGenerateShaderProgram;

class RenderingState {
  public:
    // Side of the square shadow map, in pixels.
    static constexpr int kShadowMapSize = 1024;

    static std::shared_ptr<RenderingState> create();

    void setViewportSize(int width, int height) {
        viewportWidth = width;
        viewportHeight = height;
    }

    // Starts the main pass on `framebuffer`: clear colour, viewport, clearing, the
    // shadow map on texture unit 1 (with shadows), face culling, the depth test and front faces
    // culled for every draw of the pass, and no atlas bound yet.
    void beginRendering();
    // Starts the shadow pass on the shadow-map target (made on first use); nothing without shadows.
    void beginShadowRendering();
    // Starts a pass that leaves the picture alone: the window's framebuffer and viewport, culling,
    // depth test and culled faces as in beginRendering, but nothing cleared and an empty scissor
    // box, so draws reach no pixel. The driver still builds its programs and state for them.
    void beginWarmUp();
    // Ends the pass: the vertex array bound before it is bound again, and draws stop relying on
    // what the pass bound. After beginWarmUp it also switches the scissor test off again.
    void endRendering();

    // What the current pass has bound, so that its draws skip binding it again. Read from the
    // context when a pass starts and kept up to date by the draws until endRendering. Outside a
    // pass every draw sets what it needs and leaves the vertex array binding as it found it.
    struct PassBindings {
        bool active = false;
        uint32_t program = 0;
        uint32_t vertexArray = 0;
        // Bound when the pass started; bound again at its end, so that no mesh's vertex array
        // stays bound for other code to change.
        uint32_t outsideVertexArray = 0;
        bool warmUp = false;
    };

    // How the batcher orders transparent nodes.
    int32_t sortMode = 6;
    // projection x view; shaders receive it as "mPV".
    Matrix4f projection;
    // Shaders receive it as "mV"; the view-space sort key uses it.
    Matrix4f view;
    // The light's projection x view, "mPV" of the shadow program.
    Matrix4f shadowMatrix;
    // Shaders receive it as "vLight".
    Vector4f light;
    int32_t viewportWidth = 0;
    int32_t viewportHeight = 0;
    std::shared_ptr<ShadowGenerateShaderProgram> shadowProgram;
    // The atlas last bound to texture unit 0 in this pass; emptied at the start of every pass.
    std::shared_ptr<Atlas> boundAtlas;
    // No view of the program sets it; the shadow pass runs only where it is set.
    bool shadowsEnabled = false;
    // Nodes the batcher handled in its last render.
    int32_t drawnCount = 0;
    // The shadow-map target, 0 until made. They are kept for the state's life and not reset when
    // the context changes (the state is not reachable from the Cache).
    uint32_t shadowFramebuffer = 0;
    uint32_t shadowDepthBuffer = 0;
    uint32_t shadowTexture = 0;
    Vector4f clearColour{0.1f, 0.1f, 0.2f, 0.0f};
    bool clearColourEnabled = true;
    bool clearDepthEnabled = true;
    // The framebuffer the main pass draws into: 0 is the window's, another a texture's (see
    // TexturePass).
    uint32_t framebuffer = 0;
    // The pass draws a picture to be laid over others later: its pixels keep colour multiplied
    // by alpha, and the alpha of what covers them (opaque draws write 1).
    bool premultiplied = false;
    PassBindings pass;

  private:
    void createShadowTarget();
    // Marks the pass active, reads the current bindings and sets the per-pass depth and cull state.
    void startPass();
};

}  // namespace brisel
