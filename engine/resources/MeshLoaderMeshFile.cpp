/*
 * Decodes the binary mesh format into a MeshBuilder and caches the result. On a cache miss, load
 * reads the file and passes its bytes to read, which checks the header and the counts before
 * sizing the arrays and then takes the fields strictly in file order through FieldReader. Any
 * exception leaves load before createMesh, so a half-filled builder is dropped and never
 * registered.
 */
#include "engine/resources/MeshLoaderMeshFile.h"

#include "engine/assets/AssetManager.h"
#include "engine/assets/Exceptions.h"
#include "engine/core/Cache.h"
#include "engine/resources/Mesh.h"
#include "engine/resources/MeshBuilder.h"
#include "engine/resources/MeshLoader.h"

namespace brisel {
namespace {

constexpr int32_t kMagic = 0x6D657368;  // the bytes "hsem"
constexpr int32_t kVersion1Scale = 10000;

// Reads the file's little-endian int32 fields in order; running out of bytes is a damaged file.
class FieldReader {
  public:
    FieldReader(const std::string& bytes, const std::wstring& path) : bytes_(bytes), path_(path) {}

    int32_t next() {
        // at_ never passes the size, so the unsigned subtraction cannot wrap.
        if (bytes_.size() - at_ < 4) throw IncorrectFileFormat(path_);
        uint32_t value = 0;
        // Building the value byte by byte makes it independent of the machine's byte order. The
        // cast to unsigned char keeps bytes from 0x80 up from being sign-extended over the higher
        // ones.
        for (int i = 0; i < 4; ++i) value |= uint32_t(static_cast<unsigned char>(bytes_[at_ + i])) << (8 * i);
        at_ += 4;
        return static_cast<int32_t>(value);
    }
    // Fields still in the file.
    uint64_t fieldsLeft() const { return (bytes_.size() - at_) / 4; }

  private:
    // Both members are references, so the bytes and the path have to outlive the reader.
    const std::string& bytes_;
    const std::wstring& path_;
    size_t at_ = 0;
};

}  // namespace

std::shared_ptr<Mesh> MeshLoaderMeshFile::load(const std::shared_ptr<AssetManager>& assets,
                                               const std::wstring& path, std::uint64_t contextId) {
    const std::string key = meshFileKey(path, contextId);
    if (auto cached = Cache::instance()->getMesh(key)) return cached;
    MeshBuilder builder;
    read(readMeshFile(*assets, path), path, builder);
    return builder.createMesh(key);
}

void MeshLoaderMeshFile::read(const std::string& bytes, const std::wstring& path, MeshBuilder& builder) {
    FieldReader in(bytes, path);
    if (in.next() != kMagic) throw IncorrectFileFormat(path);
    const int32_t version = in.next();
    if (version != 1 && version != 2) throw UnsupportedFileVersion(path);
    const int32_t vertexCount = in.next();
    const int32_t triangleCount = in.next();
    if (vertexCount < 0 || triangleCount < 0) throw IncorrectFileFormat(path);
    const int32_t scale = version == 2 ? in.next() : kVersion1Scale;
    if (scale == 0) throw IncorrectFileFormat(path);
    // 8 fields a vertex and 3 a triangle: a file shorter than its counts say is refused before
    // anything is sized from them.
    const auto v = static_cast<uint64_t>(vertexCount);
    const auto t = static_cast<uint64_t>(triangleCount);
    // Each count is below 2^31, so the 64-bit sum cannot overflow. Two vertices and one triangle
    // need 16 + 3 = 19 fields; surplus bytes are accepted.
    if (in.fieldsLeft() < 8 * v + 3 * t) throw IncorrectFileFormat(path);

    const float divisor = static_cast<float>(scale);
    // With the version 1 scale, a stored 5000 becomes 0.5.
    const auto component = [&] { return static_cast<float>(in.next()) / divisor; };
    builder.positions.resize(v);
    builder.normals.resize(v);
    builder.texCoords.resize(v);
    builder.indices.resize(3 * t);
    // Braces evaluate their elements from left to right, which keeps x, y, z in file order;
    // ordinary function arguments would not guarantee that.
    for (Vector3f& p : builder.positions) p = {component(), component(), component()};
    for (Vector3f& n : builder.normals) n = {component(), component(), component()};
    for (TexCoord& uv : builder.texCoords) uv = {component(), component()};
    for (uint32_t& index : builder.indices) {
        const int32_t stored = in.next();
        if (stored < 0 || static_cast<uint64_t>(stored) >= v) throw IncorrectFileFormat(path);
        index = static_cast<uint32_t>(stored);
    }
}

}  // namespace brisel
