#pragma once
// The view benchmarks' playing loop: the harness clock moves 16.7 ms per frame (17, 17, 16, ...)
// until the position reaches the end, and every frame is the rendering loop's (queue, render,
// glFinish) taken apart into update, collect and sort, and draw and finish. Collect and sort is
// timed on a second batcher collecting the same scene with the scene pass's matrices just before
// the draw, and taken off the draw's time. Then the summaries, printed in one layout for every
// view.

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/PlaybackPosController.h"
#include "engine/core/Cache.h"
#include "engine/scene/RenderingBatcher.h"
#include "tests/views/CorpusSong.h"
#include "tests/views/FrameHarness.h"
#include "views/MarqoView.h"

namespace marqo::bench {

struct PlayedFrames {
    // The scene pass's sort mode, projection x view and view matrix, read after `update`.
    struct ScenePass {
        int32_t sortMode;
        std::function<brisel::Matrix4f()> projection;
        std::function<brisel::Matrix4f()> view;
    };

    // Plays from the position's current value to endMs; `afterFrame` gets the frame number.
    void play(testing::FrameHarness& harness, MarqoView& view, PlaybackPosController& position, int64_t endMs,
              const ScenePass& pass, const std::function<void(int64_t)>& afterFrame) {
        int64_t frame = 0;
        int64_t clockMs = 0;
        while (position.position() < endMs) {
            ++frame;
            const auto target = static_cast<int64_t>(std::llround(static_cast<double>(frame) * 16.7));
            harness.clock->advance(target - clockMs);
            clockMs = target;
            const auto start = Clock::now();
            harness.context->scheduler.pump(1);
            brisel::Cache::instance()->releaseQueuedGlResources();
            view.stats->beginFrame();
            view.animator->update(16.7);
            const auto updateStart = Clock::now();
            view.update();
            const double update = msSince(updateStart);
            const auto collectStart = Clock::now();
            probeState->sortMode = pass.sortMode;
            probeState->projection = pass.projection();
            probeState->view = pass.view();
            probe->clear();
            view.sceneRoot->collect(*probe);
            probe->prepare(probeState);
            const double collect = msSince(collectStart);
            const auto drawStart = Clock::now();
            view.draw();
            glFinish();
            const double draw = msSince(drawStart);
            view.stats->endFrame();
            frames.push_back(msSince(start) - collect);
            updates.push_back(update);
            collects.push_back(collect);
            draws.push_back(draw - collect);
            nodes.push_back(static_cast<double>(probe->opaque.size() + probe->transparent.size()));
            afterFrame(frame);
        }
    }

    // The four summaries and the nodes, after a heading line; the counters for the benchmark.
    void print(benchmark::State& state, const std::string& heading, double firstFrame) const {
        const Summary f = summarise(frames), u = summarise(updates), c = summarise(collects),
                      d = summarise(draws), n = summarise(nodes);
        std::printf(
            "%s\n"
            "  frame (ms)          median %6.2f  p95 %6.2f  worst %7.2f   first frame %7.2f\n"
            "  update              median %6.2f  p95 %6.2f  worst %7.2f\n"
            "  collect and sort    median %6.2f  p95 %6.2f  worst %7.2f\n"
            "  draw and finish     median %6.2f  p95 %6.2f  worst %7.2f\n"
            "  nodes drawn         median %6.0f  p95 %6.0f  most  %7.0f\n",
            heading.c_str(), f.median, f.p95, f.worst, firstFrame, u.median, u.p95, u.worst, c.median, c.p95,
            c.worst, d.median, d.p95, d.worst, n.median, n.p95, n.worst);
        state.counters["frame_median_ms"] = f.median;
        state.counters["frame_p95_ms"] = f.p95;
        state.counters["frame_worst_ms"] = f.worst;
        state.counters["nodes_median"] = n.median;
    }

    std::vector<double> frames, updates, collects, draws, nodes;
    std::shared_ptr<brisel::RenderingBatcher> probe = brisel::RenderingBatcher::create();
    std::shared_ptr<brisel::RenderingState> probeState = brisel::RenderingState::create();
};

}  // namespace marqo::bench
