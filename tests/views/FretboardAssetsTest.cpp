// The shipped assets of the 3D fretboard: every mesh loads with triangles wound as the engine
// draws them, the sprite atlas has the flare and the inlay dot, and the materials that must (or
// must not) colour their nodes do so.

#include <gtest/gtest.h>

#include "engine/assets/AssetManager.h"
#include "engine/core/Cache.h"
#include "engine/resources/Atlas.h"
#include "engine/resources/Mesh.h"
#include "engine/resources/MeshLoader.h"
#include "engine/resources/Texture.h"
#include "engine/scene/Material.h"
#include "foundation/base/TextConversion.h"
#include "tests/views/FrameHarness.h"

namespace marqo {
namespace {

std::shared_ptr<brisel::AssetManager> shipped() {
    static auto assets =
        std::make_shared<brisel::AssetManager>(wideFromUtf8(testing::FrameHarness::shippedAssets().string()));
    return assets;
}

brisel::Vector3f minus(const brisel::Vector3f& a, const brisel::Vector3f& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

TEST(FretboardAssetsTest, EveryMeshHasTrianglesFacingOutwards) {
    for (const char* name : {"note", "string", "x", "x-palm", "hammeron", "harmonic", "ghost_note"}) {
        const std::wstring path = L"mesh/" + wideFromUtf8(name) + L".obj";
        auto mesh = brisel::MeshLoader::load(shipped(), path, 0);
        ASSERT_TRUE(mesh) << name;
        ASSERT_GT(mesh->indices.size(), 0u) << name;
        ASSERT_EQ(mesh->indices.size() % 3, 0u) << name;
        // The loader turns the file's outward counter-clockwise faces into the engine's clockwise
        // front faces with inward-negated normals: each loaded triangle's winding normal must
        // agree with its stored normal, and a closed body encloses a negative signed volume.
        double volume = 0;
        for (size_t i = 0; i < mesh->indices.size(); i += 3) {
            const auto& a = mesh->positions[mesh->indices[i]];
            const auto& b = mesh->positions[mesh->indices[i + 1]];
            const auto& c = mesh->positions[mesh->indices[i + 2]];
            const auto u = minus(b, a);
            const auto w = minus(c, a);
            const brisel::Vector3f n{u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x};
            const auto& stored = mesh->normals[mesh->indices[i]];
            EXPECT_GT(n.x * stored.x + n.y * stored.y + n.z * stored.z, 0) << name << " triangle " << i / 3;
            volume += (a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) +
                       a.z * (b.x * c.y - b.y * c.x)) /
                      6;
        }
        EXPECT_LT(volume, 0) << name;
    }
}

TEST(FretboardAssetsTest, MeshesFitTheirTransforms) {
    struct Case {
        const char* name;
        float x0, x1, z0, z1;
    };
    const Case cases[] = {
        {"note", -0.5F, 0.5F, -0.5F, 0.5F},
        {"ghost_note", -0.5F, 0.5F, -0.5F, 0.5F},
        {"string", 0, 1, -1, 1},
        {"x-palm", -1.1F, 1.1F, -1.1F, 1.1F},
        {"harmonic", -1, 1, -1, 1},
    };
    for (const Case& c : cases) {
        auto mesh = brisel::MeshLoader::load(shipped(), L"mesh/" + wideFromUtf8(c.name) + L".obj", 0);
        float x0 = 1e9F, x1 = -1e9F, z0 = 1e9F, z1 = -1e9F;
        for (const auto& p : mesh->positions) {
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), z0 = std::min(z0, p.z), z1 = std::max(z1, p.z);
        }
        EXPECT_GE(x0, c.x0 - 1e-4F) << c.name;
        EXPECT_LE(x1, c.x1 + 1e-4F) << c.name;
        EXPECT_GE(z0, c.z0 - 1e-4F) << c.name;
        EXPECT_LE(z1, c.z1 + 1e-4F) << c.name;
        EXPECT_NEAR(x1 - x0, c.x1 - c.x0, 0.25F) << c.name;
    }
}

TEST(FretboardAssetsTest, FlareAndInlayMaterials) {
    auto flare = brisel::Material::get(shipped(), "materials.mdb", "marqo3d.fretboard.flare", 0);
    ASSERT_FALSE(flare->textures.empty());
    ASSERT_TRUE(flare->textures[0]);
    EXPECT_LT(flare->textures[0]->width(), flare->textures[0]->height());  // a tall glow
    EXPECT_EQ(flare->getUniform("alpha").type, brisel::Uniform::kFloat);
    auto inlay = brisel::Material::get(shipped(), "materials.mdb", "marqo3d.fretboard.inlay", 0);
    ASSERT_FALSE(inlay->textures.empty());
    EXPECT_EQ(inlay->textures[0]->width(), inlay->textures[0]->height());

    // A note body keeps the string colour its node sets; a harmonic mark needs its own.
    auto note = brisel::Material::get(shipped(), "materials.mdb", "marqo3d.chord.note", 0);
    EXPECT_THROW(note->getUniform("color"), std::exception);
    auto harmonic = brisel::Material::get(shipped(), "materials.mdb", "marqo3d.chord.note.harmonic", 0);
    EXPECT_EQ(harmonic->getUniform("color").type, brisel::Uniform::kVec4);
}

}  // namespace
}  // namespace marqo
