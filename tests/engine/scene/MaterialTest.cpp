/*
 * Checks how a Material is read from the text of an ".mdb" file: which lines belong to a section,
 * how values and defines are turned into uniforms, shader, font atlas and textures, and what is
 * logged for lines that are refused. Most tests write a small text through the fixture's load,
 * which fills a fresh Material, and then inspect its members and the captured log. One test goes
 * through Material::get instead to check the cache. A bad line is logged with its number and
 * loading goes on, while a missing section or file throws.
 */
#include "engine/scene/Material.h"

#include <gtest/gtest.h>

#include "engine/assets/Exceptions.h"
#include "engine/core/Cache.h"
#include "engine/core/Shader.h"
#include "engine/resources/Atlas.h"
#include "engine/resources/Texture.h"
#include "tests/engine/core/EngineTestSupport.h"
#include "tests/engine/resources/ResourceTestSupport.h"

namespace brisel {
namespace {

using testing::CapturedLog;
using testing::TempAssets;

// Provides two shader files and an atlas with the sprites g1 and g2, which the material texts
// refer to by path. The shader files hold mere words: the tests check which files a material names
// and do not draw with them.
class MaterialFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        assets.write("s/a.vert", "vertex");
        assets.write("s/a.frag", "fragment");
        assets.write("atl.png", testing::plainPng(20, 10));
        assets.write("atl.meta", "g1 0 0 10 10\ng2 10 0 10 10\n");
    }

    // Loads `name` from a file of the given text, not through the cache.
    std::shared_ptr<Material> load(const std::string& text, const std::string& name) {
        // Each call overwrites the same m.mdb, which works because the Material is filled
        // directly. Through Material::get, an earlier result for the same file and section would
        // come back instead of the new text.
        assets.write("m.mdb", text);
        auto material = std::make_shared<Material>(0);
        material->load(assets.manager(), "m.mdb", name);
        return material;
    }

    // Keeps just the error lines, so tests that use it do not depend on other messages logged
    // while shaders and atlases load.
    static std::vector<std::string> errorLines(const CapturedLog& log) {
        std::vector<std::string> out;
        for (const auto& line : log.lines)
            if (line.find(" E: ") != std::string::npos) out.push_back(line);
        return out;
    }

    TempAssets assets;
};

TEST_F(MaterialFileTest, CommonLinesApplyToEverySectionAndRepeatedSectionsAddUp) {
    // Lines before the first "@" are common. Only the first word after "@" names the section, so
    // "@one extra words" continues "one", which ends up with common, a and c; "two" gets common
    // and b.
    const std::string text =
        "uniform common float 1\n"
        "@one\n"
        "uniform a float 2\n"
        "@two\n"
        "uniform b float 3\n"
        "@one extra words\n"
        "uniform c int 4\n";
    auto one = load(text, "one");
    ASSERT_EQ(one->uniforms.size(), 3u);
    EXPECT_EQ(one->getUniform("common").values[0], 1);
    EXPECT_EQ(one->getUniform("a").values[0], 2);
    EXPECT_EQ(one->getUniform("c").intValue, 4);
    EXPECT_THROW(one->getUniform("b"), NotFoundException);
    EXPECT_EQ(load(text, "two")->uniforms.size(), 2u);
}

TEST_F(MaterialFileTest, AFileWithoutTheSectionThrowsAfterApplyingItsCommonLines) {
    CapturedLog log;
    // Whether the section exists is known only at the end of the file, so the bad version line is
    // logged before the miss.
    EXPECT_THROW(load("uniform x float 1\nversion 3\n", "absent"), MaterialNotFound);
    // The common lines were read (the version line complained) and the miss is logged.
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0], "Brisel E: Error loading material: \"m.mdb\" line: 2");
    EXPECT_EQ(log.lines[1], "Brisel E: Material absent not found in m.mdb");
}

TEST_F(MaterialFileTest, GetCachesPerKeyAndAMissIsNotCached) {
    assets.write("m.mdb", "@x\nuniform u float 1\n");
    auto first = Material::get(assets.manager(), "m.mdb", "x", 0);
    EXPECT_EQ(Material::get(assets.manager(), "m.mdb", "x", 0), first);
    EXPECT_NE(Material::get(assets.manager(), "m.mdb", "x", 1), first);  // another context
    CapturedLog log;
    EXPECT_THROW(Material::get(assets.manager(), "m.mdb", "y", 0), MaterialNotFound);
    // The section now exists under the same key, so this lookup would still throw if the earlier
    // miss had been remembered.
    assets.write("m.mdb", "@y\n");
    EXPECT_NO_THROW(Material::get(assets.manager(), "m.mdb", "y", 0));
    EXPECT_THROW(Material::get(assets.manager(), "absent.mdb", "y", 0), FileNotFound);
}

TEST_F(MaterialFileTest, UniformTypesAndColourArithmetic) {
    // Colour components are whole numbers divided by 255, so 128 becomes about 0.502, but the
    // alpha of RGBA is taken as written and RGB gets alpha 1. Both end up as vec4. Text that is no
    // number reads as 0, and digits before other characters still count, so "12abc" gives 12.
    auto m = load(
        "@m\n"
        "uniform f float 0.25\n"
        "uniform i int -7\n"
        "uniform v3 vec3 1 2 3\n"
        "uniform v4 vec4 1 2 3 4\n"
        "uniform rgb RGB 255 128 0\n"
        "uniform rgba RGBA 255 0 0 0.5\n"
        "uniform wrap RGB 256 0 0\n"
        "uniform junk float abc\n"
        "uniform lead int 12abc\n",
        "m");
    EXPECT_EQ(m->getUniform("f").type, Uniform::kFloat);
    EXPECT_FLOAT_EQ(m->getUniform("f").values[0], 0.25f);
    EXPECT_EQ(m->getUniform("i").type, Uniform::kInt);
    EXPECT_EQ(m->getUniform("i").intValue, -7);
    EXPECT_EQ(m->getUniform("v3").type, Uniform::kVec3);
    EXPECT_EQ(m->getUniform("v3").values[2], 3);
    EXPECT_EQ(m->getUniform("v3").values[3], 0);
    EXPECT_EQ(m->getUniform("v4").values[3], 4);
    const Uniform& rgb = m->getUniform("rgb");
    EXPECT_EQ(rgb.type, Uniform::kVec4);
    EXPECT_FLOAT_EQ(rgb.values[0], 1.0f);
    EXPECT_FLOAT_EQ(rgb.values[1], 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(rgb.values[2], 0.0f);
    EXPECT_FLOAT_EQ(rgb.values[3], 1.0f);
    EXPECT_FLOAT_EQ(m->getUniform("rgba").values[3], 0.5f);
    EXPECT_FLOAT_EQ(m->getUniform("rgba").values[0], 1.0f);
    EXPECT_EQ(m->getUniform("wrap").values[0], 0.0f);  // only the low 8 bits count
    EXPECT_EQ(m->getUniform("junk").values[0], 0.0f);
    EXPECT_EQ(m->getUniform("lead").intValue, 12);
}

TEST_F(MaterialFileTest, DefinesSubstituteValueWordsOnly) {
    // A define takes effect for the lines after it, and a uniform keeps the value it was read
    // with: "five" stays 5 although n becomes 6 later. A define may itself refer to another one,
    // so copy yields 6. An unknown name stands for an empty word, which reads as 0.
    auto m = load(
        "define n 5\n"
        "define path s/a\n"
        "@m\n"
        "uniform five int %n\n"
        "uniform none int %missing\n"
        "uniform %n float 1\n"  // the name is read as it stands
        "uniform p%n int 3\n"
        "define n 6\n"
        "uniform six float %n\n"
        "define copy %n\n"
        "uniform copied int %copy\n",
        "m");
    EXPECT_EQ(m->getUniform("five").intValue, 5);
    EXPECT_EQ(m->getUniform("none").intValue, 0);
    EXPECT_NO_THROW(m->getUniform("%n"));
    EXPECT_NO_THROW(m->getUniform("p%n"));
    EXPECT_EQ(m->getUniform("six").values[0], 6);
    EXPECT_EQ(m->getUniform("copied").intValue, 6);
}

TEST_F(MaterialFileTest, ShaderAndFontLinesWithDefines) {
    CapturedLog log;
    auto m = load(
        "define v s/a.vert\n"
        "@m\n"
        "shader %v s/a.frag\n"
        "font atlas atl\n",
        "m");
    ASSERT_TRUE(m->shader.get());
    // The shader's name is made of the context, the id of the asset manager and both paths, with
    // %v already replaced by its value.
    EXPECT_EQ(m->shader->name(), "0|" + std::to_string(assets.manager()->id()) + "|files:s/a.vert|s/a.frag");
    ASSERT_TRUE(m->fontAtlas.get());
    EXPECT_EQ(m->fontAtlas->width, 32u);  // 20 pixels, padded
    EXPECT_TRUE(errorLines(log).empty());
    // An undefined name gives the empty path: the asset manager cannot open it.
    EXPECT_THROW(load("@m\nshader %nothing s/a.frag\n", "m"), FileNotFound);
}

TEST_F(MaterialFileTest, TextureSlots) {
    struct Case {
        const char* lines;
        size_t size;
        std::vector<bool> set;
        size_t errors;
    };
    // A slot equal to the current list size appends, and a smaller one replaces that slot. In the
    // second case "single" on slot 0 also drops slot 1, leaving one texture. An unknown sprite
    // still takes its slot but leaves it null, whereas a bad slot number or kind leaves the list
    // as it was; each of these logs one error.
    const Case cases[] = {
        {"texture 0 atlas atl g1\ntexture 1 atlas atl g2\n", 2, {true, true}, 0},
        {"texture 0 atlas atl g1\ntexture 1 atlas atl g2\ntexture 0 single atl\n", 1, {true}, 0},
        {"texture 0 atlas atl nosuchsprite\n", 1, {false}, 1},
        {"texture -1 atlas atl g1\n", 0, {}, 1},
        {"texture 2 atlas atl g1\n", 0, {}, 1},  // past the end: nothing stored outside the list
        {"texture 0 other atl g1\n", 0, {}, 1},
    };
    for (const Case& c : cases) {
        CapturedLog log;
        auto m = load(std::string("@m\n") + c.lines, "m");
        ASSERT_EQ(m->textures.size(), c.size) << c.lines;
        for (size_t i = 0; i < c.size; ++i) EXPECT_EQ(m->textures[i] != nullptr, c.set[i]) << c.lines << i;
        EXPECT_EQ(errorLines(log).size(), c.errors) << c.lines;
    }
    auto m = load("@m\ntexture 0 atlas atl g2\n", "m");
    // g2 starts at pixel 10, so umin is 10 / 32 = 0.3125, while width() is still given in pixels.
    EXPECT_FLOAT_EQ(m->textures[0]->umin, 10.0f / 32.0f);  // of the 20-pixel image padded to 32
    EXPECT_FLOAT_EQ(m->textures[0]->width(), 10.0f);
}

TEST_F(MaterialFileTest, BadLinesAreCountedFromOneOverEveryLine) {
    CapturedLog log;
    auto m = load(
        "# comment\n"
        "\n"
        "@other\n"
        "nonsense here\n"  // another section: not even read
        "@m\n"
        "   # indented comment\n"
        "   \t\n"
        "nonsense\n"          // line 8
        "version 3\n"         // line 9
        "uniform u mat9 1\n"  // line 10
        "font single x\n"     // line 11
        "define onlyname\n"   // line 12
        "@\n"                 // keeps the section
        "uniform kept float 1\n"
        " @m\n",  // not a section line: an unknown keyword
        "m");
    const std::vector<std::string> expected = {
        "Brisel E: Error loading material: \"m.mdb\" line: 8",
        "Brisel E: Error loading material: \"m.mdb\" line: 9",
        "Brisel E: Error loading material: \"m.mdb\" line: 10",
        "Brisel E: Error loading material: \"m.mdb\" line: 11",
        "Brisel E: Error loading material: \"m.mdb\" line: 12",
        "Brisel E: Error loading material: \"m.mdb\" line: 15",
    };
    EXPECT_EQ(log.lines, expected);
    EXPECT_EQ(m->version, 3);  // kept although refused
    EXPECT_NO_THROW(m->getUniform("kept"));
    EXPECT_THROW(m->getUniform("u"), NotFoundException);
}

TEST_F(MaterialFileTest, VersionAndCarriageReturns) {
    // If the carriage return stayed on the line, the section would be named "m\r" and not be
    // found.
    CapturedLog log;
    auto m = load("version 2\r\n@m\r\nuniform u float 1.5\r\n", "m");
    EXPECT_EQ(m->version, 2);
    EXPECT_FLOAT_EQ(m->getUniform("u").values[0], 1.5f);
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(MaterialFileTest, TheFilePathIsQuotedInErrorLines) {
    assets.write("we\"ird\\m.mdb", "@m\nbad\n");
    CapturedLog log;
    auto material = std::make_shared<Material>(0);
    material->load(assets.manager(), "we\"ird\\m.mdb", "m");
    ASSERT_EQ(log.lines.size(), 1u);
    // Quotes and backslashes in the path get a backslash in front, and the C++ literal doubles
    // them once more: the log shows we\"ird\\m.mdb.
    EXPECT_EQ(log.lines[0], "Brisel E: Error loading material: \"we\\\"ird\\\\m.mdb\" line: 2");
}

TEST_F(MaterialFileTest, GetUniformReturnsTheFirstOfRepeatedNames) {
    auto m = load("@m\nuniform u float 1\nuniform u float 2\n", "m");
    // Both entries stay in the list in file order; the lookup stops at the first.
    EXPECT_EQ(m->uniforms.size(), 2u);
    EXPECT_EQ(m->getUniform("u").values[0], 1);
}

}  // namespace
}  // namespace brisel
