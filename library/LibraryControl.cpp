/*
 * Gives the library buttons their face, hit area and press handling, and makes the text nodes they
 * share. `build` has to run first: it stores the size and makes the chain of position, scale and
 * face nodes; before that `hitTest` fails and `update` does nothing. Mouse input moves `state`
 * between normal, hover and pressed, `update` turns it into a scale, and a release over a pressed
 * button posts the command line.
 */
#include "library/LibraryControl.h"

#include "app/context/AppContext.h"
#include "engine/resources/MeshBuilder.h"
#include "engine/resources/Texture.h"
#include "engine/scene/Font.h"
#include "engine/scene/Material.h"
#include "engine/scene/Node.h"
#include "library/LibraryMaterials.h"

namespace marqo {

namespace {
constexpr const char* kFaceMaterial = "libraryview.button.background";
}  // namespace

std::shared_ptr<brisel::Node> makeLibraryText(AppContext& ctx, const std::shared_ptr<brisel::Node>& parent,
                                              const std::string& material, const std::wstring& text,
                                              int hAlign, int vAlign, float height, float x, float y, float z,
                                              brisel::TextSize* size, float maxLineWidth) {
    auto node = brisel::Node::createChild(parent, 0);
    node->setPosition(x, y, z);
    const std::shared_ptr<brisel::Material> font = libraryMaterial(ctx, material);
    // Without the material the caller still gets a placed, empty node, and `*size` keeps the value
    // it had.
    if (!font) return node;
    brisel::Font writer(font);
    const size_t shown = maxLineWidth > 0 ? writer.prefixWithin(text, height, maxLineWidth) : text.size();
    const brisel::TextSize made =
        shown < text.size() ? writer.createText(node, text.substr(0, shown), hAlign, vAlign, 0, height)
                            : writer.createText(node, text, hAlign, vAlign, 0, height);
    if (size) *size = made;
    return node;
}

LibraryButton::~LibraryButton() {
    context->removeNode(positionNode.lock());
}

void LibraryButton::build(const std::shared_ptr<brisel::Node>& parent, float x, float y, float w, float h) {
    width = w;
    height = h;
    auto position = brisel::Node::createChild(parent, 0);
    // The scale has a node of its own, so hovering grows the face and what hangs below it around
    // the button's centre and leaves the position alone.
    auto scale = brisel::Node::createChild(position, 0);
    auto face = brisel::Node::createChild(scale, brisel::Node::kTransparent);
    positionNode = position;
    scaleNode = scale;
    faceNode = face;
    position->setPosition(x, y, 0);
    const std::shared_ptr<brisel::Texture> texture = libraryTexture(*context, kFaceMaterial);
    if (!texture) return;
    face->setMaterial(context->getMaterial(kFaceMaterial), false);
    // The texture's four quarters are the corners, half the texture wide in both directions;
    // the edges and the middle stretch between them.
    const float t = texture->width() / 2;
    // A texture 64 wide gives t = 32, and a button 400 wide then has its x stops at -200, -168,
    // 168 and 200. The stops stay in order while width and height are at least the texture's
    // width.
    face->setMesh(brisel::MeshBuilder().flat9p({-w / 2, t - w / 2, w / 2 - t, w / 2},
                                               {-h / 2, t - h / 2, h / 2 - t, h / 2}, {0, 0.5f, 0.5f, 1},
                                               {0, 0.5f, 0.5f, 1}, 0, 0));
}

bool LibraryButton::hitTest(int x, int y) {
    const std::shared_ptr<brisel::Node> face = faceNode.lock();
    if (!face) return false;
    const brisel::Matrix4f& world = face->getWorldMatrix();
    const float cx = world.x();
    const float cy = world.y();
    // The unscaled size counts, so growing under the pointer does not move the edge that the
    // pointer is tested against.
    const int hw = static_cast<int>(width) / 2;
    const int hh = static_cast<int>(height) / 2;
    return cx - hw <= x && x <= cx + hw && cy - hh <= y && y <= cy + hh;
}

void LibraryButton::onMouseMove(int x, int y) {
    if (!hitTest(x, y)) {
        // Leaving the button also drops a press: coming back gives hover, and a release then runs
        // nothing.
        state = kNormal;
    } else if (state == kNormal) {
        state = kHover;
    }
    update();
}

void LibraryButton::onMouseDown(int x, int y) {
    if (!hitTest(x, y)) return;
    state = kPressed;
    update();
}

void LibraryButton::onMouseUp(int x, int y) {
    if (state != kPressed || !hitTest(x, y)) return;
    // Copies of the line and the context: the task needs nothing of the button.
    context->postToUiThread([ctx = context, line = command] { ctx->commands->execute(line); });
    // Normal although the pointer is still over the button; the next move over it gives hover.
    state = kNormal;
    update();
}

void LibraryButton::update() {
    const std::shared_ptr<brisel::Node> scale = scaleNode.lock();
    if (!scale) return;
    const float s = state == kHover ? 1.1f : state == kPressed ? 0.9f : 1.0f;
    scale->setScale(s, s, s);
}

}  // namespace marqo
