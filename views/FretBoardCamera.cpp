// The fretboard's support of a camera fixed on one fret: the fret ranges it shows and the debug
// box that marks them.

#include "app/context/AppContext.h"
#include "engine/resources/MeshBuilder.h"
#include "engine/scene/Node.h"
#include "views/FretBoard.h"

namespace marqo {

namespace {

// Half the width a fixed camera shows along the neck, per unit of aspect ratio.
constexpr float kHalfViewPerAspect = 6;

}  // namespace

// Each scan walks outwards from fret i and stops at the first wire on or past the limit. With
// equal frets 2 wide and a square view, half is 6: fret 5 has its middle at 9, wires at 4 to 14
// lie between 3 and 15, and the range becomes {3, 7}.
void FretBoard::updateCameraRanges(float width, float height) {
    const size_t wires = fretPositions.size();
    // Entries already there survive the resize; only added ones start as {0, 0}.
    cameraRanges.resize(wires, {0, 0});
    const float half = width / height * kHalfViewPerAspect;
    const int last = static_cast<int>(wires) - 1;
    for (int i = 0; i <= last; ++i) {
        const float c = i == 0 ? fretPositions.front() : fretCenter(i);
        std::pair<int, int>& range = cameraRanges[static_cast<size_t>(i)];
        for (int j = i; j >= 1; --j) {
            if (fretPositions[static_cast<size_t>(j - 1)] <= c - half) break;
            range.first = j;
        }
        for (int j = i; j <= last; ++j) {
            if (fretPositions[static_cast<size_t>(j)] >= c + half) break;
            range.second = j;
        }
    }
    if (debugCameraFret != 0) showDebugCamera(debugCameraFret);
}

// The fret is stored before the early return, so a later updateCameraRanges can draw the box once
// there are ranges.
void FretBoard::showDebugCamera(int fret) {
    debugCameraFret = fret;
    if (debugCameraNode) debugCameraNode->removeFromParent();
    debugCameraNode.reset();
    if (!root || fret < 0 || static_cast<size_t>(fret) >= cameraRanges.size()) return;

    const auto [a, b] = cameraRanges[static_cast<size_t>(fret)];
    const auto wireAt = [this](int index, int offset) {
        return index >= 1 && static_cast<size_t>(index) < fretPositions.size()
                   ? fretPositions[static_cast<size_t>(index + offset)]
                   : fretPositions.front();
    };
    // Range {3, 7} gives a box from wire 2 to wire 7; an index of 0 falls back to the first wire.
    const float x0 = wireAt(a, -1);
    const float x1 = wireAt(b, 0);
    auto box = brisel::MeshBuilder().cuboid({x0, x1}, {0.5F, 1.0F}, {-1.0F, 1.0F}, {{0.0F, 1.0F}},
                                            {{0.0F, 1.0F}}, 0);
    // Fetched before the node is made, so a throw leaves no empty node under the root.
    auto material = appContext->getMaterial("marqo3d.fretboard.debug.cam");
    auto node = brisel::Node::createChild(root, brisel::Node::kTransparent);
    node->setPosition(0, 0, 0);
    node->setMesh(box);
    node->setMaterial(material, false);
    debugCameraNode = node;
}

}  // namespace marqo
