#pragma once
// Turns an asset path into a cached Mesh: files ending in ".mesh" are read as the engine's own
// binary format, files ending in ".obj" as a subset of the Wavefront OBJ text format (both
// extensions exactly, case-sensitive); any other extension gives an empty pointer. The mesh is
// cached under "<ctx>|<path as UTF-8>", so each file is read once per context.
//
// Damaged files throw: a missing asset FileNotFound; a ".mesh" with a wrong magic, that ends
// early, has a zero scale or an index outside its vertices, a file larger than the mesh-file
// limit, and an OBJ line that cannot be read IncorrectFileFormat; a ".mesh" version other than 1
// or 2 UnsupportedFileVersion. Nothing is cached then.
//
// Thread safety: stateless; loads run on the rendering thread (the Cache locks itself).

#include <cstdint>
#include <memory>
#include <string>

namespace brisel {

class AssetManager;
class Mesh;

class MeshLoader {
  public:
    static std::shared_ptr<Mesh> load(const std::shared_ptr<AssetManager>& assets, const std::wstring& path,
                                      std::uint64_t contextId);
};

// The cache key of a mesh file.
std::string meshFileKey(const std::wstring& path, std::uint64_t contextId);

// The whole mesh file at `path` (the path goes through UTF-8 text, as the key does). Throws
// FileNotFound for a missing asset and IncorrectFileFormat for one above the mesh-file limit.
std::string readMeshFile(const AssetManager& assets, const std::wstring& path);

}  // namespace brisel
