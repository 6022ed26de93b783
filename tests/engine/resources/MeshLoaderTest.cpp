/*
 * Checks how binary ".mesh" files and OBJ text become meshes, and how the results are cached. The
 * loader tests write small files through TempAssets, call MeshLoader::load with a path and a
 * context number, then look at the mesh, the exception or the Cache entry stored under
 * "context|path". Most OBJ checks bypass files and cache: they hand text to
 * MeshLoaderObjFile::readText and inspect its builder, where vertices appear only once a face
 * refers to them. Damaged input has to end in an exception and leave nothing cached.
 */
#include "engine/resources/MeshLoader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/assets/Exceptions.h"
#include "engine/core/Cache.h"
#include "engine/resources/Mesh.h"
#include "engine/resources/MeshLoaderObjFile.h"
#include "foundation/base/Limits.h"
#include "tests/engine/core/EngineTestSupport.h"
#include "tests/engine/resources/ResourceTestSupport.h"

namespace brisel {
namespace {

using testing::int32Fields;
using testing::kMeshMagic;
using testing::TempAssets;

// ---- ".mesh" ----------------------------------------------------------------------------------

TEST(MeshLoader, BinaryVersionsAndScales) {
    // Numbers are stored as integers and divided by the scale on loading. The header holds magic,
    // version, vertex count and triangle count, plus the scale in version 2. Positions, normals,
    // texture coordinates and indices follow as separate blocks.
    TempAssets assets;
    // Version 1: no scale field, 10000.
    assets.write("v1.mesh", int32Fields({kMeshMagic, 1, 1, 0}) + int32Fields({12345, -20000, 0}) +
                                int32Fields({0, 0, 10000}) + int32Fields({5000, 2500}));
    const auto v1 = MeshLoader::load(assets.manager(), L"v1.mesh", 0);
    ASSERT_NE(v1, nullptr);
    ASSERT_EQ(v1->positions.size(), 1u);
    // 12345 / 10000 = 1.2345, and -20000 / 10000 = -2 for y.
    EXPECT_FLOAT_EQ(v1->positions[0].x, 1.2345f);
    EXPECT_FLOAT_EQ(v1->positions[0].y, -2);
    EXPECT_EQ(v1->normals[0], (Vector3f{0, 0, 1}));
    // Texture coordinates share the scale of the positions: 5000 / 10000 = 0.5 and 2500 / 10000 =
    // 0.25.
    EXPECT_EQ(v1->texcoords[0], (TexCoord{0.5f, 0.25f}));
    EXPECT_TRUE(v1->indices.empty());

    // Version 2 with scale 100.
    assets.write("v2.mesh", int32Fields({kMeshMagic, 2, 1, 0, 100}) + int32Fields({12345, 0, 0}) +
                                int32Fields({0, 0, 100}) + int32Fields({0, 0}));
    // The same 12345 now gives 123.45, so the divisor comes from the file and not from a constant.
    EXPECT_FLOAT_EQ(MeshLoader::load(assets.manager(), L"v2.mesh", 0)->positions[0].x, 123.45f);

    assets.write("triangle.mesh", testing::triangleMeshFile());
    const auto triangle = MeshLoader::load(assets.manager(), L"triangle.mesh", 0);
    EXPECT_EQ(triangle->indices, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(triangle->positions[2], (Vector3f{0, 1, 0}));
    EXPECT_EQ(triangle->key, "0|triangle.mesh");
}

TEST(MeshLoader, WrongMagicAndVersion) {
    TempAssets assets;
    // The four letters in reading order are not the bytes that kMeshMagic produces as an integer
    // field, so this counts as a foreign format, not as an unknown version.
    assets.write("mesh-in-reading-order.mesh", "mesh" + int32Fields({1, 0, 0}));
    EXPECT_THROW(MeshLoader::load(assets.manager(), L"mesh-in-reading-order.mesh", 0), IncorrectFileFormat);
    // The header is complete and declares no vertices or triangles, which leaves the version as
    // the only reason to refuse it.
    assets.write("v3.mesh", int32Fields({kMeshMagic, 3, 0, 0, 1}));
    EXPECT_THROW(MeshLoader::load(assets.manager(), L"v3.mesh", 0), UnsupportedFileVersion);
    assets.write("v0.mesh", int32Fields({kMeshMagic, 0, 0, 0}));
    EXPECT_THROW(MeshLoader::load(assets.manager(), L"v0.mesh", 0), UnsupportedFileVersion);
    // The throw itself is asserted above; this block only pins the message, which carries the
    // qualified type name and the path.
    try {
        MeshLoader::load(assets.manager(), L"v3.mesh", 0);
    } catch (const UnsupportedFileVersion& e) {
        EXPECT_STREQ(e.what(), "brisel::UnsupportedFileVersion {v3.mesh}");
    }
    // A refused file must not leave an entry, or a later load with the same context and path would
    // find it.
    EXPECT_EQ(Cache::instance()->getMesh("0|v3.mesh"), nullptr);
}

// ---- extensions and caching -------------------------------------------------------------------

TEST(MeshLoader, ChoosesTheReaderByExactExtension) {
    TempAssets assets;
    assets.write("mesh/a.obj", "v 0 0 0\n");
    assets.write("mesh/A.OBJ", "v 0 0 0\n");
    assets.write("mesh/a.mesh", int32Fields({kMeshMagic, 1, 0, 0}));
    EXPECT_NE(MeshLoader::load(assets.manager(), L"mesh/a.obj", 0), nullptr);
    EXPECT_NE(MeshLoader::load(assets.manager(), L"mesh/a.mesh", 0), nullptr);
    // A.OBJ was written with valid content, so its null result comes from the case-sensitive
    // extension. The other paths were never written and still give null instead of FileNotFound:
    // the extension is judged before the file is opened. A dot in a directory name, or one that
    // starts the file name, does not make an extension.
    for (const wchar_t* path : {L"mesh/A.OBJ", L"mesh/a.txt", L"mesh/obj", L"mesh/.obj", L"a.obj/file"})
        EXPECT_EQ(MeshLoader::load(assets.manager(), path, 0), nullptr) << marqo::utf8FromWide(path);
    // With a known extension the file is really looked for, so its absence is an exception and not
    // a null result.
    EXPECT_THROW(MeshLoader::load(assets.manager(), L"mesh/missing.obj", 0), FileNotFound);
}

TEST(MeshLoader, EachFileIsReadOncePerContext) {
    TempAssets assets;
    assets.write("m.obj", "v 0 0 0\n");
    const auto first = MeshLoader::load(assets.manager(), L"m.obj", 700);
    EXPECT_EQ(first->key, "700|m.obj");
    // Replacing the content makes a second read visible: the loads below must still return the
    // first object.
    assets.write("m.obj", "this is no longer read\n");
    EXPECT_EQ(MeshLoader::load(assets.manager(), L"m.obj", 700), first);
    EXPECT_EQ(MeshLoader::load(assets.manager(), L"m.obj", 700), first);
    // The context number is part of the key, so 701 misses the entry of 700 and builds another
    // mesh.
    EXPECT_NE(MeshLoader::load(assets.manager(), L"m.obj", 701), first);
}

// ---- OBJ --------------------------------------------------------------------------------------

const char* const kSquare =
    "# a square of two faces\n"
    "o square\n"
    "v 0 0 0\n"
    "v 1 0 0\n"
    "v 1 1 0\n"
    "v 0 1 0\n"
    "vt 0 0\n"
    "vt 1 0\n"
    "vt 1 1\n"
    "vt 0 1\n"
    "vn 0 0 1\n"
    "vn 0 0 1\n"
    "vn 0 0 1\n"
    "vn 0 0 1\n"
    "s off\n"
    "f 1/1/1 2/2/2 3/3/3\n"
    "f 3/3/3 2/2/2 4/4/4\n";

TEST(MeshLoaderObj, FacesShareCornersAndReverseTheirWinding) {
    MeshLoaderObjFile reader;
    reader.readText(kSquare, L"square.obj");
    const MeshBuilder& b = reader.builder;
    ASSERT_EQ(b.positions.size(), 4u);  // the second face adds one vertex only
    // The first two corners of a face are swapped: corners 0 1 2 become 1 0 2, and the second
    // face, 2 1 3, becomes 1 2 3.
    EXPECT_EQ(b.indices, (std::vector<uint32_t>{1, 0, 2, 1, 2, 3}));
    EXPECT_EQ(b.positions[3], (Vector3f{0, 1, 0}));
    EXPECT_EQ(b.texCoords[3], (TexCoord{0, 1}));  // v is not flipped
    // Vertices are shared by the whole corner token. A corner with the same position but another
    // texture or normal number would be a new vertex.
    EXPECT_EQ(reader.vertexByToken.at("4/4/4"), 3u);

    // "vn 0 0 1" is stored negated, with negative zeros.
    const Vector3f normal = b.normals[0];
    // Negative zero compares equal to zero, so this line cannot tell the signs apart; the signbit
    // checks do.
    EXPECT_EQ(normal, (Vector3f{0, 0, -1}));
    EXPECT_TRUE(std::signbit(normal.x));
    EXPECT_TRUE(std::signbit(normal.y));
}

TEST(MeshLoaderObj, QuadFacesAndLineForms) {
    MeshLoaderObjFile reader;
    // The corners differ only in their position number, which is enough to make four vertices out
    // of one texture coordinate and one normal.
    reader.readText(
        "v 0 0 0\r\nv 1 0 0\r\nv 1 1 0\r\nv 0 1 0\r\n"
        "vt 0.5 0.25 0.0\r\n"  // a third coordinate is ignored
        "vn 1e-3 +2 -0.5\r\n"
        "usemtl none\r\n"
        "\tf  1/1/1\t2/1/1 3/1/1  4/1/1  \r\n",  // one face of four corners, blanks around
        L"quad.obj");
    const MeshBuilder& b = reader.builder;
    EXPECT_EQ(b.positions.size(), 4u);
    // A fourth corner adds a second triangle from corners 2, 3 and 4. The result equals the
    // indices of the two separate faces in kSquare.
    EXPECT_EQ(b.indices, (std::vector<uint32_t>{1, 0, 2, 1, 2, 3}));
    // Exponents and a leading plus sign are accepted, and each component is negated: 1e-3, +2 and
    // -0.5 become -0.001, -2 and 0.5.
    EXPECT_FLOAT_EQ(b.normals[0].x, -0.001f);
    EXPECT_FLOAT_EQ(b.normals[0].y, -2);
    EXPECT_FLOAT_EQ(b.normals[0].z, 0.5f);
    EXPECT_EQ(b.texCoords[0], (TexCoord{0.5f, 0.25f}));
}

TEST(MeshLoaderObj, ReadingStopsAtTheFirstBlankLine) {
    TempAssets assets;
    assets.write("split.obj",
                 "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvn 0 0 1\n"
                 "\n"
                 "f 1/1/1 2/1/1 3/1/1\n");
    const auto mesh = MeshLoader::load(assets.manager(), L"split.obj", 0);
    EXPECT_TRUE(mesh->positions.empty());  // no face was read, so no vertex was made
    EXPECT_TRUE(mesh->indices.empty());

    MeshLoaderObjFile reader;
    // Reading on would give a third position, and the face would throw because its indices lie
    // beyond the lists.
    reader.readText("v 0 0 0\nv 1 0 0\n\nv 5 5 5\nf 9/9/9 9/9/9 9/9/9\n", L"stop.obj");
    EXPECT_EQ(reader.objPositions.size(), 2u);  // nothing after the blank line, not even errors
}

// ---- damaged files ----------------------------------------------------------------------------

TEST(MeshLoader, DamagedFilesThrowAndCacheNothing) {
    // The cuts below follow the block sizes of this file: 20 bytes of header, 36 of positions, 36
    // of normals, 24 of texture coordinates, then the indices. For example, 20 + 36 + 10 ends ten
    // bytes into the normals.
    const std::string triangle = testing::triangleMeshFile();
    const std::string header = int32Fields({kMeshMagic, 2, 3, 1, 100});
    struct Case {
        const char* name;
        const char* extension;
        std::string content;
    };
    const Case cases[] = {
        // ".mesh"
        {"empty file", ".mesh", ""},
        {"only part of the magic", ".mesh", triangle.substr(0, 3)},
        {"ends before the counts", ".mesh", triangle.substr(0, 10)},
        {"ends before the scale", ".mesh", triangle.substr(0, 16)},
        {"ends inside the positions", ".mesh", triangle.substr(0, 30)},
        {"ends inside the normals", ".mesh", triangle.substr(0, 20 + 36 + 10)},
        {"ends inside the texture coordinates", ".mesh", triangle.substr(0, 20 + 72 + 4)},
        {"ends inside the indices", ".mesh", triangle.substr(0, triangle.size() - 1)},
        {"zero scale", ".mesh", testing::triangleMeshFile(0)},
        {"index equal to the vertex count", ".mesh", testing::triangleMeshFile(100, 3)},
        {"negative index", ".mesh", testing::triangleMeshFile(100, -1)},
        {"negative vertex count", ".mesh", int32Fields({kMeshMagic, 2, -1, 0, 100})},
        {"negative triangle count", ".mesh", int32Fields({kMeshMagic, 2, 0, -5, 100})},
        {"declares 2^31 - 1 vertices", ".mesh",
         int32Fields({kMeshMagic, 2, 0x7FFFFFFF, 1, 100}) + triangle.substr(20)},
        {"declares 2^31 - 1 triangles", ".mesh",
         int32Fields({kMeshMagic, 1, 3, 0x7FFFFFFF}) + triangle.substr(20)},
        // OBJ
        {"face before any vertex", ".obj", "f 1/1/1 1/1/1 1/1/1\n"},
        {"position index beyond the list", ".obj", "v 0 0 0\nvt 0 0\nvn 0 0 1\nf 1/1/1 2/1/1 1/1/1\n"},
        {"texture index beyond the list", ".obj", "v 0 0 0\nvt 0 0\nvn 0 0 1\nf 1/2/1 1/1/1 1/1/1\n"},
        {"normal index beyond the list", ".obj", "v 0 0 0\nvt 0 0\nvn 0 0 1\nf 1/1/7 1/1/1 1/1/1\n"},
        {"index 0", ".obj", "v 0 0 0\nvt 0 0\nvn 0 0 1\nf 0/1/1 1/1/1 1/1/1\n"},
        {"relative (negative) index", ".obj", "v 0 0 0\nvt 0 0\nvn 0 0 1\nf -1/1/1 1/1/1 1/1/1\n"},
        {"huge index", ".obj", "v 0 0 0\nvt 0 0\nvn 0 0 1\nf 99999999999999999999/1/1 1/1/1 1/1/1\n"},
        {"a corner of one number", ".obj", "v 0 0 0\nvt 0 0\nvn 0 0 1\nf 1 1 1\n"},
        {"a corner of two numbers", ".obj", "v 0 0 0\nvt 0 0\nvn 0 0 1\nf 1/1 1/1 1/1\n"},
        {"an empty middle number", ".obj", "v 0 0 0\nvt 0 0\nvn 0 0 1\nf 1//1 1//1 1//1\n"},
        {"four numbers in a corner", ".obj", "v 0 0 0\nvt 0 0\nvn 0 0 1\nf 1/1/1/1 1/1/1 1/1/1\n"},
        {"a letter in a corner", ".obj", "v 0 0 0\nvt 0 0\nvn 0 0 1\nf 1/a/1 1/1/1 1/1/1\n"},
        {"a number that does not parse", ".obj", "v 0 zero 0\n"},
        {"a number with trailing letters", ".obj", "vn 0 0 1x\n"},
        {"a missing number", ".obj", "v 0 0\n"},
        {"a texture coordinate of one number", ".obj", "vt 0.5\n"},
    };
    for (const Case& c : cases) {
        TempAssets assets;
        const std::string name = std::string("bad") + c.extension;
        assets.write(name, c.content);
        EXPECT_THROW(MeshLoader::load(assets.manager(), marqo::wideFromUtf8(name), 0), IncorrectFileFormat)
            << c.name;
        // The key is built from context 0 and the name, as in a successful load, so a mesh stored
        // before the error was noticed would show up here.
        EXPECT_EQ(Cache::instance()->getMesh("0|" + name), nullptr) << c.name;
    }
}

TEST(MeshLoader, FilesAboveTheSizeLimitAreNotRead) {
    TempAssets assets;
    assets.write("big.obj", "v 0 0 0\n");
    // Grown without writing: a sparse file of one byte above the limit.
    std::filesystem::resize_file(
        std::filesystem::path(marqo::utf8FromWide(assets.manager()->root())) / "big.obj",
        marqo::limits::kMeshMaxFileBytes + 1);
    // An oversized file is reported with the same exception type as damaged content.
    EXPECT_THROW(MeshLoader::load(assets.manager(), L"big.obj", 0), IncorrectFileFormat);
}

}  // namespace
}  // namespace brisel
