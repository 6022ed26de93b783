/*
 * Parses the text of a model line by line and builds an indexed mesh from it. Position, texture
 * and normal lines fill three lists; a face line looks its corners up in the lists as they stand
 * at that point, so data must precede the faces that use it. Corners with the same text share one
 * vertex through vertexByToken, and the triangles gather in the builder until load turns them into
 * a cached mesh.
 */
#include "engine/resources/MeshLoaderObjFile.h"

#include <charconv>

#include "engine/assets/AssetManager.h"
#include "engine/assets/Exceptions.h"
#include "engine/core/Cache.h"
#include "engine/resources/Mesh.h"
#include "engine/resources/MeshLoader.h"

namespace brisel {
namespace {

constexpr std::string_view kBlanks = " \t\r\v\f";

// The words are views into the line, so they are valid only as long as the text behind it.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    size_t at = line.find_first_not_of(kBlanks);
    while (at != std::string_view::npos) {
        const size_t end = std::min(line.find_first_of(kBlanks, at), line.size());
        out.push_back(line.substr(at, end - at));
        at = line.find_first_not_of(kBlanks, end);
    }
    return out;
}

// A whole word as a decimal float ("1", "-0.25", "1e-3"; a leading "+" too).
bool parseFloat(std::string_view word, float& value) {
    // from_chars does not accept a leading plus, so it is removed first.
    if (!word.empty() && word.front() == '+') word.remove_prefix(1);
    const char* end = word.data() + word.size();
    const auto result = std::from_chars(word.data(), end, value);
    // Requiring the end of the word refuses a number with trailing characters, such as "1.5x".
    return result.ec == std::errc() && result.ptr == end;
}

// A whole word as a 1-based index into a list of `size` entries; gives the 0-based index.
bool parseIndex(std::string_view word, size_t size, size_t& index) {
    const char* end = word.data() + word.size();
    uint64_t value = 0;
    const auto result = std::from_chars(word.data(), end, value);
    // For a list of 3, the words "1" to "3" give 0 to 2. Zero, an empty word and a negative index
    // are refused; the last fails in from_chars because the type is unsigned.
    if (result.ec != std::errc() || result.ptr != end || value < 1 || value > size) return false;
    index = static_cast<size_t>(value - 1);
    return true;
}

}  // namespace

std::shared_ptr<Mesh> MeshLoaderObjFile::load(const std::shared_ptr<AssetManager>& assets,
                                              const std::wstring& path, std::uint64_t contextId) {
    const std::string key = meshFileKey(path, contextId);
    if (auto cached = Cache::instance()->getMesh(key)) return cached;
    MeshLoaderObjFile reader;
    reader.loadFromAsset(assets, path);
    return reader.builder.createMesh(key);
}

void MeshLoaderObjFile::loadFromAsset(const std::shared_ptr<AssetManager>& assets, const std::wstring& path) {
    const std::string text = readMeshFile(*assets, path);
    readText(text, path);
}

void MeshLoaderObjFile::readText(std::string_view text, const std::wstring& path) {
    // Face indices count from the start of this text, so entries of an earlier one must not
    // remain. The builder is not cleared here.
    objPositions.clear();
    objNormals.clear();
    objTexCoords.clear();
    vertexByToken.clear();

    const auto numbers = [&](const std::vector<std::string_view>& fields, float* out, size_t required) {
        // The first field is the keyword, hence the extra one. Fields beyond the required ones are
        // ignored, such as a fourth number after "v".
        if (fields.size() < 1 + required) throw IncorrectFileFormat(path);
        for (size_t i = 0; i < required; ++i)
            if (!parseFloat(fields[1 + i], out[i])) throw IncorrectFileFormat(path);
    };

    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        // For a last line without a newline this goes one past the size, which ends the loop.
        start = end + 1;
        // The model ends at the first empty line; what follows it is not read.
        if (line.empty()) break;

        const std::vector<std::string_view> fields = words(line);
        // A line of blanks alone, including the lone "\r" of an empty line with Windows line ends,
        // is skipped here and does not end the model.
        if (fields.empty()) continue;
        const std::string_view kind = fields.front();
        float value[3] = {};
        if (kind == "v") {
            numbers(fields, value, 3);
            objPositions.push_back({value[0], value[1], value[2]});
        } else if (kind == "vt") {
            numbers(fields, value, 2);
            objTexCoords.push_back({value[0], value[1]});
        } else if (kind == "vn") {
            numbers(fields, value, 3);
            // Normals are stored negated, matching the reversed winding that readFace asks for;
            // change both together.
            objNormals.push_back({-value[0], -value[1], -value[2]});
        } else if (kind == "f") {
            readFace({fields.begin() + 1, fields.end()}, path);
        }
    }
}

void MeshLoaderObjFile::readFace(const std::vector<std::string_view>& corners, const std::wstring& path) {
    std::vector<std::uint64_t> list;
    list.reserve(corners.size());
    for (std::string_view corner : corners) {
        // The match is by spelling: "1/1/1" reuses its vertex, while "01/1/1" would make a second
        // one with the same data.
        if (auto it = vertexByToken.find(corner); it != vertexByToken.end()) {
            list.push_back(it->second);
            continue;
        }
        // v/vt/vn, each index within the list read so far.
        const size_t slash1 = corner.find('/');
        // Without a first slash the second counts as absent too, so "5" and "5/2" are both refused
        // below.
        const size_t slash2 = slash1 == std::string_view::npos ? slash1 : corner.find('/', slash1 + 1);
        if (slash2 == std::string_view::npos) throw IncorrectFileFormat(path);
        size_t v = 0, vt = 0, vn = 0;
        if (!parseIndex(corner.substr(0, slash1), objPositions.size(), v) ||
            !parseIndex(corner.substr(slash1 + 1, slash2 - slash1 - 1), objTexCoords.size(), vt) ||
            !parseIndex(corner.substr(slash2 + 1), objNormals.size(), vn))
            throw IncorrectFileFormat(path);
        // The file's order is position, texture, normal, but addVertex takes the normal before the
        // texture coordinates.
        const std::uint64_t index = builder.addVertex(objPositions[v], objNormals[vn], objTexCoords[vt]);
        vertexByToken.emplace(corner, index);
        list.push_back(index);
    }
    // A three-corner face with vertices 0, 1, 2 is stored as (1, 0, 2), the reverse of its order
    // in the file. Fewer than three corners add no triangle.
    builder.addStripIndices(list, true);
}

}  // namespace brisel
