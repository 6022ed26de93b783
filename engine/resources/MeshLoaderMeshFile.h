#pragma once
// The reader of the engine's binary ".mesh" files. All fields are little-endian int32:
//   magic 0x6D657368 (the bytes "hsem"), version 1 or 2, vertex count V, triangle count T,
//   version 2 only: the scale (version 1 uses 10000),
//   V positions (x, y, z), V normals (x, y, z), V texture coordinates (u, v): each component the
//   stored integer divided by the scale in float,
//   T triangles of three vertex indices, used as stored.
//
// Thread safety: stateless; see MeshLoader.

#include <cstdint>
#include <memory>
#include <string>

namespace brisel {

class AssetManager;
class Mesh;
class MeshBuilder;

class MeshLoaderMeshFile {
  public:
    // The cached mesh of the file, or the file read into a new mesh and cached.
    static std::shared_ptr<Mesh> load(const std::shared_ptr<AssetManager>& assets, const std::wstring& path,
                                      std::uint64_t contextId);
    // Reads the file's bytes into the builder's arrays; `path` names the file in exceptions.
    static void read(const std::string& bytes, const std::wstring& path, MeshBuilder& builder);
};

}  // namespace brisel
