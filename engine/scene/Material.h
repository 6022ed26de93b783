#pragma once
// How a node looks: the shader that draws it, the textures it samples, the uniform values it
// sets and, for text, the font atlas of its glyphs. Materials are named sections of a plain-text
// material file in the asset folder ("materials.mdb"); `get` loads one once per key and shares it
// through the Cache.
//
// The material file, line by line (words separated by white space):
//   "@name"                          the following lines belong to section `name`; lines before
//                                    the first section belong to every section of the file
//   "# ..."                          a comment (the first word begins with "#"); empty lines
//   "shader" vertex fragment         the shader of the two GLSL asset files
//   "texture" slot "atlas" base sprite   sprite of "<base>.png" + "<base>.meta" into the slot
//   "texture" slot "single" base     the whole image "<base>.png" into the slot
//   "uniform" name type values       type "float", "int", "vec3", "vec4", "RGB" (three 0..255
//                                    integers) or "RGBA" (three integers and an alpha number)
//   "version" n                      accepted up to 2
//   "font" "atlas" base              the font atlas "<base>.png" + "<base>.meta"
//   "define" name value              later value words "%name" read `value`
// Every other first word is a bad line: one error line with the line number (counted from 1,
// every line included), and reading goes on.
//
// Thread safety: `get` and `load` make no GL call and may run on any thread (the Cache locks
// itself; two threads missing one key at once both load and the later insertion wins). A loaded
// material is never changed again and may be read without a lock.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Uniform.h"
#include "engine/scene/Property.h"

namespace brisel {

class AssetManager;
class Atlas;
class Shader;
class Texture;

class Material {
  public:
    // The cached material `name` of `file`, or a new one loaded and cached under
    // "<ctx>|<assets id>|f:<file>|m:<name>". Throws MaterialNotFound when no section has the
    // name and passes FileNotFound on; nothing is cached then.
    static std::shared_ptr<Material> get(const std::shared_ptr<AssetManager>& assets,
                                         const std::filesystem::path& file, const std::string& name,
                                         std::uint64_t contextId);

    explicit Material(std::uint64_t contextId);
    Material(const Material&) = delete;
    Material& operator=(const Material&) = delete;

    // Applies the file's common lines and every section called `name` to this material.
    void load(const std::shared_ptr<AssetManager>& assets, const std::filesystem::path& file,
              const std::string& name);
    // The same over the file's text (`file` only names it in log lines).
    void loadText(const std::shared_ptr<AssetManager>& assets, std::string_view text,
                  const std::filesystem::path& file, const std::string& name);

    // The first uniform of the name; NotFoundException when there is none.
    const Uniform& getUniform(const std::string& name) const;

    // Read-only accessors of the members below.
    Property<std::shared_ptr<Shader>> shader;
    Property<std::shared_ptr<Atlas>> fontAtlas;

    int32_t version = 0;
    const std::uint64_t contextId;
    // The section name it was loaded as (empty until `load`); named in log lines.
    std::string name;
    // Indexed by texture slot; a slot may be empty.
    std::vector<std::shared_ptr<Texture>> textures;
    // In the order of their lines; names may repeat.
    std::list<Uniform> uniforms;

    // Set once a node of this material was skipped for want of a usable shader, so that the
    // skip is logged once per material.
    std::atomic<bool> reportedUnusableShader{false};

  private:
    std::shared_ptr<Shader> shader_;
    std::shared_ptr<Atlas> fontAtlas_;
};

}  // namespace brisel
