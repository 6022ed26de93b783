/*
 * Renders a node subtree into an atlas texture with a batcher and rendering state of its own, then
 * wraps the result in a quad node. `drawPicture` sets up the atlas and the world-to-pixel shift,
 * and `draw` checks the size, saves the caller's framebuffer and viewport, gets the shared objects
 * ready through `prepare`, renders, and puts the saved bindings back. The framebuffer and depth
 * buffer are kept between pictures and belong to one GL generation of the Cache.
 */
#include "engine/scene/TexturePass.h"

#include <GL/glew.h>

#include <algorithm>
#include <vector>

#include "engine/core/Cache.h"
#include "engine/core/EngineLog.h"
#include "engine/core/RenderingState.h"
#include "engine/resources/Atlas.h"
#include "engine/resources/Mesh.h"
#include "engine/resources/Texture.h"
#include "engine/scene/Node.h"
#include "engine/scene/RenderingBatcher.h"

namespace brisel {

namespace {

// Pictures larger than this on a side are not worth their memory: the caller draws the subtree.
constexpr int kMaxSide = 4096;

}  // namespace

TexturePass::TexturePass() : batcher(RenderingBatcher::create()), state(std::make_shared<RenderingState>()) {}

// A new context may give the same numbers to other objects, so names from an older generation must
// not be deleted. The function pointers are tested because GLEW leaves them null where the entry
// points were not loaded.
TexturePass::~TexturePass() {
    if (madeIn != Cache::instance()->glGeneration()) return;  // gone with their context
    if (framebuffer != 0 && glDeleteFramebuffers) {
        const GLuint name = framebuffer;
        glDeleteFramebuffers(1, &name);
    }
    if (depthBuffer != 0 && glDeleteRenderbuffers) {
        const GLuint name = depthBuffer;
        glDeleteRenderbuffers(1, &name);
    }
}

// Asks the driver once and keeps the answer. A limit of 16384 becomes 4096, and a query that
// writes nothing becomes 1, which is not 0 and so is not asked again.
int TexturePass::maxSide() const {
    if (maxSide_ == 0) {
        GLint side = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
        maxSide_ = std::clamp<int>(side, 1, kMaxSide);
    }
    return maxSide_;
}

// Leaves the pass's framebuffer bound with its depth attached; `draw` relies on that when it
// attaches the colour texture.
void TexturePass::prepare(int width, int height) {
    // Objects of a context replaced since are gone with it: made again, not deleted.
    const uint64_t generation = Cache::instance()->glGeneration();
    if (generation != madeIn) {
        framebuffer = 0;
        depthBuffer = 0;
        depthWidth = 0;
        depthHeight = 0;
        madeIn = generation;
    }
    if (framebuffer == 0) {
        GLuint name = 0;
        glGenFramebuffers(1, &name);
        framebuffer = name;
        glGenRenderbuffers(1, &name);
        depthBuffer = name;
    }
    // One depth buffer serves every picture: it grows to the largest asked for.
    if (width > depthWidth || height > depthHeight) {
        // Taking the larger value per side keeps earlier pictures fitting: 300 x 100 followed by
        // 200 x 400 allocates 300 x 400.
        depthWidth = std::max(width, depthWidth);
        depthHeight = std::max(height, depthHeight);
        glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, depthWidth, depthHeight);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
}

std::shared_ptr<Mesh> TexturePass::pictureQuad(float width, float height, float z) {
    // The corners in the order of the engine's flat quads, so the pass's culling keeps them.
    return std::make_shared<Mesh>(
        "picture:quad", std::vector<Vector3f>{{0, 0, z}, {width, 0, z}, {width, height, z}, {0, height, z}},
        std::vector<Vector3f>(4, {0, 0, 1}), std::vector<TexCoord>{{0, 1}, {1, 1}, {1, 0}, {0, 0}},
        std::vector<uint32_t>{0, 1, 2, 0, 2, 3});
}

std::shared_ptr<Node> TexturePass::drawPicture(Node& root, double left, double top, int width, int height,
                                               const std::shared_ptr<Node>& parent,
                                               const std::shared_ptr<Material>& material, float z) {
    if (width < 1 || height < 1) return nullptr;
    auto atlas = std::make_shared<Atlas>();
    atlas->width = static_cast<std::uint64_t>(width);
    atlas->height = static_cast<std::uint64_t>(height);
    // Moves the world point (left, top) to pixel (0, 0): with left 100, world x 130 lands on pixel
    // column 30.
    Matrix4f toPicture;
    toPicture.m[3] = static_cast<float>(-left);
    toPicture.m[7] = static_cast<float>(-top);
    // Drawn before the node is made, so a failure leaves nothing behind under `parent`.
    if (!draw(root, toPicture, *atlas)) return nullptr;
    auto picture = Node::createChild(parent, Node::kTransparent);
    picture->setMaterial(material, false);
    picture->setMesh(pictureQuad(static_cast<float>(width), static_cast<float>(height), z));
    picture->setTexture(0, atlas->getWholeTexture());
    return picture;
}

bool TexturePass::draw(Node& root, const Matrix4f& toPicture, Atlas& target) {
    if (!glGenFramebuffers || !glBindFramebuffer) return false;
    const auto width = static_cast<int>(target.width);
    const auto height = static_cast<int>(target.height);
    if (width < 1 || height < 1 || width > maxSide() || height > maxSide()) return false;

    GLint boundFramebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &boundFramebuffer);
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);

    target.channelsKind = Atlas::kRgba;
    target.nearest = true;
    if (target.texture == 0) {
        target.UseTexture();
        // Wrap modes stay with the texture object, so setting them when it is made is enough.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    prepare(width, height);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.texture, 0);
    bool drawn = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (drawn) {
        RenderingState& s = *state;
        s.framebuffer = framebuffer;
        s.premultiplied = true;
        s.setViewportSize(width, height);
        s.clearColour = Vector4f{0, 0, 0, 0};
        s.clearColourEnabled = true;
        s.clearDepthEnabled = true;
        s.shadowsEnabled = false;
        s.sortMode = 4;
        // `toPicture` applies first, then the projection with bottom and top swapped so that y
        // runs down: in a picture 100 high, pixel y 0 maps to clip y 1 and y 100 to -1.
        s.projection =
            Matrix4f::orthographic(0, static_cast<float>(width), static_cast<float>(height), 0, -1, 1) *
            toPicture;
        s.view = Matrix4f();
        batcher->clear();
        root.collect(*batcher);
        batcher->render(state);
        // Drops the lists' references, so the pass does not keep the subtree's nodes alive until
        // the next picture.
        batcher->clear();
    } else {
        logEngineLine(" E: TexturePass: the picture's framebuffer is incomplete");
    }
    // Detached while the pass's framebuffer is still bound, since the call acts on the bound one.
    // A texture left attached would keep its storage after being deleted. This and the restoring
    // below also run when the framebuffer was incomplete.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(boundFramebuffer));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    drainGlErrors(" E: TexturePass::draw");
    return drawn;
}

}  // namespace brisel
