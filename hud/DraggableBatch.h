#pragma once
// The idle handles of one owner drawn as one mesh instead of a draw each: at the overview's
// smallest zoom a strip shows a handle on every measure's end bar line, hundreds of them, all of
// one colour and one depth. Each frame, after the owner has placed its handles, the batch takes
// (`begin`, `add`, `finish`) every idle handle that is shown under `parent` at the parent's own
// depth and in its layer, bakes its quad into the batch's mesh (made again only when a quad moved
// against the others: a scroll moves only the batch's node) and takes the mesh off the handle's
// node, which stays for hit tests. A handle that is hovered, dragged or hidden, or that stands
// elsewhere, keeps its own draw.
//
// The picture is the same: the handles share the colour and alpha of the idle state, so where
// they overlap the blend comes out the same in any order, and the batch sorts where they sorted
// (its node sits as deep as the parent, where they stand).
//
// Given a texture pass, a dense mesh (at the smaller zooms, where the handles of neighbouring
// measures overlap) is drawn once into a picture (brisel::TexturePass) and laid as one quad in its
// place until the mesh changes. The picture lies on whole pixels and moves by whole pixels with
// the batch, so its edges stand at most half a pixel from where the mesh would put them.
//
// Thread safety: rendering thread only. The destructor may run anywhere: it hands the node to
// the rendering thread.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Vector3f.h"
#include "engine/resources/Mesh.h"
#include "hud/LaidPicture.h"

namespace brisel {
class Material;
class Node;
class TexturePass;
}  // namespace brisel

namespace marqo {

struct AppContext;
class Draggable;

class DraggableBatch {
  public:
    // The material is the handles' ("overview.draggable"); its not-found exception leaves.
    explicit DraggableBatch(std::shared_ptr<AppContext> context);
    ~DraggableBatch();
    DraggableBatch(const DraggableBatch&) = delete;
    DraggableBatch& operator=(const DraggableBatch&) = delete;

    // Once per frame after the owner placed its handles: `begin`, `add` for each of them (a
    // handle left out draws on its own), `finish` makes the mesh, and its picture with `pictures`.
    void begin(const std::shared_ptr<brisel::Node>& parent);
    void add(const std::shared_ptr<Draggable>& handle);
    void finish(brisel::TexturePass* pictures = nullptr);
    // Every handle draws on its own again and the batch's node leaves the scene.
    void clear();

    // The handles in the mesh as of the last `finish`.
    size_t handleCount() const { return batched.size(); }
    const std::shared_ptr<brisel::Node>& getNode() const { return node; }
    // The node laying the mesh's picture; empty while the mesh draws itself.
    const std::shared_ptr<brisel::Node>& getPicture() const { return picture.getNode(); }

    // The mesh is drawn as a picture when it holds at least one triangle per this many pixels of
    // the picture (the rule of the overview's measure pictures). Tests set it very large.
    double picturePixelsPerTriangle = 64;

  private:
    // Every handle of the last mesh (and of the one being made) draws on its own again.
    void unbatchAll();
    // The node and every node above it up to the parent are shown and still in the tree: the
    // batcher collects it whenever it collects the parent.
    bool shownUnderParent(const brisel::Node& own) const;
    // Draws the mesh, as its node stands now, into a new picture.
    void drawPicture(brisel::TexturePass& pass);

    std::shared_ptr<AppContext> context;
    std::shared_ptr<brisel::Material> material;
    std::shared_ptr<brisel::Node> node;
    std::shared_ptr<brisel::Node> parent;
    // The parent's children as of `begin`, sorted (a measure's node among hundreds).
    std::vector<const brisel::Node*> parentChildren;
    // The handles of the mesh being made (of the last one after `finish`).
    std::vector<std::weak_ptr<Draggable>> batched;
    // Between `begin` and `finish`: the last mesh's handles, still batched.
    std::vector<std::weak_ptr<Draggable>> previous;
    // The first handle's world x and y: the mesh is made in a frame at it, so that handles that
    // all scroll together leave the mesh as it is and only move its node.
    brisel::Vector3f anchor;
    // The mesh being made, in the anchor's frame, and the last one made.
    std::vector<brisel::Vector3f> positions;
    std::vector<brisel::TexCoord> texcoords;
    std::vector<uint32_t> indices;
    std::vector<brisel::Vector3f> madePositions;
    std::vector<uint32_t> madeIndices;
    // The picture of the last mesh, a sibling of the node (hidden meanwhile); refused until the
    // mesh changes.
    LaidPicture picture;
};

}  // namespace marqo
