#pragma once
// Test support of the 2D and 2.5D views: a small song of several measures with notes on every
// string, and the controllers a view is made with, driven by the harness's clock.

#include <memory>
#include <vector>

#include "audio/DocChangeController.h"
#include "audio/PlaybackPosController.h"
#include "audio/SelectedTrackController.h"
#include "document/model/Document.h"
#include "document/model/Note.h"
#include "tests/document/model/ModelBuilders.h"
#include "tests/views/FrameHarness.h"
#include "views/StripView.h"

namespace marqo::testing {

// `measures` 4/4 measures of 2000 ms in `tracks` six-string tracks; every quarter of the first
// track holds one note, walking the strings from 0 up, frets 1, 2, 3, ...
inline std::shared_ptr<Document> stripViewSong(int measures = 8, int tracks = 2) {
    auto document = makeDocument(std::vector<int64_t>(static_cast<size_t>(measures), 2000), 0, tracks);
    constexpr int32_t kQuarter = 65536;
    int32_t n = 0;
    if (tracks > 0)
        for (const auto& measure : document->tracks[0]->measures)
            for (int32_t q = 0; q < 4; ++q, ++n)
                appendNote(appendEvent(measure, q * kQuarter, kQuarter), n % 6, 1 + n % 12);
    document->prepareForSharing();
    return document;
}

// The document's controllers as its wrapper holds them.
struct StripViewControllers {
    explicit StripViewControllers(const std::shared_ptr<HiResTimer>& clock)
        : current(PlaybackPosController::create(true, clock)),
          start(PlaybackPosController::create(false, clock)),
          stop(PlaybackPosController::create(false, clock)) {}

    template <typename View>
    std::shared_ptr<View> make(const std::shared_ptr<AppContext>& context,
                               const std::shared_ptr<Document>& document) {
        return View::create(context, document, current, start, stop, selectedTrack, docChange);
    }

    std::shared_ptr<PlaybackPosController> current;
    std::shared_ptr<PlaybackPosController> start;
    std::shared_ptr<PlaybackPosController> stop;
    std::shared_ptr<SelectedTrackController> selectedTrack = SelectedTrackController::create();
    std::shared_ptr<DocChangeController> docChange = DocChangeController::create();
};

}  // namespace marqo::testing
