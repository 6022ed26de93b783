// The shapes a busy frame asks the mesh builder for: a few thousand quads (note bars, marks,
// frames) and a few hundred ribbons (slides, sustain trails), timed with the shape cache cold
// (every cached shape built and registered) and warm (every cached shape a lookup; ribbons are
// never cached and are built every time). Only CPU work: nothing is uploaded.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/Cache.h"
#include "engine/resources/MeshBuilder.h"

namespace {

using brisel::Cache;
using brisel::Mesh;
using brisel::MeshBuilder;

constexpr int kQuads = 3000;
constexpr int kDistinctQuads = 1000;  // a frame shows many equal shapes
constexpr int kFrames = 200;
constexpr int kRibbons = 200;
constexpr int kRibbonPoints = 32;

void buildQuads(std::vector<std::shared_ptr<Mesh>>& held) {
    MeshBuilder builder;
    for (int i = 0; i < kQuads; ++i) {
        const float x = static_cast<float>(i % kDistinctQuads) * 0.75f;
        held.push_back(builder.flat2dXY({x, x + 12.5f}, {-3, 3}, {0, 1}, {0, 1}, 0, 0.01f));
    }
    for (int i = 0; i < kFrames; ++i) {
        const float w = 40 + static_cast<float>(i % 50);
        held.push_back(
            builder.flat9p({0, 4, w - 4, w}, {0, 4, 20, 24}, {0, 0.1f, 0.9f, 1}, {0, 0.1f, 0.9f, 1}, 0, 0));
    }
    held.push_back(builder.unitXY(0));
    held.push_back(builder.unitCXY(0));
}

void buildRibbons(std::vector<std::shared_ptr<Mesh>>& held) {
    MeshBuilder builder;
    for (int r = 0; r < kRibbons; ++r) {
        builder.reserveRibbon(kRibbonPoints);
        for (int p = 0; p < kRibbonPoints; ++p) {
            const float t = static_cast<float>(p);
            builder.addRibbonPoint({t, 0, static_cast<float>(r)}, {t / kRibbonPoints, 0},
                                   {t, 0.2f, static_cast<float>(r) + 0.1f}, {t / kRibbonPoints, 1});
        }
        held.push_back(builder.ribbon(0));
    }
}

// A new, empty process-wide cache.
void coldCache() {
    Cache::instance() = std::make_shared<Cache>();
}

template <void (*Build)(std::vector<std::shared_ptr<Mesh>>&)>
void cold(benchmark::State& state) {
    std::vector<std::shared_ptr<Mesh>> held;
    for (auto _ : state) {
        state.PauseTiming();
        held.clear();
        coldCache();
        state.ResumeTiming();
        Build(held);
        benchmark::DoNotOptimize(held.data());
    }
    state.counters["meshes"] = static_cast<double>(held.size());
}

template <void (*Build)(std::vector<std::shared_ptr<Mesh>>&)>
void warm(benchmark::State& state) {
    coldCache();
    std::vector<std::shared_ptr<Mesh>> held, previous;
    Build(previous);  // the frame before: fills the cache, and its nodes still hold the shapes
    for (auto _ : state) {
        Build(held);
        benchmark::DoNotOptimize(held.data());
        state.PauseTiming();
        previous.swap(held);
        held.clear();
        state.ResumeTiming();
    }
    state.counters["meshes"] = static_cast<double>(previous.size());
}

void busyFrame(std::vector<std::shared_ptr<Mesh>>& held) {
    buildQuads(held);
    buildRibbons(held);
}

void BM_QuadsCold(benchmark::State& state) {
    cold<buildQuads>(state);
}
void BM_QuadsWarm(benchmark::State& state) {
    warm<buildQuads>(state);
}
void BM_Ribbons(benchmark::State& state) {
    warm<buildRibbons>(state);
}
void BM_BusyFrameCold(benchmark::State& state) {
    cold<busyFrame>(state);
}
void BM_BusyFrameWarm(benchmark::State& state) {
    warm<busyFrame>(state);
}

BENCHMARK(BM_QuadsCold)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QuadsWarm)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ribbons)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BusyFrameCold)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BusyFrameWarm)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
