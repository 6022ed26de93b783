// Frames of a busy scene on the headless (software) context with the HUD's pixel projection, at
// two sizes: 10,000 nodes at 1280 x 800 and 2,000 nodes at 1920 x 1080. Of every ten nodes, five
// are opaque flat quads in four colours, one an opaque lit box, one an opaque textured quad over
// three atlases, two transparent quads on three layers and one a glyph of text.
//
// A frame is collect, render and glFinish. The first frame in a new context is reported apart
// from the others, since it also compiles the shaders, uploads every buffer and texture and lets
// the rasteriser build its state for each program the first time:
// - SceneFrameCold: a new context (the engine's cached GL objects forgotten), then one timed frame.
//   Run the program once per figure to see what a user sees in their first frame. Mesa keeps
//   compiled shaders in a disk cache between runs; MESA_SHADER_CACHE_DISABLE=true in the
//   environment shows the very first start, which compiles everything.
// - SceneFrameColdAfterWarmUp: the same after the scene was warmed up (each kind of node drawn once
//   where it reaches no pixel, as a view does when its scene is built).
// - SceneFrameWarm: one untimed warm-up frame, then a fixed number of timed frames.
// SceneCollect and SceneSort time the collection into the batcher and the sorting on their own.
// "faults" counts the minor page faults of a timed frame. The CPU time is of every thread of the
// process (the rasteriser's own threads included): on a busy machine it shows the work of a frame
// better than the wall-clock time, which then includes waiting for a core.

#include <benchmark/benchmark.h>

#include <GL/glew.h>
#include <sys/resource.h>

#include <chrono>
#include <functional>
#include <random>

#include "engine/assets/AssetManager.h"
#include "engine/core/Cache.h"
#include "engine/core/HeapTuning.h"
#include "engine/core/RenderingState.h"
#include "engine/core/ShaderFromFile.h"
#include "engine/resources/Atlas.h"
#include "engine/resources/MeshBuilder.h"
#include "engine/resources/Texture.h"
#include "engine/scene/Font.h"
#include "engine/scene/Material.h"
#include "engine/scene/Node.h"
#include "engine/scene/RenderingBatcher.h"
#include "foundation/base/TextConversion.h"
#include "platform/gl/HeadlessGlContext.h"

namespace brisel {
namespace {

struct Size {
    int nodes = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};

struct Scene {
    Size size;
    std::unique_ptr<marqo::HeadlessGlContext> context;
    std::shared_ptr<RenderingState> state;
    std::shared_ptr<Node> root;
    RenderingBatcher batcher;
    size_t nodes = 0;
};

// Builds the scene of `size` nodes (a multiple of 1,000) in a new context.
void build(Scene& s, const Size& size) {
    keepFreedHeapForFrames();  // as the program does at start
    // The old scene goes while its context is still current, and the context last.
    s.batcher.clear();
    s.root.reset();
    s.state.reset();
    s.context.reset();
    s.nodes = 0;
    s.size = size;
    std::string whyNot;
    s.context = marqo::HeadlessGlContext::create(size.width, size.height, whyNot);
    if (!s.context) return;
    Cache::instance()->releaseGlResources();
    auto assets = std::make_shared<AssetManager>(marqo::wideFromUtf8(std::string(SV_SOURCE_DIR) + "/assets"));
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
    s.state->setViewportSize(size.width, size.height);
    s.state->projection =
        Matrix4f::orthographic(0, static_cast<float>(size.width), static_cast<float>(size.height), 0, -1, 1);
    s.state->sortMode = 4;
    s.state->light = {0.3f, -0.5f, 0.8f, 0};
    s.root = Node::createRoot();

    std::mt19937 random(7);
    std::uniform_real_distribution<float> x(0, static_cast<float>(size.width - 20)),
        y(0, static_cast<float>(size.height - 20)), z(-0.9f, 0.9f);
    MeshBuilder builder;
    auto quad = builder.unitXY(0);
    auto box = builder.cuboid({0, 1}, {0, 1}, {0, 1}, {{0, 1}}, {{0, 1}}, 0);
    auto place = [&](const std::shared_ptr<Node>& node, float side) {
        node->setScale(side, side, 0.01f);
        node->setPosition(x(random), y(random), z(random));
    };
    const int tenth = size.nodes / 10;
    for (int i = 0; i < 5 * tenth; ++i) {
        auto node = Node::createChild(s.root, 0);
        node->setMaterial(flat, false);
        node->setMesh(quad);
        node->setUniform(
            Uniform("color", Vector4f::fromPackedRgb(0x3050F0u * static_cast<uint32_t>(i % 4 + 1), 1)),
            false);
        place(node, 16);
    }
    for (int i = 0; i < tenth; ++i) {
        auto node = Node::createChild(s.root, 0);
        node->setMaterial(lit, false);
        node->setMesh(box);
        place(node, 14);
    }
    for (int i = 0; i < tenth; ++i) {
        auto node = Node::createChild(s.root, 0);
        node->setMaterial(flat, false);
        node->setShader(textured);
        node->setTexture(0, atlases[static_cast<size_t>(i % 3)]);
        node->setMesh(quad);
        for (const char* name : {"texUmin0", "texVmin0"}) node->setUniform(Uniform(name, 0.0f), false);
        for (const char* name : {"texUrange0", "texVrange0"}) node->setUniform(Uniform(name, 1.0f), false);
        node->setUniform(Uniform("tex0", 0), false);
        place(node, 18);
    }
    for (int i = 0; i < 2 * tenth; ++i) {
        auto node = Node::createChild(s.root, Node::kTransparent);
        node->setMaterial(flat, false);
        node->setMesh(quad);
        node->setUniform(Uniform("color", Vector4f{0.2f, 0.8f, 0.4f, 0.5f}), false);
        node->setLayer(i % 3, false);
        place(node, 24);
    }
    // Texts of 20 glyphs.
    Font font(material("debughud.font"));
    for (int i = 0; i < tenth / 20; ++i) {
        auto text = Node::createChild(s.root, 0);
        text->setPosition(x(random), y(random), 0.95f);
        font.createText(text, L"Strumvane 0123456789", 1, 1, 0, 14);
    }
    std::function<void(const Node&)> count = [&](const Node& n) {
        s.nodes += n.getMesh() ? 1 : 0;
        for (const auto& child : n.getChildren()) count(*child);
    };
    count(*s.root);
}

// The scene of the benchmark's arguments (nodes, width, height), built when it is not the
// current one; empty when no context can be made.
Scene* scene(benchmark::State& state, bool fresh = false) {
    static Scene s;
    const Size size{static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                    static_cast<int>(state.range(2))};
    if (fresh || !(s.size == size) || !s.context) build(s, size);
    if (s.context) return &s;
    state.SkipWithError("no headless GL context");
    return nullptr;
}

long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// One whole frame; returns the triangles drawn.
GLuint frame(Scene& s) {
    GLuint query = 0;
    glGenQueries(1, &query);
    glBeginQuery(GL_PRIMITIVES_GENERATED, query);
    s.batcher.clear();
    s.root->collect(s.batcher);
    s.batcher.render(s.state);
    glEndQuery(GL_PRIMITIVES_GENERATED);
    glFinish();
    GLuint triangles = 0;
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &triangles);
    glDeleteQueries(1, &query);
    return triangles;
}

void counters(benchmark::State& state, const Scene& s, GLuint triangles, long faults) {
    state.counters["nodes"] = static_cast<double>(s.nodes);
    state.counters["triangles"] = triangles;
    state.counters["atlasBinds"] = s.batcher.atlasBinds;
    state.counters["faults"] =
        benchmark::Counter(static_cast<double>(faults), benchmark::Counter::kAvgIterations);
}

void SceneFrameCold(benchmark::State& state) {
    GLuint triangles = 0;
    long faults = 0;
    Scene* s = nullptr;
    for (auto _ : state) {
        state.PauseTiming();
        s = scene(state, true);
        state.ResumeTiming();
        if (!s) return;
        const long before = minorFaults();
        const auto start = std::chrono::steady_clock::now();
        triangles = frame(*s);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        faults += minorFaults() - before;
    }
    counters(state, *s, triangles, faults);
}

// As SceneFrameCold, but the new context's scene is warmed up first (RenderingBatcher::warmUp, as
// a view does once its scene is built); "warmUpMs" is what that took.
void SceneFrameColdAfterWarmUp(benchmark::State& state) {
    GLuint triangles = 0;
    long faults = 0;
    double warmUpSeconds = 0;
    Scene* s = nullptr;
    for (auto _ : state) {
        state.PauseTiming();
        s = scene(state, true);
        if (!s) {
            state.ResumeTiming();
            return;
        }
        auto start = std::chrono::steady_clock::now();
        s->batcher.clear();
        s->root->collect(s->batcher);
        s->batcher.warmUp(s->state);
        glFinish();
        warmUpSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.ResumeTiming();
        const long before = minorFaults();
        start = std::chrono::steady_clock::now();
        triangles = frame(*s);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        faults += minorFaults() - before;
    }
    counters(state, *s, triangles, faults);
    state.counters["warmUpMs"] = benchmark::Counter(warmUpSeconds * 1000, benchmark::Counter::kAvgIterations);
}

void SceneFrameWarm(benchmark::State& state) {
    Scene* s = scene(state);
    if (!s) return;
    frame(*s);
    GLuint triangles = 0;
    const long before = minorFaults();
    for (auto _ : state) triangles = frame(*s);
    counters(state, *s, triangles, minorFaults() - before);
}

void SceneCollect(benchmark::State& state) {
    Scene* s = scene(state);
    if (!s) return;
    for (auto _ : state) {
        s->batcher.clear();
        s->root->collect(s->batcher);
        benchmark::DoNotOptimize(s->batcher.opaque.data());
    }
    state.counters["nodes"] = static_cast<double>(s->nodes);
}

void SceneSort(benchmark::State& state) {
    Scene* s = scene(state);
    if (!s) return;
    for (auto _ : state) {
        state.PauseTiming();
        s->batcher.clear();
        s->root->collect(s->batcher);
        state.ResumeTiming();
        s->batcher.prepare(s->state);
        s->batcher.sortOpaque();
    }
}

void sizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"nodes", "w", "h"})->Args({10000, 1280, 800})->Args({2000, 1920, 1080});
}

BENCHMARK(SceneFrameCold)
    ->Apply(sizes)
    ->Iterations(1)
    ->UseManualTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SceneFrameColdAfterWarmUp)
    ->Apply(sizes)
    ->Iterations(1)
    ->UseManualTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SceneFrameWarm)
    ->Apply(sizes)
    ->Iterations(60)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SceneCollect)->Args({10000, 1280, 800})->Unit(benchmark::kMillisecond);
BENCHMARK(SceneSort)->Args({10000, 1280, 800})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brisel

BENCHMARK_MAIN();
