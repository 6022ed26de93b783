#pragma once
// The material file of the HUD tests: plain colours a pixel probe can tell apart, the shipped
// shaders, and a 16 px wide background sprite of the test atlas "hud/test".

namespace marqo::testing {

inline const char* const kHudTestMaterials = R"(version 2
define flatV shaders/flat.vert
define flatF shaders/flat.frag
define texV shaders/textured.vert
define texF shaders/textured.frag
define textF shaders/text.frag

@test.background.color
shader %flatV %flatF
uniform color RGB 0 0 0

@overview.draggable
shader shaders/draggable.vert shaders/draggable.frag
uniform draggableState int 0
uniform color RGB 255 0 0
uniform hoverColor RGB 0 255 0
uniform dragColor RGB 0 0 255
)";

}  // namespace marqo::testing
