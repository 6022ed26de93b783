#pragma once
// The assets of the HUD tests: plain colours a pixel probe can tell apart, the shipped shaders
// and fonts, a test atlas "hud/test" with a 16 px wide background sprite "bg" (orange) and an
// "icon" sprite (green), each surrounded by its own colour, and the widget list of the test.

#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/PngTestSupport.h"
#include "tests/views/FrameHarness.h"

namespace marqo::testing {

// A material of the textured shader (sprites and text): its first lines, then every uniform it reads.
inline std::string texturedMaterial(const std::string& name, const std::string& lines) {
    return "@" + name + "\n" + lines +
           "uniform color RGB 255 255 255\nuniform tex0 int 0\nuniform texUmin0 float 0\n"
           "uniform texUrange0 float 1\nuniform texVmin0 float 0\nuniform texVrange0 float 1\n\n";
}

inline std::string hudTestMaterials() {
    std::string text = R"(version 2
@test.background.color
shader shaders/flat.vert shaders/flat.frag
uniform color RGB 0 0 0

@overview.draggable
shader shaders/draggable.vert shaders/draggable.frag
uniform draggableState int 0
uniform color RGB 255 0 0
uniform hoverColor RGB 0 255 0
uniform dragColor RGB 0 0 255

)";
    const std::string sprite = "shader shaders/textured.vert shaders/textured.frag\n";
    const std::string font = "shader shaders/textured.vert shaders/textured.frag\nfont atlas fonts/sans\n";
    text += texturedMaterial("hud.button.background", sprite + "texture 0 atlas hud/test bg\n");
    text += texturedMaterial("test.icon", sprite + "texture 0 atlas hud/test icon\n");
    for (const char* name : {"test.font", "hud.playbackspeed.font", "hud.trackname.font"})
        text += texturedMaterial(name, font);
    return text;
}

inline const Rgba kTestBackground{200, 100, 0, 255};
inline const Rgba kTestIcon{0, 200, 100, 255};

// A 36 x 16 atlas: columns 0-17 orange, 18-35 green; the sprites sit one pixel inside each half.
inline std::string hudTestAtlasPng() {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 36; ++x) {
            const Rgba& c = x < 18 ? kTestBackground : kTestIcon;
            rgba.insert(rgba.end(), {static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.g),
                                     static_cast<uint8_t>(c.b), static_cast<uint8_t>(c.a)});
        }
    return encodePngAs<std::string>(36, 16, rgba);
}

// The asset files of a HUD test whose "marqoHud/widgets" is `widgetsJson`.
inline std::map<std::string, std::string> hudTestAssets(const std::string& widgetsJson) {
    return {{"materials.mdb", hudTestMaterials()},
            {"hud/test.png", hudTestAtlasPng()},
            {"hud/test.meta", "bg 1 0 16 16\nicon 19 0 16 16\n"},
            {"config/hud.json", R"({"marqoHud": {"widgets": )" + widgetsJson + "}}"}};
}

// The shipped materials and a flat test screen ("test.background.color") of that colour, for
// widget tests that draw with the shipped look.
inline std::map<std::string, std::string> shippedMaterialsOnScreen(const std::string& rgb) {
    std::ifstream in(FrameHarness::shippedAssets() / "materials.mdb");
    std::stringstream text;
    text << in.rdbuf() << "\n@test.background.color\nshader %flatV %flatF\nuniform color RGB " << rgb << "\n";
    return {{"materials.mdb", text.str()}};
}

}  // namespace marqo::testing
