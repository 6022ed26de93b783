/*
 * Draws a track as a small note picture with markers laid over it, and turns mouse input into
 * marker moves and a seek command. `update` rebuilds the node tree when the track or the size
 * changes, then fills in missing markers and handles, and finally maps times to x positions
 * through `durationMs` and the built width. The handles' callbacks run between frames and work on
 * the marker controllers stored by the latest `update`. Nodes are held weakly and belong to the
 * tree, while the texture and the handles outlive a rebuild.
 */
#include "hud/HudTrackPreview.h"

#include <algorithm>
#include <limits>
#include <string>

#include "app/context/AppContext.h"
#include "app/context/CommandsExecutor.h"
#include "audio/PlaybackPosController.h"
#include "document/model/Document.h"
#include "document/model/Track.h"
#include "engine/core/Matrix4f.h"
#include "engine/image/GenericBitmap.h"
#include "engine/resources/MeshBuilder.h"
#include "engine/scene/Material.h"
#include "engine/scene/Node.h"
#include "hud/Draggables.h"

namespace marqo {

namespace {

// Saturates instead of wrapping, so a time far outside the song still gives an ordered pixel
// coordinate.
int32_t toInt32(int64_t value) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

std::shared_ptr<brisel::Node> quad(const std::shared_ptr<brisel::Node>& parent, int32_t flags,
                                   const std::shared_ptr<brisel::Mesh>& mesh,
                                   const std::shared_ptr<brisel::Material>& material) {
    auto node = brisel::Node::createChild(parent, flags);
    node->setMesh(mesh);
    node->setMaterial(material, false);
    return node;
}

// Stretches a unit quad to cover `tx` to `tx + sx` and `ty` to `ty + sy`, replacing the node's
// whole local matrix.
void setScaled(brisel::Node& node, float sx, float sy, float tx, float ty, float tz) {
    brisel::Matrix4f m;
    m.m[0] = sx;
    m.m[5] = sy;
    m.m[3] = tx;
    m.m[7] = ty;
    m.m[11] = tz;
    node.setLocalMatrix(m);
}

}  // namespace

HudTrackPreview::HudTrackPreview(std::shared_ptr<AppContext> context, const nimbjson::json& item)
    : HudWidget(std::move(context), item) {}

std::vector<uint32_t> HudTrackPreview::readFretColours(Config& config) {
    std::vector<uint32_t> colours;
    for (int i = 0;; ++i) {
        try {
            colours.push_back(config.getColor("hud/fretColor/" + std::to_string(i)) | 0xFF000000u);
        } catch (const Config::NotFoundException&) {
            return colours;
        }
    }
}

std::shared_ptr<GenericBitmap> HudTrackPreview::paintPicture(Track& track, int64_t durationMs,
                                                             const std::vector<uint32_t>& colours,
                                                             int32_t width, int32_t height) {
    auto bitmap = GenericBitmap::create(static_cast<uint64_t>(width), static_cast<uint64_t>(height));
    bitmap->fillRect({0, width}, {0, height}, kBackgroundColour);
    const auto strings = static_cast<int64_t>(track.tuning.size());
    // A song of no length (or a negative tab offset read from a file) has no columns to map to.
    if (durationMs <= 0 || strings == 0 || colours.empty()) return bitmap;
    // Signed, so that the modulo below works for negative frets: with 12 colours, fret 14 takes
    // colour 2 and fret -1 takes colour 11.
    const auto count = static_cast<int64_t>(colours.size());
    for (const auto& measure : track.measures) {
        measure->forEachEvent([&](const std::shared_ptr<Event>& event) {
            // In a song of 200000 ms at width 1024, an event from 50000 to 50100 ms gives 256 for
            // both ends. The 1 added to the right edge below still leaves it one column wide.
            const int64_t x0 = event->getBeginMs() * width / durationMs;
            const int64_t x1 = event->getEndMs() * width / durationMs;
            for (const auto& note : event->notes) {
                if (!note) continue;
                const int64_t s = note->string;
                // A negative fret (none comes from the importer) takes its colour counted backwards.
                const int64_t index = ((note->fret % count) + count) % count;
                // Neighbouring bands share their edge, so rounding leaves no gap: 6 strings in 16
                // rows start at rows 0, 2, 5, 8, 10 and 13.
                bitmap->fillRect({toInt32(x0), toInt32(x1 + 1)},
                                 {toInt32(height * s / strings), toInt32(height * (s + 1) / strings)},
                                 colours[static_cast<size_t>(index)]);
            }
        });
    }
    return bitmap;
}

void HudTrackPreview::update(const HudContext& context) {
    if (!context.track) return;
    const float w = static_cast<float>(right - left);
    const float h = static_cast<float>(bottom - top);
    const bool sameTrack = shownTrack.lock() == context.track;
    if (!sameTrack || builtWidth != w || builtHeight != h) {
        // A mere resize keeps the texture, because the picture has a fixed size and is only
        // stretched over the strip.
        if (!sameTrack) texture.reset();
        shownTrack = context.track;
        auto document = context.track->document.lock();
        durationMs = document ? document->getDurationMs() : 0;
        // The markers and covers go with their parent, so their weak slots expire and
        // `buildMarkers` makes them again under the new node.
        if (auto old = node.lock()) old->removeFromParent();
        node.reset();
    }
    if (node.expired()) build(context.root, w, h);
    auto widgetNode = node.lock();
    widgetNode->setPosition(static_cast<float>(left), static_cast<float>(top), z);
    startMarker = context.startMarker;
    stopMarker = context.stopMarker;
    // Must come before the positioning below, which uses the marker and cover nodes without
    // testing them.
    buildMarkers();
    if (context.draggables) buildDraggables(*context.draggables);
    if (durationMs > 0 && startMarker && stopMarker) {
        const auto width = static_cast<int64_t>(builtWidth);
        const float midY = builtHeight * 0.5f;
        currentMarkerNode.lock()->setPosition(static_cast<float>(context.positionMs * width / durationMs),
                                              midY, 0.1f);
        const int64_t start = startMarker->position();
        // Without an enabled stop marker the range runs to the end of the song: the bar stands at
        // the right edge and its cover has no width.
        const int64_t stop = stopMarker->enabled.load() ? stopMarker->position() : durationMs;
        const auto sx = static_cast<float>(width * start / durationMs);
        startMarkerNode.lock()->setPosition(sx, midY, 0.1f);
        // The first cover spans 0 to the start and the second the stop to the right edge. For a
        // strip 400 wide and a song of 200000 ms, a start at 50000 covers 0 to 100.
        setScaled(*startCoverNode.lock(), sx, builtHeight, 0, 0, 0.1f);
        if (startHandle) startHandle->place(widgetNode, static_cast<int>(sx), static_cast<int>(midY), 0.5f);
        const auto ex = static_cast<float>(width * stop / durationMs);
        stopMarkerNode.lock()->setPosition(ex, midY, 0.1f);
        setScaled(*stopCoverNode.lock(), builtWidth - ex, builtHeight, ex, 0, 0.1f);
        if (stopHandle) stopHandle->place(widgetNode, static_cast<int>(ex), static_cast<int>(midY), 0.5f);
    }
    HudWidget::update(context);
}

void HudTrackPreview::build(const std::shared_ptr<brisel::Node>& root, float w, float h) {
    if (auto old = node.lock()) old->removeFromParent();
    auto widgetNode = brisel::Node::createChild(root, 0);
    node = widgetNode;
    builtWidth = w;
    builtHeight = h;
    brisel::MeshBuilder builder;
    auto background = quad(widgetNode, 0, builder.unitXYWithUv({0, 1}, {1, 0}, 0),
                           appContext->getMaterial("hud.preview.background"));
    background->setScale(w, h, 1);
    backgroundNode = background;
    auto frame = appContext->getMaterial("hud.preview.frame");
    // Two bars 2 high that reach 5 past the strip on either side: for a strip of 400 by 40 they
    // run from x -5 to 405 at y 44 and y -2.
    for (float y : {h + 4, -2.0f})
        setScaled(*quad(widgetNode, 0, builder.unitXY(0), frame), w + 10, 2, -5, y, 0.2f);
    if (!texture) {
        // Hidden first, so that a picture that fails to build leaves the strip without one.
        background->setVisible(false);
        // If this raises, the node and the built size are already set, so the following frames
        // carry on without a picture rather than trying again each time.
        buildTexture();
    } else {
        background->setVisible(true);
        background->setTexture(0, texture);
    }
}

void HudTrackPreview::buildTexture() {
    const std::vector<uint32_t> colours = readFretColours(appContext->config);
    auto track = shownTrack.lock();
    if (!track) return;
    picture = paintPicture(*track, durationMs, colours, textureWidth, textureHeight);
    texture = picture->createTexture();
    if (auto background = backgroundNode.lock()) {
        background->setTexture(0, texture);
        background->setVisible(true);
    }
}

void HudTrackPreview::buildMarkers() {
    auto widgetNode = node.lock();
    if (!widgetNode) return;
    brisel::MeshBuilder builder;
    const auto bar = [&](std::weak_ptr<brisel::Node>& slot, const char* material) {
        if (!slot.expired()) return;
        auto made = quad(widgetNode, 0, builder.unitCXY(0), appContext->getMaterial(material));
        // Centred on its origin, so once `update` puts it at mid-height the bar stands out 2.5
        // above and below the strip.
        made->setScale(3, builtHeight + 5, 1);
        slot = made;
    };
    const auto cover = [&](std::weak_ptr<brisel::Node>& slot) {
        if (!slot.expired()) return;
        // Left at unit size here; `update` sizes it through `setScaled` from the marker positions.
        slot = quad(widgetNode, brisel::Node::kTransparent, builder.unitXY(0),
                    appContext->getMaterial("hud.marker.cover"));
    };
    bar(currentMarkerNode, "hud.marker.current");
    bar(startMarkerNode, "hud.marker");
    cover(startCoverNode);
    bar(stopMarkerNode, "hud.marker");
    cover(stopCoverNode);
}

std::shared_ptr<Draggable> HudTrackPreview::makeHandle(bool stop) {
    // The callbacks hold a plain `this`, so they may run only while the widget lives. They pick
    // the controller and the bar node when called, not when made, because `update` replaces the
    // controllers and a rebuild replaces the nodes.
    auto handle = Draggable::create(
        appContext, node.lock(), 0, static_cast<int>(builtHeight * 0.5f), 10, static_cast<int>(builtHeight),
        false, 0.5f, {},
        [this, stop](const std::shared_ptr<UndoRedo>&, int, int, int toX, int) {
            dragMarker(stop ? stopMarker : startMarker, toX);
        },
        [this](const std::shared_ptr<UndoRedo>&) { checkRepeat(); });
    handle->onHover = [this, stop](bool on) {
        auto marker = (stop ? stopMarkerNode : startMarkerNode).lock();
        if (marker)
            marker->setMaterial(appContext->getMaterial(on ? "hud.marker.highlighted" : "hud.marker"), false);
    };
    return handle;
}

void HudTrackPreview::buildDraggables(Draggables& draggables) {
    // Made once and kept across rebuilds; `update` places the same handle on the new node.
    if (!startHandle) {
        startHandle = makeHandle(false);
        draggables.add(startHandle);
    }
    if (!stopHandle) {
        stopHandle = makeHandle(true);
        draggables.add(stopHandle);
    }
}

void HudTrackPreview::dragMarker(const std::shared_ptr<PlaybackPosController>& marker, int toX) {
    auto widgetNode = node.lock();
    const auto width = static_cast<int64_t>(builtWidth);
    if (!widgetNode || width == 0 || !marker) return;
    // World x to strip x: with the strip at 100 and 400 wide, a drag to 300 gives 200, which in a
    // song of 200000 ms is 100000 ms. Drags past either end are clamped to the song.
    const int64_t px = toX - static_cast<int64_t>(widgetNode->getWorldMatrix().m[3]);
    // An empty song (or a negative length from a file) gives 0.
    const int64_t ms = std::clamp<int64_t>(px * durationMs / width, 0, std::max<int64_t>(durationMs, 0));
    marker->update(ms, 100, false);
    if (!marker->enabled.load()) marker->enabled.store(true);
}

void HudTrackPreview::checkRepeat() {
    if (!startMarker || !stopMarker) return;
    // Equal positions count too, as they leave nothing to repeat. This runs when the drag ends, so
    // a marker may pass the other and come back without switching repeat off.
    if (startMarker->position() >= stopMarker->position() && stopMarker->enabled.load())
        stopMarker->enabled.store(false);
}

void HudTrackPreview::onMouseDown(int x, int) {
    const double width = right - left;
    int64_t ms = 0;
    // A strip of no width or a song of no length has no point to move to but the start.
    if (width > 0 && durationMs > 0)
        ms = static_cast<int64_t>(static_cast<double>(durationMs) * ((x - left) / width));
    appContext->commands->executeTokens({"Move", "to", std::to_string(ms), "ms"});
}

}  // namespace marqo
