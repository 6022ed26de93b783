#pragma once
// The reader of Wavefront ".obj" models, the subset the program's models use:
//   "v x y z" positions, "vt u v" texture coordinates (v not flipped), "vn x y z" normals (stored
//   negated), and "f" faces whose corners are all of the form v/vt/vn (1-based indices into the
//   lists read so far); other lines are ignored. Reading stops at the first empty line, so a
//   blank line between the vertices and the faces leaves a mesh without triangles.
// A corner text seen before reuses its vertex. A face's corners go through the builder's strip
// rule with the first triangle flipped: p, q, r becomes (q, p, r), reversing the file's winding.
//
// Thread safety: one reader object per load, used by one thread.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Vector3f.h"
#include "engine/resources/MeshBuilder.h"

namespace brisel {

class AssetManager;
class Mesh;

class MeshLoaderObjFile {
  public:
    // The cached mesh of the file, or the file read into a new mesh and cached.
    static std::shared_ptr<Mesh> load(const std::shared_ptr<AssetManager>& assets, const std::wstring& path,
                                      std::uint64_t contextId);

    // Fills the builder from the asset at `path`.
    void loadFromAsset(const std::shared_ptr<AssetManager>& assets, const std::wstring& path);
    // Fills the builder from the file's text; `path` names the file in exceptions.
    void readText(std::string_view text, const std::wstring& path);

    MeshBuilder builder;
    std::vector<Vector3f> objPositions;
    std::vector<Vector3f> objNormals;
    std::vector<TexCoord> objTexCoords;
    // The builder vertex made for each corner text.
    std::map<std::string, std::uint64_t, std::less<>> vertexByToken;

  private:
    void readFace(const std::vector<std::string_view>& corners, const std::wstring& path);
};

}  // namespace brisel
