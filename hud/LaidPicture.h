#pragma once
// A picture of a scene subtree drawn once by brisel::TexturePass and laid in its place as one
// quad. It lies on whole pixels and follows the subtree's origin by whole pixels, so its edges
// stand at most half a pixel from where the subtree would draw them. The overview's measure chunks
// and handle batches lay theirs this way where their meshes are dense.
//
// Thread safety: rendering thread only; the owner drops it there (the node goes through
// AppContext::removeNode, and the picture's texture with it).

#include <cstddef>
#include <memory>
#include <utility>

namespace brisel {
class Node;
class TexturePass;
}  // namespace brisel

namespace marqo {

struct AppContext;

class LaidPicture {
  public:
    // A larger picture (in pixels; 8 MB) is not made.
    static constexpr double kMaxPixels = 4096.0 * 512;

    // The world rectangle (pixels) a subtree's drawing covers.
    struct Bounds {
        double left = 0;
        double top = 0;
        double right = 0;
        double bottom = 0;
    };

    // Draws `root`, whose origin stands at (originX, originY) and whose drawing covers `bounds`
    // (world pixels, a pixel of margin added all round), into a new picture laid by a child of
    // `parent` at depth z. Refused, and `refused` set, when the picture would be larger than the
    // pass or kMaxPixels allows, when its `triangles` come to fewer than one per
    // `pixelsPerTriangle` of its pixels (a sparse subtree draws faster itself), or when the pass
    // fails. The node stays unplaced until `follow`.
    bool draw(AppContext& context, brisel::TexturePass& pass, brisel::Node& root, const Bounds& bounds,
              size_t triangles, double pixelsPerTriangle, const std::shared_ptr<brisel::Node>& parent,
              float z, double originX, double originY);
    // Places the picture for the subtree's origin now at (originX, originY), its parent standing at
    // (frameX, frameY): where it was drawn plus the origin's move rounded to whole pixels, which it
    // returns.
    std::pair<double, double> follow(double originX, double originY, double frameX, double frameY);
    // Drops the picture when the texture it shows was forgotten (its GL context was replaced).
    void dropIfForgotten(AppContext& context);
    void drop(AppContext& context);

    bool laid() const { return node != nullptr; }
    const std::shared_ptr<brisel::Node>& getNode() const { return node; }

    // No picture can be made of the subtree as it stands: the owner clears it when that changes.
    bool refused = false;

  private:
    std::shared_ptr<brisel::Node> node;
    // Where the origin stood (world pixels) when the picture was drawn, and where the picture's
    // top left corner stood then (whole pixels).
    double drawnX = 0;
    double drawnY = 0;
    double pictureX = 0;
    double pictureY = 0;
};

}  // namespace marqo
