/*
 * Turns the zoom and scroll time into tick and label nodes, then bakes them into merged meshes.
 * `build` must come before `update`, which returns at once without a node and a zoom. Each update
 * moves the last frame's pool aside, takes nodes back from it while walking the visible tenths of
 * a second, removes the leftovers and hands the three containers to `merge`. The pool holds weak
 * references, so a node that has died elsewhere is simply made again.
 */
#include "hud/OverviewRuler.h"

#include <cmath>
#include <cstdio>

#include "app/context/AppContext.h"
#include "audio/TimeZoomController.h"
#include "engine/resources/MeshBuilder.h"
#include "engine/scene/Font.h"
#include "engine/scene/Material.h"
#include "engine/scene/MeshMerger.h"
#include "engine/scene/Node.h"
#include "hud/MergedShaders.h"
#include "hud/OverviewMath.h"

namespace marqo {

namespace {

// The node of the weak reference, made again under `parent` once it has expired.
std::shared_ptr<brisel::Node> child(std::weak_ptr<brisel::Node>& slot,
                                    const std::shared_ptr<brisel::Node>& parent) {
    auto node = slot.lock();
    if (!node) {
        node = brisel::Node::createChild(parent, 0);
        slot = node;
    }
    return node;
}

// The first live node of the list, taken out of it.
std::shared_ptr<brisel::Node> takeLive(std::vector<std::weak_ptr<brisel::Node>>& list, size_t& next) {
    // `next` moves past dead entries too, so on return everything from `next` on is unused and the
    // caller can drop exactly that tail.
    while (next < list.size()) {
        if (auto node = list[next++].lock()) return node;
    }
    return {};
}

}  // namespace

OverviewRuler::OverviewRuler(std::shared_ptr<AppContext> ctx) : context(std::move(ctx)) {}

void OverviewRuler::build(const std::shared_ptr<brisel::Node>& parent,
                          std::shared_ptr<TimeZoomController> zoom) {
    timeZoom = std::move(zoom);
    node = brisel::Node::createChild(parent, 0);
}

std::wstring OverviewRuler::labelText(int64_t i) {
    wchar_t text[48];
    // Tick 754 is 75.4 s: 754 / 600 gives 1 minute, 154 / 10 gives 15 seconds, so "01:15".
    std::swprintf(text, 48, L"%02lld:%02lld", static_cast<long long>(i / 600),
                  static_cast<long long>((i % 600) / 10));
    return text;
}

int64_t OverviewRuler::labelStepSeconds(double pps) {
    // At 20 pixels per second, steps 1 and 2 give 20 and 40 pixels, both under 48; step 5 gives
    // 100 and is returned.
    for (int64_t step : {1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 1200}) {
        if (static_cast<double>(step) * pps >= kMinLabelSpacing) return step;
    }
    return 3600;
}

void OverviewRuler::update(int width) {
    if (!node || !timeZoom) return;
    // The material lookups can throw, so they come before the pool is moved; a throw here leaves
    // the last frame's nodes still tracked.
    brisel::Font font(context->getMaterial("ruler.font"));
    if (!ticksMaterial) ticksMaterial = context->getMaterial("ruler.ticks");
    if (!backgroundMaterial) backgroundMaterial = context->getMaterial("ruler.background");
    const auto majorNode = child(majorTicksNode, node);
    const auto minorNode = child(minorTicksNode, node);
    const auto labelNode = child(labelsNode, node);

    Pool previous = std::move(pool);
    pool = Pool{};

    brisel::MeshBuilder builder;
    // One mesh serves every tick of its kind; only the node's position differs. Major ticks are 2
    // pixels wide and 7 high, minor ones 1 by 5.
    if (!majorTickMesh) majorTickMesh = builder.flat2dXY({-1, 1}, {0, 7}, {0, 1}, {0, 1}, 0, 0);
    if (!minorTickMesh) minorTickMesh = builder.flat2dXY({0, 1}, {0, 5}, {0, 1}, {0, 1}, 0, 0);

    auto background = backgroundNode.lock();
    if (!background || width != lastWidth) {
        if (background) background->removeFromParent();
        background = brisel::Node::createChild(node, 0);
        background->setMesh(builder.unitXY(0));
        brisel::Matrix4f m;
        m.m[0] = static_cast<float>(width);
        m.m[5] = kHeight;
        // Shifts the band left by half its width, so it spans -width/2 to width/2 like the view's
        // x.
        m.m[3] = -static_cast<float>(width) * 0.5f;
        m.m[11] = -0.01f;
        background->setLocalMatrix(m);
        background->setMaterial(backgroundMaterial, false);
        backgroundNode = background;
        lastWidth = width;
    }

    const double pps = timeZoom->value;
    // Half the visible span in ms: 1000 pixels at 100 pixels per second show 10000 ms, so 5000.
    // With scroll 0 the ticks run from -51 to 51; the extra one at each end makes up for the
    // truncation.
    const double half = std::trunc(width * 1000.0 / pps) * 0.5;
    const double scroll = static_cast<double>(scrollTimeMs);
    const int64_t first = overview::saturateInt64(std::trunc((scroll - half) / 100)) - 1;
    const int64_t last = overview::saturateInt64(std::trunc((scroll + half) / 100)) + 1;
    const int64_t labelStep = labelStepSeconds(pps) * 10;
    // At 20 pixels per second minor ticks would lie 2 pixels apart and are left out, while
    // seconds, 20 apart, stay. At 2 pixels per second only every 30th second keeps its tick, along
    // with its label.
    const bool minorTicks = pps * 0.1 >= kMinTickSpacing;
    const bool everySecond = pps >= kMinTickSpacing;
    size_t nextMinor = 0, nextMajor = 0;
    if (pps > 0 && first <= last && last - first <= kMaxTicks) {
        for (int64_t i = first; i <= last; ++i) {
            const auto x =
                static_cast<float>(static_cast<double>(i) * 100 * pps / 1000 - pps * scroll / 1000);
            const bool major = i % 10 == 0;
            if (!major && !minorTicks) continue;
            if (major && !everySecond && i % labelStep != 0) continue;
            auto tick = takeLive(major ? previous.major : previous.minor, major ? nextMajor : nextMinor);
            if (!tick) {
                tick = brisel::Node::createChild(major ? majorNode : minorNode, 0);
                tick->setMesh(major ? majorTickMesh : minorTickMesh);
                tick->setMaterial(ticksMaterial, false);
            }
            tick->setPosition(x, 0, 0);
            (major ? pool.major : pool.minor).push_back(tick);
            if (!major || i < 0 || i % labelStep != 0) continue;
            const std::wstring text = labelText(i);
            std::shared_ptr<brisel::Node> label;
            if (const auto it = previous.labels.find(text); it != previous.labels.end()) {
                label = it->second.lock();
                // Taken out of the old map so that the drop loop below doesn't remove a label now
                // in use. Labelled ticks are whole seconds, so no two in a frame share a text.
                previous.labels.erase(it);
            }
            if (!label) {
                label = brisel::Node::createChild(labelNode, 0);
                font.createText(label, text, 0, 1, 0, 13);
            }
            pool.labels[text] = label;
            label->setPosition(x, 10, 0);
        }
    }
    // What the frame did not reuse leaves the scene.
    const auto drop = [](const std::weak_ptr<brisel::Node>& weak) {
        if (auto n = weak.lock()) n->removeFromParent();
    };
    for (size_t i = nextMinor; i < previous.minor.size(); ++i) drop(previous.minor[i]);
    for (size_t i = nextMajor; i < previous.major.size(); ++i) drop(previous.major[i]);
    for (const auto& [text, weak] : previous.labels) drop(weak);
    // Has to come last, since merging bakes in the positions set above.
    merge({majorNode, minorNode, labelNode});
}

void OverviewRuler::merge(const std::vector<std::shared_ptr<brisel::Node>>& containers) {
    // The old merged nodes hang under `node`, not under a container, so they are never merged
    // again themselves; they go first in every case, or stale ticks would stay on screen.
    for (const auto& merged : mergedNodes) merged->removeFromParent();
    mergedNodes.clear();
    if (!mergeDraws) {
        for (const auto& container : containers) container->setVisible(true);
        return;
    }
    brisel::MeshMerger merger(
        [this](const std::shared_ptr<brisel::Shader>& shader) { return mergedShaderFor(*context, shader); },
        drawsOneColour);
    // A drawable node whose shader has no merged form leaves everything drawn node by node.
    bool whole = true;
    for (const auto& container : containers)
        for (const auto& member : container->getChildren())
            if (!merger.addTree(*member, container->getLocalMatrix() * member->getLocalMatrix()))
                whole = false;
    for (const auto& container : containers) container->setVisible(!whole);
    if (!whole) return;
    mergedNodes = merger.build(node);
}

}  // namespace marqo
