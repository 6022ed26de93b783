// Speed of the engine core's per-frame paths: matrix products (node transforms, projection x
// view), cache insertions with their periodic sweep and lookups, and uniform application on a
// headless context (a name lookup per uniform and draw).

#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Cache.h"
#include "engine/core/Matrix4f.h"
#include "engine/core/Shader.h"
#include "engine/core/Uniform.h"
#include "platform/gl/HeadlessGlContext.h"

namespace brisel {
namespace {

Matrix4f sample(float seed, bool affine) {
    Matrix4f m;
    for (int i = 0; i < 12; ++i) m.m[i] = seed + 0.25f * static_cast<float>(i);
    m.affine = affine;
    if (!affine) m.m[14] = -1;
    return m;
}

void MatrixProductAffine(benchmark::State& state) {
    Matrix4f a = sample(1, true), b = sample(2, true);
    for (auto _ : state) {
        a = a * b;
        a.m[0] = 1;
        benchmark::DoNotOptimize(a);
    }
}
BENCHMARK(MatrixProductAffine);

void MatrixProductFull(benchmark::State& state) {
    Matrix4f a = sample(1, false), b = sample(2, false);
    for (auto _ : state) {
        a = a * b;
        a.m[0] = 1;
        benchmark::DoNotOptimize(a);
    }
}
BENCHMARK(MatrixProductFull);

class InlineShader : public Shader {
  public:
    InlineShader() : Shader("bench") {}
    void setupRender(const std::shared_ptr<RenderingState>&, const Matrix4f&) override {
        if (program_ == 0) prepareShader();
        glUseProgram(program_);
    }
    void finishRender() override {}
    std::string vertexSource() override {
        return "#version 300 es\nin vec4 vPosition;\nuniform mat4 mM;\n"
               "void main() { gl_Position = mM * vPosition; }\n";
    }
    std::string fragmentSource() override {
        return "#version 300 es\nprecision highp float;\nuniform vec4 color;\nuniform float alpha;\n"
               "out vec4 fColor;\nvoid main() { fColor = color * alpha; }\n";
    }
};

// Insertions under distinct keys of resources that stay held: every 256th pays for a sweep.
void CacheInsertion(benchmark::State& state) {
    Cache cache;
    auto shader = std::make_shared<InlineShader>();
    std::vector<std::string> keys;
    for (int i = 0; i < 4096; ++i) keys.push_back("0|1|files:shader" + std::to_string(i) + ".vert|a.frag");
    size_t i = 0;
    for (auto _ : state) cache.addShader(keys[i++ % keys.size()], shader);
    state.counters["cached"] = static_cast<double>(cache.counts().shaders);
}
BENCHMARK(CacheInsertion);

void CacheLookup(benchmark::State& state) {
    Cache cache;
    auto shader = std::make_shared<InlineShader>();
    std::vector<std::string> keys;
    for (int i = 0; i < 1000; ++i) {
        keys.push_back("0|1|f:materials.mdb|m:hud.button." + std::to_string(i));
        cache.addShader(keys.back(), shader);
    }
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(cache.getShader(keys[i++ % keys.size()]));
}
BENCHMARK(CacheLookup);

// The material and node uniforms of one draw: a colour and a float, each looked up by name.
void ApplyUniformsPerDraw(benchmark::State& state) {
    std::string whyNot;
    auto context = marqo::HeadlessGlContext::create(16, 16, whyNot);
    if (!context) {
        state.SkipWithError(whyNot.c_str());
        return;
    }
    auto shader = std::make_shared<InlineShader>();
    shader->setupRender(nullptr, Matrix4f());
    const std::vector<Uniform> uniforms = {Uniform("color", Vector4f{1, 0, 0, 1}), Uniform("alpha", 0.5f)};
    for (auto _ : state) shader->applyUniforms(uniforms);
    shader->resetGlHandles();
}
BENCHMARK(ApplyUniformsPerDraw);

}  // namespace
}  // namespace brisel

BENCHMARK_MAIN();
