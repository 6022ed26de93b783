/*
 * Shows a fret's number as text beside the neck and keeps its brightness in step with a highlight
 * envelope. Whether the fret carries an inlay is settled once in create and selects both the
 * envelope's settings and the text colour. After that, highlight and update change the envelope,
 * and applyLight carries its light over to the node.
 */
#include "views/FretNumber.h"

#include "app/context/AppContext.h"
#include "engine/core/Vector4f.h"
#include "engine/scene/Font.h"
#include "engine/scene/Node.h"
#include "views/FretBoard.h"

namespace marqo {

// The length test guards the index: with "0010", fret 3 reads '1' and has an inlay, while fret 5
// lies past the end and has none.
bool fretHasInlay(const std::string& inlay, int fret) {
    if (fret < 1 || inlay.size() < static_cast<size_t>(fret)) return false;
    const char c = inlay[static_cast<size_t>(fret - 1)];
    return c >= '1' && c <= '8';
}

std::shared_ptr<FretNumber> FretNumber::create(const std::shared_ptr<AppContext>& appContext, int fret,
                                               const std::shared_ptr<brisel::Node>& parent, float x) {
    auto number = std::make_shared<FretNumber>();
    number->appContext = appContext;
    number->fret = fret;
    number->inlay = fretHasInlay(appContext->config.get("marqo3dView/inlay").asString(), fret);
    number->envelope.initFromConfig(appContext->config, number->inlay
                                                            ? "marqo3dView/fretNumberInlayHihglight/"
                                                            : "marqo3dView/fretNumberHihglight/");
    brisel::Font font(appContext->getMaterial("marqo3d.fretboard.frets.font"));
    number->node = brisel::Node::createChild(parent, 0);
    font.createTextXZ(number->node, std::to_wstring(fret), 0, 1, 0,
                      appContext->config.getCachedFloat(ConfigFloatKey::Marqo3dViewFretNumberTextSize));
    number->node->setLocalMatrix(halfTurnAboutX());
    number->node->setPosition(x, 0, 0);
    // Gives the text its colour from the envelope's initial light, before any highlight arrives.
    number->applyLight();
    return number;
}

// The uniform is rewritten only when the envelope returns true; update follows the same rule.
void FretNumber::highlight(int64_t nowMs, int64_t distanceMs) {
    if (envelope.highlight(nowMs, distanceMs)) applyLight();
}

void FretNumber::update(int64_t nowMs) {
    if (envelope.update(nowMs)) applyLight();
}

// Starts from the configured colour each time, so successive light values do not multiply.
void FretNumber::applyLight() {
    const Color c =
        appContext->config.getCachedColor(inlay ? ConfigColorKey::Marqo3dViewFretboardNumberInlayColor
                                                : ConfigColorKey::Marqo3dViewFretboardNumberColor);
    node->setUniform(brisel::Uniform("color", brisel::Vector4f::fromPackedRgb(c, 1).scaled(envelope.light)),
                     true);
}

}  // namespace marqo
