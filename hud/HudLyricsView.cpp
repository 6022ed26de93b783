/*
 * Shows up to two verse rows in step with playback. Each frame `update` settles visibility, drops
 * the node tree when the lyrics object changes, asks the selected line for the verse at the
 * position and, when the first row no longer matches it, retires the old rows before building new
 * ones. The views hold their nodes weakly, so a first row whose node has gone is rebuilt. Slides
 * and fades are handed to the animator and run on after `update` returns.
 */
#include "hud/HudLyricsView.h"

#include <algorithm>

#include "app/context/AppContext.h"
#include "document/model/Lyrics.h"
#include "engine/core/Animation.h"
#include "engine/core/Uniform.h"
#include "engine/resources/MeshBuilder.h"
#include "engine/resources/Texture.h"
#include "engine/scene/Font.h"
#include "engine/scene/Material.h"
#include "engine/scene/Node.h"

namespace marqo {

namespace {

float rowSize(AppContext& context) {
    return context.config.getCachedFloat(Config::FloatKey::HudLyricsSize);
}

double animationMs(AppContext& context) {
    return context.config.getCachedInt(Config::IntKey::HudLyricsAnimSpeedMs);
}

void setAlpha(brisel::Node& node, float alpha) {
    node.setUniform(brisel::Uniform("alpha", alpha), true);
}

// The dark plate behind a row, from x 0 to `width` and as tall as the row, padded left and right
// by a quarter of its height: the text stays readable over the light 2D background and over the
// lit fretboard alike. A child of the row, so that it slides and fades with it.
void addPlate(AppContext& context, const std::shared_ptr<brisel::Node>& row, float width, float size) {
    // A verse without visible text gets no plate, since the padding alone would leave an empty
    // dark box.
    if (width <= 0) return;
    auto plate = brisel::Node::createChild(row, brisel::Node::kTransparent);
    const auto material = context.getMaterial("hud.lyrics.background");
    plate->setMaterial(material, false);
    const float pad = size / 4;
    float corner = size / 2;
    if (!material->textures.empty() && material->textures.front())
        corner = std::min(corner, static_cast<float>(material->textures.front()->width()) / 2);
    // With size 40, width 200 and a texture 32 wide, the pad is 10 and the corner min(20, 16) =
    // 16, so the columns lie at -10, 6, 194 and 210.
    const float l = -pad, r = width + pad;
    plate->setMesh(brisel::MeshBuilder().flat9p({l, l + corner, r - corner, r},
                                                {0, corner, size - corner, size}, {0, 0.5f, 0.5f, 1},
                                                {0, 0.5f, 0.5f, 1}, 0, 0));
    plate->setPosition(0, 0, -0.05f);
}

}  // namespace

std::shared_ptr<HudLyricBeatView> HudLyricBeatView::Create(const std::shared_ptr<AppContext>& appContext,
                                                           const std::shared_ptr<LyricBeat>& beat,
                                                           const std::shared_ptr<brisel::Node>& parent) {
    auto view = std::make_shared<HudLyricBeatView>();
    view->appContext = appContext;
    view->beat = beat;
    auto node = brisel::Node::createChild(parent, 0);
    view->node = node;
    brisel::Font font(appContext->getMaterial("hud.lyrics"));
    const brisel::TextSize size = font.createText(node, beat->text, 1, 1, 0, rowSize(*appContext));
    view->advance = beat->ending == LyricBeat::kEndingHyphen ? size.width : size.width + size.height / 3;
    view->width = size.width;
    return view;
}

std::shared_ptr<HudLyricVerseView> HudLyricVerseView::Create(
    const std::shared_ptr<AppContext>& appContext, const std::shared_ptr<LyricVerse>& verse,
    const std::shared_ptr<brisel::Node>& parent, float y, const std::shared_ptr<brisel::Animator>& animator,
    bool fadeIn) {
    auto view = std::make_shared<HudLyricVerseView>();
    view->appContext = appContext;
    view->verse = verse;
    auto node = brisel::Node::createChild(parent, 0);
    view->node = node;
    const float size = rowSize(*appContext);
    node->setPosition(0, size + y, 0);
    for (const auto& beat : verse->beats)
        if (beat) view->beats.push_back(HudLyricBeatView::Create(appContext, beat, node));
    float x = 0;
    // Right edge of the last text, without the word gap already added to `x`. Two words 60 and 50
    // wide with gaps of 10 give an `end` of 120 while `x` reaches 130.
    float end = 0;
    for (const auto& beat : view->beats) {
        beat->node.lock()->setPosition(x, 0, 0);
        end = x + beat->width;
        x += beat->advance;
    }
    addPlate(*appContext, node, end, size);
    // Set once the syllables and the plate are attached, so that it reaches them too, and before
    // the first animation step, until which the row would be opaque.
    if (fadeIn) setAlpha(*node, 0);
    // Weak, because the row can be removed during its slide; the step then does nothing.
    std::weak_ptr<brisel::Node> row = node;
    animator->add(brisel::SlideAnimation::create(
        animationMs(*appContext),
        [row, size, y, fadeIn](const std::shared_ptr<brisel::SlideAnimation>&, float p) {
            auto shown = row.lock();
            if (!shown) return;
            shown->setPosition(0, size * (1 - p) + y, 0);
            if (fadeIn) setAlpha(*shown, p);
        },
        [] {}));
    return view;
}

void HudLyricVerseView::remove(const std::shared_ptr<brisel::Animator>& animator) {
    auto row = node.lock();
    if (!row) return;
    if (!animator) {
        row->removeFromParent();
        return;
    }
    // The row may still be partway through its entry slide, so the exit starts from its present
    // height.
    const float y0 = row->getLocalMatrix().m[7];
    const float size = rowSize(*appContext);
    // The animation holds the row until it has slid out, after this view is gone.
    animator->add(brisel::SlideAnimation::create(
        animationMs(*appContext),
        [row, y0, size](const std::shared_ptr<brisel::SlideAnimation>&, float p) {
            row->setPosition(0, y0 - size * p, -0.1f);
            setAlpha(*row, 1 - p);
        },
        [row] { row->removeFromParent(); }));
}

void HudLyricVerseView::highlight(int64_t positionMs) {
    for (const auto& view : beats) {
        auto shown = view->node.lock();
        auto beat = view->beat.lock();
        if (!shown || !beat) continue;
        // A syllable sounding from 1000 to 1500 ms is lit at both values and off at 1501; one that
        // begins at 1500 is lit together with it for that millisecond.
        const bool on = beat->getBeginMs() <= positionMs && positionMs <= beat->getTiedEndMs();
        if (on == view->highlighted) continue;
        shown->setMaterial(appContext->getMaterial(on ? "hud.lyrics.highlight" : "hud.lyrics"), true);
        view->highlighted = on;
    }
}

void HudLyricsView::update(const HudContext& context) {
    // The widget's "visibility" picks the screens it shows on (the 3D view has its own line, away
    // from the fretboard); a hidden widget keeps its rows and changes nothing.
    if (auto shown = node.lock()) {
        HudWidget::update(context);
        if (!shown->isVisible()) return;
    } else if (!isVisible(visibility, context)) {
        return;
    }
    if (context.lyrics != lyrics) {
        lyrics = context.lyrics;
        // The rows hang below this node. Their views stay for now, but the expired node in
        // `currentVerse` makes `replace` true further down.
        if (auto old = node.lock()) old->removeFromParent();
        node.reset();
    }
    if (!lyrics) return;
    auto widgetNode = node.lock();
    if (!widgetNode) {
        widgetNode = brisel::Node::createChild(context.root, 0);
        node = widgetNode;
    }
    widgetNode->setPosition(static_cast<float>(left), static_cast<float>(top), z);
    // The stored index is unsigned 64-bit: a negative line read from a file is a huge index.
    const uint64_t index = lyrics->selectedLine.load();
    if (index >= lyrics->lines.size() || !lyrics->lines[index]) return;
    const auto& line = lyrics->lines[index];
    std::shared_ptr<LyricVerse> verse = line->getVerseAtMs(context.positionMs);
    const int64_t ahead = appContext->config.getCachedInt(Config::IntKey::HudLyricsAheadTimeMs);
    // Also true each frame while no first row exists, so a verse that was too early is tested
    // again.
    const bool replace = !currentVerse || currentVerse->verse.lock() != verse || currentVerse->node.expired();
    if (replace) {
        bool fadeIn = true;
        if (currentVerse) {
            currentVerse->remove(context.animator);
            currentVerse.reset();
        }
        if (nextVerse) {
            // A verse promoted from the second row is already visible, so it only slides. Its old
            // row goes at once and the new one starts one row down, where the old one rested, so
            // the swap does not show. After a jump to a different verse the row fades in.
            fadeIn = nextVerse->verse.lock() != verse;
            nextVerse->remove({});
            nextVerse.reset();
        }
        // With 2000 ms ahead, a verse beginning at 10000 is dropped at 7999 and built at 8000.
        if (verse && verse->getBeginMs() - context.positionMs > ahead) verse.reset();  // too early
        if (verse)
            currentVerse =
                HudLyricVerseView::Create(appContext, verse, widgetNode, 0, context.animator, fadeIn);
    }
    if (verse && !nextVerse) {
        auto following = line->getNextVerse(verse);
        // Held back only if it is far from both the position and the end of this verse. With 2000
        // ms ahead and a verse ending at 5000, one beginning at 6500 shows at once, while one
        // beginning at 9000 waits until 7000.
        if (following && following->getBeginMs() - context.positionMs > ahead &&
            following->getBeginMs() - verse->getEndMs() > ahead)
            following.reset();
        if (following)
            nextVerse = HudLyricVerseView::Create(appContext, following, widgetNode, rowSize(*appContext),
                                                  context.animator, true);
    }
    if (currentVerse) currentVerse->highlight(context.positionMs);
}

}  // namespace marqo
