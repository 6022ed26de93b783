/*
 * Draws a coming note as a body that stands in the scene only around its ghost window. One update
 * call does it all: it makes missing nodes, removes them outside the window, or sets size and
 * opacity from the time left. The references are weak, so a body that went with its parent is made
 * again while the window is open.
 */
#include "views/GhostNote.h"

#include "app/context/AppContext.h"
#include "engine/resources/MeshLoader.h"
#include "engine/scene/Node.h"
#include "views/FretBoard.h"

namespace marqo {

std::shared_ptr<GhostNote> GhostNote::create(int kind, int64_t startMs, int string, int fret) {
    auto ghost = std::make_shared<GhostNote>();
    ghost->kind = kind;
    ghost->startMs = startMs;
    ghost->string = string;
    ghost->fret = fret;
    return ghost;
}

void GhostNote::update(FretBoard& board, const std::shared_ptr<brisel::Node>& parent, int64_t time) {
    AppContext& context = *board.appContext;
    const int64_t window = context.config.getCachedInt(ConfigIntKey::Marqo3dViewGhostNoteTimeMs);
    // No new body is made at the strike itself, but one already standing lasts through time ==
    // startMs, since the test below removes it only past that.
    if (holder.expired() && startMs - window <= time && time < startMs && parent) {
        const float sd = context.config.getCachedFloat(ConfigFloatKey::Marqo3dViewStringsDistance);
        auto h = brisel::Node::createChild(parent, 0);
        h->setScale(board.fretSize(fret) * 0.4F * 0.75F, 0.1875F * sd, 0.375F * sd);
        h->setPosition(board.fretCenter(fret), 0, board.stringZ(string));
        auto m = brisel::Node::createChild(h, brisel::Node::kTransparent);
        // Other kinds get nodes without a mesh, so isShown still reports them.
        if (kind == 0) {
            m->setMesh(brisel::MeshLoader::load(context.assets, L"mesh/ghost_note.obj", 0));
            m->setMaterial(context.getMaterial("marqo3d.chord.ghostnote"), false);
            m->setUniform(brisel::Uniform("color", board.stringColor(string)), false);
        }
        holder = h;
        mark = m;
    }
    auto h = holder.lock();
    if (!h) return;
    if (time > startMs || time < startMs - window) {
        h->removeFromParent();
        holder.reset();
        mark.reset();
        return;
    }
    // p falls from 1 to 0 at the strike. With a window of 1000 ms, 500 ms before it p is 0.5, s
    // 0.25 and the opacity 0.225.
    const float p = window > 0 ? static_cast<float>(startMs - time) / static_cast<float>(window) : 0.0F;
    const float s = (1 - p) * (1 - p);
    brisel::Vector4f colour = board.stringColor(string);
    colour.w = 0.9F * s;
    if (auto m = mark.lock()) {
        m->setUniform(brisel::Uniform("color", colour), false);
        m->setScale(s, s, s);
    }
}

}  // namespace marqo
