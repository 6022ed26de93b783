// One frame of a busy scene: 10,000 nodes at 1280 x 800 on the headless (software) context with
// the HUD's pixel projection. 5,000 opaque flat quads in four colours, 1,000 opaque lit boxes,
// 1,000 opaque textured quads over three atlases, 2,000 transparent quads on three layers and
// 1,000 glyph nodes of text. The frame is measured in its three phases: collecting the tree into
// the batcher, sorting (the transparent keys and the opaque order) and the whole frame (collect,
// render, glFinish); the draw time is the frame less the other two.

#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <functional>
#include <random>

#include "engine/assets/AssetManager.h"
#include "engine/core/Cache.h"
#include "engine/core/RenderingState.h"
#include "engine/core/ShaderFromFile.h"
#include "engine/resources/Atlas.h"
#include "engine/resources/MeshBuilder.h"
#include "engine/resources/Texture.h"
#include "engine/scene/Font.h"
#include "engine/scene/Material.h"
#include "engine/scene/Node.h"
#include "engine/scene/RenderingBatcher.h"
#include "foundation/base/Log.h"
#include "foundation/base/TextConversion.h"
#include "platform/gl/HeadlessGlContext.h"

namespace brisel {
namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 800;

struct Scene {
    std::unique_ptr<marqo::HeadlessGlContext> context;
    std::shared_ptr<RenderingState> state;
    std::shared_ptr<Node> root;
    RenderingBatcher batcher;
    size_t nodes = 0;
};

Scene& scene() {
    static Scene s = [] {
        Scene s;
        std::string whyNot;
        s.context = marqo::HeadlessGlContext::create(kWidth, kHeight, whyNot);
        if (!s.context) return s;
        Cache::instance()->releaseGlResources();
        auto assets =
            std::make_shared<AssetManager>(marqo::wideFromUtf8(std::string(SV_SOURCE_DIR) + "/assets"));
        auto material = [&](const char* name) { return Material::get(assets, "materials.mdb", name, 0); };
        auto flat = material("kit.flat");
        auto lit = material("kit.lit");
        auto textured = ShaderFromFile::get(assets, "shaders/textured.vert", "shaders/textured.frag", 0);
        std::vector<std::shared_ptr<Texture>> atlases;
        for (int i = 0; i < 3; ++i) {
            std::vector<uint8_t> pixels(64 * 64 * 4, static_cast<uint8_t>(80 * i + 60));
            atlases.push_back(Texture::createFromPixels(64, 64, Atlas::kRgba, pixels.data()));
        }

        s.state = RenderingState::create();
        s.state->setViewportSize(kWidth, kHeight);
        s.state->projection = Matrix4f::orthographic(0, kWidth, kHeight, 0, -1, 1);
        s.state->sortMode = 4;
        s.state->light = {0.3f, -0.5f, 0.8f, 0};
        s.root = Node::createRoot();

        std::mt19937 random(7);
        std::uniform_real_distribution<float> x(0, kWidth - 20), y(0, kHeight - 20), z(-0.9f, 0.9f);
        MeshBuilder builder;
        auto quad = builder.unitXY(0);
        auto box = builder.cuboid({0, 1}, {0, 1}, {0, 1}, {{0, 1}}, {{0, 1}}, 0);
        auto place = [&](const std::shared_ptr<Node>& node, float size) {
            node->setScale(size, size, 0.01f);
            node->setPosition(x(random), y(random), z(random));
        };
        for (int i = 0; i < 5000; ++i) {
            auto node = Node::createChild(s.root, 0);
            node->setMaterial(flat, false);
            node->setMesh(quad);
            node->setUniform(
                Uniform("color", Vector4f::fromPackedRgb(0x3050F0u * static_cast<uint32_t>(i % 4 + 1), 1)),
                false);
            place(node, 16);
        }
        for (int i = 0; i < 1000; ++i) {
            auto node = Node::createChild(s.root, 0);
            node->setMaterial(lit, false);
            node->setMesh(box);
            place(node, 14);
        }
        for (int i = 0; i < 1000; ++i) {
            auto node = Node::createChild(s.root, 0);
            node->setMaterial(flat, false);
            node->setShader(textured);
            node->setTexture(0, atlases[static_cast<size_t>(i % 3)]);
            node->setMesh(quad);
            for (const char* name : {"texUmin0", "texVmin0"}) node->setUniform(Uniform(name, 0.0f), false);
            for (const char* name : {"texUrange0", "texVrange0"})
                node->setUniform(Uniform(name, 1.0f), false);
            node->setUniform(Uniform("tex0", 0), false);
            place(node, 18);
        }
        for (int i = 0; i < 2000; ++i) {
            auto node = Node::createChild(s.root, Node::kTransparent);
            node->setMaterial(flat, false);
            node->setMesh(quad);
            node->setUniform(Uniform("color", Vector4f{0.2f, 0.8f, 0.4f, 0.5f}), false);
            node->setLayer(i % 3, false);
            place(node, 24);
        }
        // 1,000 glyphs: 50 texts of 20 characters.
        Font font(material("debughud.font"));
        for (int i = 0; i < 50; ++i) {
            auto text = Node::createChild(s.root, 0);
            text->setPosition(x(random), y(random), 0.95f);
            font.createText(text, L"Strumvane 0123456789", 1, 1, 0, 14);
        }
        std::function<void(const Node&)> count = [&](const Node& n) {
            s.nodes += n.getMesh() ? 1 : 0;
            for (const auto& child : n.getChildren()) count(*child);
        };
        count(*s.root);
        return s;
    }();
    return s;
}

bool ready(benchmark::State& state) {
    if (scene().context) return true;
    state.SkipWithError("no headless GL context");
    return false;
}

void SceneCollect(benchmark::State& state) {
    if (!ready(state)) return;
    Scene& s = scene();
    for (auto _ : state) {
        s.batcher.clear();
        s.root->collect(s.batcher);
        benchmark::DoNotOptimize(s.batcher.opaque.data());
    }
    state.counters["nodes"] = static_cast<double>(s.nodes);
}
BENCHMARK(SceneCollect)->Unit(benchmark::kMillisecond);

void SceneSort(benchmark::State& state) {
    if (!ready(state)) return;
    Scene& s = scene();
    for (auto _ : state) {
        state.PauseTiming();
        s.batcher.clear();
        s.root->collect(s.batcher);
        state.ResumeTiming();
        s.batcher.prepare(s.state);
        std::sort(s.batcher.opaque.begin(), s.batcher.opaque.end(), RenderingBatcher::compareOpaque);
    }
}
BENCHMARK(SceneSort)->Unit(benchmark::kMillisecond);

void SceneFrame(benchmark::State& state) {
    if (!ready(state)) return;
    Scene& s = scene();
    GLuint query = 0;
    glGenQueries(1, &query);
    GLuint triangles = 0;
    for (auto _ : state) {
        glBeginQuery(GL_PRIMITIVES_GENERATED, query);
        s.batcher.clear();
        s.root->collect(s.batcher);
        s.batcher.render(s.state);
        glEndQuery(GL_PRIMITIVES_GENERATED);
        glFinish();
        glGetQueryObjectuiv(query, GL_QUERY_RESULT, &triangles);
    }
    glDeleteQueries(1, &query);
    state.counters["triangles"] = triangles;
    state.counters["atlasBinds"] = s.batcher.atlasBinds;
}
BENCHMARK(SceneFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace brisel

BENCHMARK_MAIN();
