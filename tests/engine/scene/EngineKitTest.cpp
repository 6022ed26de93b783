// The shipped asset kit: every material of "materials.mdb" loads and its shader builds without a
// log line; every uniform a program reads is fed by the engine or set by the material; fragment
// shaders read no value that changes from node to node; the font atlases have the cells the text
// layout expects.

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/core/RenderingState.h"
#include "engine/core/Shader.h"
#include "engine/core/ShaderFromFile.h"
#include "engine/resources/Atlas.h"
#include "engine/scene/Material.h"
#include "foundation/base/TextConversion.h"
#include "tests/engine/core/EngineTestSupport.h"

namespace brisel {
namespace {

using testing::CapturedLog;

const std::string kAssetRoot = std::string(SV_SOURCE_DIR) + "/assets";

std::shared_ptr<AssetManager> kitAssets() {
    static auto manager = std::make_shared<AssetManager>(marqo::wideFromUtf8(kAssetRoot));
    return manager;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Every section named in the shipped material file.
std::vector<std::string> sectionNames() {
    std::vector<std::string> names;
    std::istringstream lines(readFile(kAssetRoot + "/materials.mdb"));
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] != '@') continue;
        std::istringstream words(line.substr(1));
        std::string name;
        if (words >> name) names.push_back(name);
    }
    return names;
}

// The materials the screens ask for by name.
const char* const kNamedMaterials[] = {
    "marqo2d.background.color",
    "marqo25d.background.color",
    "marqo3d.background.color",
    "overview.background.color",
    "libraryview.background.color",
    "inprogressview.background.color",
    "hud.playbackspeed.font",
    "hud.trackname.font",
    "debughud.font",
    "ruler.font",
    "marqo3d.chord.frets.font",
    "marqo3d.chord.chordname.font",
    "marqo3d.fretboard.frets.font",
    "marqo2d.note.frets.font",
    "marqo2d.note.frets.muted.font",
    "marqo2d.note.ph.font",
    "marqo2d.chord.chordname.font",
    "marqo2d.lyric.font",
    "marqo2d.track.tuning.font",
    "marqo2d.track.name.font",
    "marqo2d.measure.sectionname.font",
    "marqo2d.measure.palmmute.font",
    "marqo25d.note.frets.font",
    "overview.note.frets.font",
    "kit.flat",
    "kit.lit",
    // the 3D fretboard, its chords and notes
    "marqo3d.fretboard.fret",
    "marqo3d.fretboard.flare",
    "marqo3d.fretboard.string",
    "marqo3d.fretboard.inlay",
    "marqo3d.barline3d",
    "marqo3d.chord.base",
    "marqo3d.chord.base.single",
    "marqo3d.chord.base.palmmute",
    "marqo3d.chord.base.single.palmmute",
    "marqo3d.chord.palmmute",
    "marqo3d.chord.timestamp",
    "marqo3d.chord.ghostnote",
    "marqo3d.chord.emptyString",
    "marqo3d.chord.note",
    "marqo3d.chord.note.palmmute",
    "marqo3d.chord.note.mute",
    "marqo3d.chord.note.hammeron",
    "marqo3d.chord.note.pulloff",
    "marqo3d.chord.note.harmonic",
    "marqo3d.chord.note.sustain",
    "marqo3d.chord.note.slidein",
    // the HUD's lyrics and track preview, the debug overlay
    "hud.lyrics",
    "hud.lyrics.highlight",
    "hud.preview.background",
    "hud.preview.frame",
    "hud.marker",
    "hud.marker.highlighted",
    "hud.marker.current",
    "hud.marker.cover",
    "debughud.background",
    // the 2D and 2.5D views' strips
    "marqo2d.measure.barline",
    "marqo2d.measure.beat",
    "marqo2d.measure.string",
    "marqo2d.measure.palmmute.background",
    "marqo2d.measure.note.tremolo",
    "marqo2d.note.duration",
    "marqo2d.note.duration.left",
    "marqo2d.note.duration.middle",
    "marqo2d.note.duration.right",
    "marqo2d.note.ph.background",
    "marqo2d.note.bend",
    "marqo2d.note.bend.prebend",
    "marqo2d.note.slide",
    "marqo2d.note.slidein",
    "marqo2d.note.vibrato",
    "marqo25d.measure.barline",
    "marqo25d.measure.beat",
    "marqo25d.measure.string",
    "marqo25d.measure.palmmute.background",
    "marqo25d.measure.note.tremolo",
    "marqo25d.note.duration",
    "marqo25d.note.duration.left",
    "marqo25d.note.duration.middle",
    "marqo25d.note.duration.right",
    "marqo25d.note.ph.background",
    "marqo25d.note.bend",
    "marqo25d.note.bend.prebend",
    "marqo25d.note.slide",
    "marqo25d.note.slidein",
    "marqo25d.note.vibrato",
};

// Uniforms the engine sets itself on every draw.
const std::set<std::string> kEngineFed = {"mPV", "mV", "mM", "mRotations", "vLight"};

// Uniforms a material leaves to its nodes, because every node sets them before drawing: a 3D note
// body takes its string's colour, which a material "color" would replace.
const std::set<std::pair<std::string, std::string>> kSetByEveryNode = {{"marqo3d.chord.note", "color"}};

TEST(EngineKitTest, TheMaterialFileDefinesEveryNamedMaterial) {
    const auto names = sectionNames();
    const std::set<std::string> defined(names.begin(), names.end());
    for (const char* name : kNamedMaterials) EXPECT_TRUE(defined.count(name)) << name;
    for (const std::string& name : names) {
        if (name.find(".background.color") == std::string::npos) continue;
        CapturedLog log;
        auto material = Material::get(kitAssets(), "materials.mdb", name, 0);
        EXPECT_EQ(material->getUniform("color").type, Uniform::kVec4) << name;
    }
}

// The uniforms a fragment shader may read besides samplers: values that stay the same for a whole
// pass. Per-node values (a node's "color", "ambient" or any uniform a node overrides) are read in
// the vertex shader and handed on as flat outputs: the software rasteriser copies the fragment
// stage's whole state for every draw whose fragment uniforms changed, several times the cost of a
// vertex-stage change.
const std::set<std::string> kPerPassUniforms = {"vLight", "mPV", "mV"};

// Splits "uniform [precision] type name;" into its type and name; false for any other line.
bool parseUniformDeclaration(const std::string& line, std::string& type, std::string& name) {
    std::istringstream words(line);
    std::string word;
    if (!(words >> word) || word != "uniform") return false;
    if (!(words >> type)) return false;
    if (type == "lowp" || type == "mediump" || type == "highp") {
        if (!(words >> type)) return false;
    }
    if (!(words >> name)) return false;
    name = name.substr(0, name.find_first_of(";["));
    return true;
}

TEST(EngineKitTest, FragmentShadersReadOnlySamplersAndPerPassValues) {
    int shaders = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kAssetRoot + "/shaders")) {
        if (entry.path().extension() != ".frag") continue;
        ++shaders;
        std::istringstream lines(readFile(entry.path().string()));
        for (std::string line; std::getline(lines, line);) {
            std::string type, name;
            if (!parseUniformDeclaration(line, type, name)) continue;
            const bool sampler = type.find("sampler") != std::string::npos;
            EXPECT_TRUE(sampler || kPerPassUniforms.count(name))
                << entry.path().filename() << " reads " << name << " per fragment";
        }
    }
    EXPECT_GE(shaders, 4);
}

TEST(EngineKitTest, FontAtlasesHaveFullHeightCellsASpaceAndAGutter) {
    for (const char* base : {"fonts/sans", "fonts/sans-bold"}) {
        auto atlas = Atlas::load(kitAssets(), std::string(base) + ".png", std::string(base) + ".meta", 0);
        ASSERT_GT(atlas->width, 0u) << base;
        EXPECT_TRUE(atlas->getTexture("32")) << base;
        EXPECT_TRUE(atlas->getTexture("65")) << base;
        struct Cell {
            int x, y, w, h;
        };
        std::vector<Cell> cells;
        std::istringstream lines(readFile(kAssetRoot + "/" + base + ".meta"));
        for (std::string name; lines >> name;) {
            Cell c{};
            lines >> c.x >> c.y >> c.w >> c.h;
            cells.push_back(c);
        }
        ASSERT_GT(cells.size(), 95u);
        for (const Cell& c : cells) {
            EXPECT_EQ(c.h, cells[0].h) << base;  // one line height for every glyph
            EXPECT_GE(c.x, 1);
            EXPECT_GE(c.y, 1);
            EXPECT_LE(static_cast<uint64_t>(c.x + c.w + 1), atlas->width);
            EXPECT_LE(static_cast<uint64_t>(c.y + c.h + 1), atlas->height);
        }
        // No two cells touch: at least one pixel between them.
        for (size_t i = 0; i < cells.size(); ++i)
            for (size_t j = i + 1; j < cells.size(); ++j) {
                const Cell& a = cells[i];
                const Cell& b = cells[j];
                const bool apart = a.x + a.w < b.x || b.x + b.w < a.x || a.y + a.h < b.y || b.y + b.h < a.y;
                EXPECT_TRUE(apart) << base << " cells " << i << " and " << j;
            }
    }
}

class EngineKitGlTest : public testing::EngineGlTest {};

TEST_F(EngineKitGlTest, EveryMaterialBuildsItsShaderAndSetsEveryUniformItReads) {
    auto state = RenderingState::create();
    for (const std::string& name : sectionNames()) {
        CapturedLog log;
        auto material = Material::get(kitAssets(), "materials.mdb", name, 0);
        const std::shared_ptr<Shader>& shader = material->shader.get();
        ASSERT_TRUE(shader) << name;
        shader->setupRender(state, Matrix4f());
        EXPECT_FALSE(shader->failed()) << name;
        EXPECT_TRUE(log.lines.empty()) << name << ": " << log.lines.front();

        std::set<std::string> set;
        for (const Uniform& u : material->uniforms) set.insert(u.name);
        GLint count = 0;
        glGetProgramiv(shader->program(), GL_ACTIVE_UNIFORMS, &count);
        for (GLint i = 0; i < count; ++i) {
            char uniformName[128] = {};
            GLint size = 0;
            GLenum type = 0;
            glGetActiveUniform(shader->program(), static_cast<GLuint>(i), sizeof(uniformName), nullptr, &size,
                               &type, uniformName);
            EXPECT_TRUE(kEngineFed.count(uniformName) || set.count(uniformName) ||
                        kSetByEveryNode.count({name, uniformName}))
                << name << " leaves " << uniformName << " unset";
        }
    }
}

TEST_F(EngineKitGlTest, TheTexturedShaderBuilds) {
    CapturedLog log;
    auto shader = ShaderFromFile::get(kitAssets(), "shaders/textured.vert", "shaders/textured.frag", 0);
    shader->setupRender(RenderingState::create(), Matrix4f());
    EXPECT_FALSE(shader->failed());
    EXPECT_TRUE(log.lines.empty());
}

}  // namespace
}  // namespace brisel
