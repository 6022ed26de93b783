#pragma once
// Test assets for the 3D fretboard's frame tests: flat, unlit materials in plain colours for
// everything the board and the chords draw (so a pixel shows exactly its node's colour), the
// shipped sprite atlas and meshes, and a black background for the screen named `viewName`.

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "tests/views/FrameHarness.h"

namespace marqo::testing {

inline std::string shippedFile(const std::string& path) {
    std::ifstream in(FrameHarness::shippedAssets() / path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Frets, strings and bar lines white, inlay dots blue, chord bases green, marks grey, the debug
// camera box orange, note bodies their string's colour, texts white.
inline std::string flat3dMaterials(const std::string& viewName) {
    std::string out = R"(version 2
define flatV shaders/flat.vert
define flatF shaders/flat.frag
define texV shaders/textured.vert
define texF shaders/textured.frag

@)" + viewName + R"(.background.color
shader %flatV %flatF
uniform color RGB 0 0 0

@marqo3d.fretboard.flare
shader shaders/faded.vert shaders/faded.frag
texture 0 atlas fretboard/sprites flare
uniform color RGB 255 255 255
uniform alpha float 1
uniform tex0 int 0
uniform texUmin0 float 0
uniform texUrange0 float 1
uniform texVmin0 float 0
uniform texVrange0 float 1
)";
    const auto flat = [&](const std::string& name, const std::string& rgb) {
        out += "\n@" + name + "\nshader %flatV %flatF\nuniform color RGB " + rgb + "\n";
    };
    flat("marqo3d.fretboard.fret", "255 255 255");
    flat("marqo3d.fretboard.string", "255 255 255");
    flat("marqo3d.fretboard.inlay", "0 90 255");
    flat("marqo3d.fretboard.debug.cam", "255 128 0");
    flat("marqo3d.barline3d", "255 255 255");
    for (const char* base : {"marqo3d.chord.base", "marqo3d.chord.base.single", "marqo3d.chord.base.palmmute",
                             "marqo3d.chord.base.single.palmmute"})
        flat(base, "0 255 90");
    for (const char* mark :
         {"marqo3d.chord.palmmute", "marqo3d.chord.timestamp", "marqo3d.chord.ghostnote",
          "marqo3d.chord.emptyString", "marqo3d.chord.note.palmmute", "marqo3d.chord.note.mute",
          "marqo3d.chord.note.hammeron", "marqo3d.chord.note.pulloff", "marqo3d.chord.note.harmonic",
          "marqo3d.chord.note.sustain", "marqo3d.chord.note.slidein"})
        flat(mark, "128 128 128");
    out += "\n@marqo3d.chord.note\nshader %flatV %flatF\n";
    for (const char* font :
         {"marqo3d.fretboard.frets.font", "marqo3d.chord.frets.font", "marqo3d.chord.chordname.font"})
        out += std::string("\n@") + font +
               "\nshader %texV %texF\nfont atlas fonts/sans\nuniform color RGB 255 255 255\nuniform tex0 "
               "int 0\n"
               "uniform texUmin0 float 0\nuniform texUrange0 float 1\nuniform texVmin0 float 0\n"
               "uniform texVrange0 float 1\n";
    return out;
}

// The materials above with the shipped sprite atlas and meshes, as FrameHarness::Options's
// `testAssets`.
inline std::map<std::string, std::string> flat3dAssets(const std::string& viewName) {
    std::map<std::string, std::string> assets{
        {"materials.mdb", flat3dMaterials(viewName)},
        {"fretboard/sprites.png", shippedFile("fretboard/sprites.png")},
        {"fretboard/sprites.meta", shippedFile("fretboard/sprites.meta")},
    };
    for (const char* mesh : {"note", "string", "x", "x-palm", "hammeron", "harmonic", "ghost_note"})
        assets["mesh/" + std::string(mesh) + ".obj"] = shippedFile("mesh/" + std::string(mesh) + ".obj");
    return assets;
}

}  // namespace marqo::testing
