/*
 * Checks how values are read from the merged tree: key paths, "@" references, typed getters with
 * fallbacks, colours and default texts. A read walks its path step by step, and a text such as
 * "@accent" sends it on to that path inside the top-level "@" group. Reads that lead nowhere, run
 * in circles or follow too many references come back as null, which the typed getters turn into
 * the caller's fallback. getColor() and getDefaultText() take no fallback and throw instead.
 */
#include "ConfigFixture.h"

namespace marqo::testing {
namespace {

using nimbjson::json;
using nimbjson::Type;

TEST_F(ConfigFixture, ReferencesResolveAfterEveryStep) {
    // Reading "b/x" shows why resolving once is not enough: "b" leads to "@deep/er", which holds
    // "@pal", which is the object {"x": 1}, and only then can the step "x" be taken.
    asset("config/a.json", R"js({
        "@": {"accent": "RGB(10,20,30)", "pal": {"x": 1}, "deep": {"er": "@pal"}},
        "view": {"color": "@accent"},
        "a": "@pal",
        "b": "@deep/er",
        "at": "@",
        "missing": "@nothing"
    })js");
    auto config = makeConfig();
    // Red sits in the lowest byte: 10 + 20 * 256 + 30 * 65536 = 1971210.
    EXPECT_EQ(config->getColor("view/color"), 10u | 20u << 8 | 30u << 16);
    EXPECT_EQ(config->getInt("a/x", 0), 1);
    EXPECT_EQ(config->getInt("b/x", 0), 1);
    // A lone "@" names nothing and stays plain text, whereas "@nothing" is a reference without a
    // target and gives the fallback, not its own text.
    EXPECT_EQ(config->getString("at", ""), "@");
    EXPECT_EQ(config->getString("missing", "fallback"), "fallback");
}

TEST_F(ConfigFixture, UserReferencesReachSharedValuesOfTheDefaults) {
    asset("config/a.json", R"js({"@": {"accent": "RGB(1,2,3)"}, "view": {"color": "RGB(0,0,0)"}})js");
    user(R"({"view": {"color": "@accent"}})");
    EXPECT_EQ(makeConfig()->getColor("view/color"), 1u | 2u << 8 | 3u << 16);
}

TEST_F(ConfigFixture, ReferenceCyclesAndOverlongChainsReadAsMissing) {
    std::string chain = R"("c0": "@c1")";
    // Links c0 to c1 and so on up to the 5 at index limit + 2. Counting the "@c0" in "long",
    // reaching that 5 takes limit + 3 references; with a limit of 8 that would be 11.
    for (int i = 1; i < limits::kConfigMaxReferenceDepth + 2; ++i) {
        chain += ", \"c" + std::to_string(i) + "\": \"@c" + std::to_string(i + 1) + "\"";
    }
    chain += ", \"c" + std::to_string(limits::kConfigMaxReferenceDepth + 2) + "\": 5";
    asset("config/a.json",
          R"({"@": {"self": "@self", "ping": "@pong", "pong": "@ping", "two": "@one", "one": 1, )" + chain +
              R"(}, "s": "@self", "p": "@ping", "t": "@two", "long": "@c0"})");
    auto config = makeConfig();
    EXPECT_EQ(config->get("s").type(), Type::Null);
    EXPECT_EQ(config->get("p").type(), Type::Null);
    EXPECT_EQ(config->getInt("p", -1), -1);
    // "t" goes through "@two" and "@one" to 1, so a chain that ends within the limit is not
    // mistaken for a cycle.
    EXPECT_EQ(config->getInt("t", -1), 1);
    EXPECT_EQ(config->get("long").type(), Type::Null);
}

// A reference's path may itself step through references, each of which may do the same, a
// few levels down: a file of a few hundred bytes could make one read follow levels^steps
// references. One read follows at most limits::kConfigMaxReferencesPerRead of them.
std::string referenceTower(int levels, int steps) {
    std::string walk;
    for (int s = 0; s < steps; ++s) walk += "n/";
    std::string shared = R"("a0": {"n": "@a0", "v": 1, "m1": "@a1"})";
    for (int i = 1; i < levels; ++i) {
        // The "n" of a level goes down one level, takes all its "n" steps there and climbs back
        // through "m", so it ends at the object it started from. With two levels and one step, a1
        // has "n": "@a0/n/m1", and m1 leads back to a1.
        shared += ", \"a" + std::to_string(i) + "\": {\"n\": \"@a" + std::to_string(i - 1) + "/" + walk +
                  "m" + std::to_string(i) + "\", \"v\": 1, \"m" + std::to_string(i + 1) + "\": \"@a" +
                  std::to_string(i + 1) + "\"}";
    }
    // "x" takes its "n" steps at the top level and then reads "v", so with no limit it would give
    // 1. The null expected for it can therefore come only from the limit.
    return R"({"@": {)" + shared + R"(}, "x": "@a)" + std::to_string(levels - 1) + "/" + walk +
           R"(v", "y": "@a0/n/v"})";
}

TEST_F(ConfigFixture, AReadThatFollowsTooManyReferencesReadsAsMissing) {
    struct Case {
        int levels;
        int steps;
    } cases[] = {{4, 6}, {6, 40}};
    for (const Case& c : cases) {
        asset("config/a.json", referenceTower(c.levels, c.steps));
        auto config = makeConfig();
        EXPECT_EQ(config->get("x").type(), Type::Null) << c.levels << " levels of " << c.steps << " steps";
        // A short walk through the same values still reads.
        EXPECT_EQ(config->getInt("y", 0), 1);
    }
}

TEST_F(ConfigFixture, StoredDocumentDataIsNeverTakenForAReference) {
    const std::string uuid = "0f8fad5b-d9cb-469f-a165-70867728950e";
    // "Home" exists among the shared values on purpose: if the stored "@Home" were followed, the
    // checks would see "resolved".
    asset("config/a.json", R"({"@": {"Home": "resolved"}, "maxDocLibrarySize": 5})");
    user(R"({"documents": {")" + uuid + R"(": {"title": "@Home"}}, "recentDocs": ["@Home"]})");
    auto config = makeConfig();
    EXPECT_EQ(config->getDocumentValue(uuid, "title").asString(), "@Home");
    // The exemption belongs to the place in the tree and not to the getter, so a general key path
    // into "documents" gives the raw text as well.
    EXPECT_EQ(config->getString("documents/" + uuid + "/title", ""), "@Home");
    EXPECT_EQ(config->getRecentDocuments(), std::list<std::string>{"@Home"});
}

TEST_F(ConfigFixture, KeyPathsTakeBothSeparatorsAndRunsOfThem) {
    asset("config/a.json", R"({"a": {"b": {"c": 7}}})");
    auto config = makeConfig();
    for (const char* path : {"a/b/c", "a\\b\\c", "a//b\\/c", "/a/b/c/"})
        EXPECT_EQ(config->getInt(path, 0), 7) << path;
    // An empty path has no steps and gives the root object.
    EXPECT_EQ(config->get("").type(), Type::Object);
    // A step into a value that is not an object reads as missing.
    EXPECT_EQ(config->get("a/b/c/d").type(), Type::Null);
}

TEST_F(ConfigFixture, TypedGettersGiveTheFallbackForOtherKinds) {
    asset("config/a.json", R"({"i": 200.7, "f": 3, "b": true, "s": "text", "o": {}, "n": "true"})");
    auto config = makeConfig();
    // A fraction is cut off, not rounded up: 200.7 reads as 200.
    EXPECT_EQ(config->getInt("i", 0), 200);
    EXPECT_FLOAT_EQ(config->getFloat("f", 0), 3.0f);
    EXPECT_TRUE(config->getBool("b", false));
    // The text "true" is not converted to a boolean.
    EXPECT_FALSE(config->getBool("n", false));
    EXPECT_EQ(config->getInt("s", -1), -1);
    EXPECT_EQ(config->getInt("o", -1), -1);
    EXPECT_EQ(config->getString("o", "fb"), "fb");
    EXPECT_EQ(config->getWString("s", L""), L"text");
    EXPECT_EQ(config->getWString("i", L"fb"), L"fb");
}

TEST_F(ConfigFixture, GetStringStopsAtNulAndGetTextKeepsEveryByte) {
    asset("config/a.json", R"({"a": 1})");
    auto config = makeConfig();
    // The length 5 is given because a std::string made from the bare literal would end at the NUL
    // and hold just "ab".
    config->setText("t", std::string("ab\0cd", 5));
    EXPECT_EQ(config->getText("t", ""), std::string("ab\0cd", 5));
    EXPECT_EQ(config->getString("t", ""), "ab");
    config->setString("s", std::string("ab\0cd", 5));
    // getText() keeps every byte, so reading "ab" here proves that setString() had already cut the
    // text when storing it.
    EXPECT_EQ(config->getText("s", ""), "ab");
}

TEST_F(ConfigFixture, GetColorThrowsForMissingAndNonStringValues) {
    asset("config/a.json", R"({"n": 5, "s": "blue"})");
    auto config = makeConfig();
    EXPECT_THROW(config->getColor("n"), Config::InvalidTypeException);
    EXPECT_THROW(config->getColor("absent"), Config::NotFoundException);
    // A text that is no colour does not throw; it reads as 0, so callers cannot tell it from
    // "RGB(0,0,0)".
    EXPECT_EQ(config->getColor("s"), 0u);
    // Both exceptions carry the same message, so handlers must tell them apart by type.
    EXPECT_STREQ(Config::NotFoundException().what(), "Unknown exception");
    EXPECT_STREQ(Config::InvalidTypeException().what(), "Unknown exception");
}

TEST(ConfigParseColor, ReadsRgbTexts) {
    // Components keep their low 8 bits: 300 - 256 = 44, and -1 becomes 255. Reading stops at the
    // first component that is no number, so in "RGB(1,x,3)" the 3 is never reached and green and
    // blue stay 0. A number too large for the parser makes the whole colour 0, including the valid
    // fives after it. The prefix must be in capitals.
    struct Case {
        json value;
        unsigned red, green, blue;
    } cases[] = {
        {json("RGB(255,128,0)"), 255, 128, 0},
        {json("RGB( 1 ; 2 ; 3 )"), 1, 2, 3},
        {json("RGB(300,0,0)"), 44, 0, 0},
        {json("RGB(-1,0,0)"), 255, 0, 0},
        {json("RGB(1,2)"), 1, 2, 0},
        {json("RGB(1,x,3)"), 1, 0, 0},
        {json("RGB(99999999999,5,5)"), 0, 0, 0},
        {json("rgb(1,2,3)"), 0, 0, 0},
        {json("RGB("), 0, 0, 0},
        {json(7), 0, 0, 0},
        {json(), 0, 0, 0},
    };
    for (const Case& c : cases) {
        Color color = Config::parseColor(c.value);
        EXPECT_EQ(color, c.red | c.green << 8 | c.blue << 16)
            << (c.value.type() == Type::String ? c.value.asString() : "");
    }
}

TEST_F(ConfigFixture, DefaultTextIgnoresTheUserValueButResolvesReferences) {
    asset("config/a.json", R"({"@": {"args": "-i x"}, "ffmpeg": {"args": "-y", "ref": "@args", "n": 1}})");
    user(R"({"ffmpeg": {"args": "mine"}, "@": {"args": "user"}})");
    auto config = makeConfig();
    EXPECT_EQ(config->getText("ffmpeg/args", ""), "mine");
    // The user's "mine" is passed over here. For "ffmpeg/ref" the text "@args" comes from the
    // defaults, but its target is looked up after merging, where the user's value has replaced "-i
    // x".
    EXPECT_EQ(config->getDefaultText("ffmpeg/args"), "-y");
    // References are resolved in the effective tree, like all references.
    EXPECT_EQ(config->getDefaultText("ffmpeg/ref"), "user");
    EXPECT_THROW(config->getDefaultText("ffmpeg/n"), nimbjson::InvalidType);
    // A missing default throws the same exception as one of the wrong kind.
    EXPECT_THROW(config->getDefaultText("ffmpeg/none"), nimbjson::InvalidType);
}

}  // namespace
}  // namespace marqo::testing
