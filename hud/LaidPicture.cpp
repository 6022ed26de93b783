/*
 * Renders a subtree once into a texture and keeps one quad in its place. A successful draw records
 * the subtree's origin and the picture's corner, and follow then places the quad from those two,
 * so draw has to come first. Dropping hands the node to the context, and a refusal leaves the
 * subtree to be drawn by its owner.
 */
#include "hud/LaidPicture.h"

#include <cmath>

#include "app/context/AppContext.h"
#include "engine/resources/Atlas.h"
#include "engine/scene/Node.h"
#include "engine/scene/TexturePass.h"

namespace marqo {

bool LaidPicture::draw(AppContext& context, brisel::TexturePass& pass, brisel::Node& root,
                       const Bounds& bounds, size_t triangles, double pixelsPerTriangle,
                       const std::shared_ptr<brisel::Node>& parent, float z, double originX, double originY) {
    drop(context);
    // A pixel of margin all round: a line's rasterised pixels may reach half a pixel past the
    // vertices' rectangle.
    const double left = std::floor(bounds.left) - 1;
    const double top = std::floor(bounds.top) - 1;
    const double width = std::ceil(bounds.right) + 1 - left;
    const double height = std::ceil(bounds.bottom) + 1 - top;
    // Written so that a NaN bound fails too.
    const bool fits = width <= pass.maxSide() && height <= pass.maxSide() && width * height <= kMaxPixels;
    // At 64 pixels per triangle, a picture of 1024 by 100 needs at least 102400 / 64 = 1600
    // triangles.
    if (!fits || width * height > static_cast<double>(triangles) * pixelsPerTriangle) {
        refused = true;
        return false;
    }
    node = pass.drawPicture(root, left, top, static_cast<int>(width), static_cast<int>(height), parent,
                            context.getMaterial("picture"), z);
    if (!node) {
        refused = true;
        return false;
    }
    drawnX = originX;
    drawnY = originY;
    pictureX = left;
    pictureY = top;
    return true;
}

std::pair<double, double> LaidPicture::follow(double originX, double originY, double frameX, double frameY) {
    // Rounds the whole move since the drawing, not a frame's step, so errors do not add up: drawn
    // at 10.4 and now at 12.1 gives 2.
    const double shiftX = std::round(originX - drawnX);
    const double shiftY = std::round(originY - drawnY);
    if (node)
        node->setPosition(static_cast<float>(pictureX + shiftX - frameX),
                          static_cast<float>(pictureY + shiftY - frameY), 0);
    return {shiftX, shiftY};
}

void LaidPicture::dropIfForgotten(AppContext& context) {
    if (!node) return;
    if (const auto atlas = node->getTextureAtlas(0); atlas && atlas->texture == 0) drop(context);
}

void LaidPicture::drop(AppContext& context) {
    if (node) context.removeNode(std::move(node));
}

}  // namespace marqo
