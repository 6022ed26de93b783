/*
 * Recognises shaders by the paths they were loaded from: a known vertex path is paired anew with
 * the merged vertex stage and its own fragment stage, and the flat fragment path alone marks one
 * colour.
 */
#include "hud/MergedShaders.h"

#include "app/context/AppContext.h"
#include "engine/core/ShaderFromFile.h"

namespace marqo {

std::shared_ptr<brisel::Shader> mergedShaderFor(AppContext& context,
                                                const std::shared_ptr<brisel::Shader>& shader) {
    const auto file = std::dynamic_pointer_cast<brisel::ShaderFromFile>(shader);
    if (!file) return nullptr;
    const std::string& vertex = file->vertexPath();
    if (vertex != "shaders/flat.vert" && vertex != "shaders/textured.vert" && vertex != "shaders/note.vert")
        return nullptr;
    return brisel::ShaderFromFile::get(context.assets, "shaders/merged.vert", file->fragmentPath(), 0);
}

bool drawsOneColour(const brisel::Shader& shader) {
    // A pointer cast, so a shader not loaded from files gives false, not an exception.
    const auto* file = dynamic_cast<const brisel::ShaderFromFile*>(&shader);
    return file && file->fragmentPath() == "shaders/flat.frag";
}

}  // namespace marqo
