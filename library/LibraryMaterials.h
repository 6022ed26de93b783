#pragma once
// Materials of the library screen. A material the file lacks, or a picture material without a
// texture, is a fault of the shipped assets: it is logged once per name and the piece that
// needs it is left out, so the screen still shows everything else.
//
// Thread safety: any thread; the set of names already reported is guarded by its own mutex.

#include <memory>
#include <string>

namespace brisel {
class Material;
class Texture;
}  // namespace brisel

namespace marqo {

struct AppContext;

// The material, or empty (logged once) when it cannot be had.
std::shared_ptr<brisel::Material> libraryMaterial(AppContext& ctx, const std::string& name);
// The material's first texture, or empty (logged once) when the material or its texture is
// missing.
std::shared_ptr<brisel::Texture> libraryTexture(AppContext& ctx, const std::string& name);

}  // namespace marqo
