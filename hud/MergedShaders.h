#pragma once
// What the overview's merged meshes (brisel::MeshMerger) draw with: the merged form of a member's
// shader, and whether a shader colours a quad alike all over (such groups join their runs of
// rectangles).
//
// Thread safety: rendering thread only (shaders come from the engine's cache).

#include <memory>

namespace brisel {
class Shader;
}  // namespace brisel

namespace marqo {

struct AppContext;

// The merged form of a flat, textured or note shader (their vertex stages hand on no more than
// shaders/merged.vert does, so it pairs with their fragment stages); empty for any other.
std::shared_ptr<brisel::Shader> mergedShaderFor(AppContext& context,
                                                const std::shared_ptr<brisel::Shader>& shader);
// The flat shader colours a quad alike all over, so runs of its rectangles may join.
bool drawsOneColour(const brisel::Shader& shader);

}  // namespace marqo
