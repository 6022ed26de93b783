#pragma once
// A HUD button: a nine-patch background ("hud.button.background", whose first texture's width
// sets the corners: half of it in both directions), an optional icon material centred on it,
// an optional localised caption in a font material, and a command line run on the UI thread
// when it is clicked. Hovering scales it to 1.1, pressing to 0.9; a press that leaves the button
// before the release runs nothing.
//
// Thread safety: constructed where the HUD is built; everything else on the rendering thread.
// The click's command runs later on the UI thread through a task that holds only the command
// line and the context, so the button may be gone by then.

#include <memory>
#include <string>

#include "hud/HudWidget.h"

namespace marqo {

class HudButton : public HudWidget {
  public:
    static constexpr int32_t kNormal = 0;
    static constexpr int32_t kHovered = 1;
    static constexpr int32_t kPressed = 2;

    // Reads "icon", "cmd", "text" (a key of the localised texts) and "material"; a value that
    // is not a string raises nimbjson::InvalidType.
    HudButton(std::shared_ptr<AppContext> appContext, const nimbjson::json& item);

    void update(const HudContext& context) override;
    void onMouseUp(int x, int y) override;
    void onMouseDown(int x, int y) override;
    void onMouseMove(int x, int y) override;

    float scale() const;

    float builtWidth = 0;
    float builtHeight = 0;
    std::string icon;
    std::wstring text;
    std::string material;
    std::string cmd;
    int32_t state = kNormal;
    std::weak_ptr<brisel::Node> scaleNode;
    std::weak_ptr<brisel::Node> backgroundNode;

  private:
    void build(const std::shared_ptr<brisel::Node>& root);
};

}  // namespace marqo
