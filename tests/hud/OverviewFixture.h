#pragma once
// Test support of the overview: an application context over the shipped assets (or the shipped
// assets with a test's own files) and a temporary user configuration, the test thread owning
// queues 0 and 1; a song with a synthetic backing track; the document's controllers as its
// wrapper holds them; and an overview built from them as the document life cycle builds it
// (constructor, then connectListeners). Nothing here needs a GL context: frames are stepped with
// `update` alone.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/context/AppContext.h"
#include "audio/DocChangeController.h"
#include "audio/PlaybackPosController.h"
#include "document/edit/UndoRedo.h"
#include "document/model/Document.h"
#include "document/model/PcmTrack.h"
#include "foundation/base/TextConversion.h"
#include "hud/Overview.h"
#include "tests/document/model/ModelBuilders.h"
#include "tests/hud/RecordingCommand.h"
#include "tests/support/TempDir.h"
#include "tests/views/FrameHarness.h"

namespace marqo::testing {

// A context over the shipped assets; `userConfig` is the user file's JSON text. `replaced` files
// (path relative to the asset folder -> text) make it a temporary copy of the asset folder.
class OverviewContext {
  public:
    explicit OverviewContext(const std::string& userConfig = "{}",
                             const std::map<std::string, std::string>& replaced = {}) {
        namespace fs = std::filesystem;
        fs::create_directories(root / "user");
        fs::path assets = FrameHarness::shippedAssets();
        if (!replaced.empty()) {
            fs::copy(assets, root / "assets", fs::copy_options::recursive);
            assets = root / "assets";
            for (const auto& [path, text] : replaced) std::ofstream(assets / path, std::ios::binary) << text;
        }
        std::ofstream(root / "user" / "config.json") << userConfig;
        context = std::make_shared<AppContext>(
            std::make_shared<brisel::AssetManager>(wideFromUtf8(assets.string())),
            root / "user" / "config.json");
        // The test thread plays both the UI and the rendering thread.
        context->scheduler.pump(0);
        context->scheduler.pump(1);
    }
    ~OverviewContext() {
        pumpRendering();
        context.reset();
    }
    OverviewContext(const OverviewContext&) = delete;
    OverviewContext& operator=(const OverviewContext&) = delete;

    void pumpRendering() {
        for (int i = 0; i < 8; ++i) context->scheduler.pump(1);
    }

    TempDir root{"sv_overview"};
    std::shared_ptr<AppContext> context;
};

// A backing track of `seconds` at `rate` Hz: channel c holds a square wave of amplitude
// amplitude(c) whose half period is `halfPeriodMs` (first half positive).
inline std::shared_ptr<PcmTrack> squareTrack(int channels, uint32_t rate, int64_t seconds,
                                             int64_t halfPeriodMs, const std::vector<int16_t>& amplitudes) {
    auto track = PcmTrack::create();
    const int64_t frames = seconds * rate;
    const int64_t half = std::max<int64_t>(1, halfPeriodMs * rate / 1000);
    std::vector<int16_t> samples(static_cast<size_t>(frames * channels));
    for (int64_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c) {
            const int16_t a = amplitudes[static_cast<size_t>(c) % amplitudes.size()];
            samples[static_cast<size_t>(f * channels + c)] =
                (f / half) % 2 == 0 ? a : static_cast<int16_t>(-a);
        }
    track->setSamples(static_cast<uint64_t>(channels), rate, std::move(samples));
    return track;
}

// The controllers of a document as its wrapper holds them, on the given clock.
struct OverviewControllers {
    explicit OverviewControllers(const std::shared_ptr<HiResTimer>& clock)
        : current(PlaybackPosController::create(true, clock)),
          start(PlaybackPosController::create(true, clock)),
          stop(PlaybackPosController::create(false, clock)) {}

    // The overview as the document life cycle makes it: constructor, then connectListeners.
    std::shared_ptr<Overview> make(const std::shared_ptr<AppContext>& context,
                                   const std::shared_ptr<Document>& document) {
        auto view = std::make_shared<Overview>(context, document, undoRedo, current, start, stop, docChange);
        view->connectListeners();
        return view;
    }

    std::shared_ptr<UndoRedo> undoRedo = UndoRedo::create();
    std::shared_ptr<PlaybackPosController> current;
    std::shared_ptr<PlaybackPosController> start;
    std::shared_ptr<PlaybackPosController> stop;
    std::shared_ptr<DocChangeController> docChange = DocChangeController::create();
};

}  // namespace marqo::testing
