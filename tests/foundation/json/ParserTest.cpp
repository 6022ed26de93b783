/*
 * Fixes the dialect that Parser accepts, which is looser than standard JSON in some places and
 * strict in others. Accepted texts are parsed and then compared in written form, so the expected
 * strings carry the layout and escaping of Writer; numbers are compared by kind and value. Refused
 * texts have to end in InvalidParseToken, including those nested deeper than kJsonMaxDepth. The
 * last test covers the stream operator, which must not touch its target on failure.
 */
#include "foundation/base/Limits.h"
#include "foundation/json/Parser.h"
#include "tests/foundation/json/JsonTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <sstream>

namespace nimbjson {
namespace {

using testsupport::dump;
using testsupport::parse;

TEST(JsonParser, ReadsTheDialect) {
    struct Case {
        const char* name;
        std::string text;
        std::string expected;  // the written form of what was read
    };
    const Case cases[] = {
        {"blanks around an empty object", " \t\r\n{}\n ", "{\n\n}"},
        {"words after the object are not read", "{} and more [", "{\n\n}"},
        {"apostrophes with an escaped apostrophe", R"({'a': 'it\'s'})", "{\n  \"a\": \"it's\"\n}"},
        {"apostrophes hold double quotes", R"({'a': 'say "hi"'})", "{\n  \"a\": \"say \\\"hi\\\"\"\n}"},
        {"double quotes hold apostrophes", R"({"a": "it's"})", "{\n  \"a\": \"it's\"\n}"},
        {"only n, r and t are letter escapes", R"({"a": "x\ty\u0041\b\f"})",
         "{\n  \"a\": \"x\tyu0041bf\"\n}"},
        {"escaped quote, slash and backslash", R"({"a": "\"\/\\"})", "{\n  \"a\": \"\\\"/\\\\\"\n}"},
        {"escaped LF and CR", R"({"a": "1\n2\r"})", "{\n  \"a\": \"1\\n2\r\"\n}"},
        {"raw control bytes and line breaks", "{\"a\": \"x\ty\nz\x01\"}", "{\n  \"a\": \"x\ty\\nz\x01\"\n}"},
        {"a string ends at its first NUL", std::string("{\"a\": \"x\0y\"}", 12), "{\n  \"a\": \"x\"\n}"},
        {"a key ends at its first NUL", std::string("{\"k\0z\": 1}", 10), "{\n  \"k\": 1\n}"},
        {"a repeated key keeps its last value", R"({"a": 1, "a": [2]})", "{\n  \"a\": [\n    2\n  ]\n}"},
        {"members are ordered by key", R"({"b": 1, "a": 2})", "{\n  \"a\": 2,\n  \"b\": 1\n}"},
        {"literals", R"({"n": null, "t": true, "f": false})",
         "{\n  \"f\": false,\n  \"n\": null,\n  \"t\": true\n}"},
        {"nested containers", R"({"a":[{},[]]})", "{\n  \"a\": [\n    {\n\n    },\n    [\n\n    ]\n  ]\n}"},
        {"non-ASCII bytes are kept", "{\"\xC3\xA9\": \"\xE2\x82\xAC\"}",
         "{\n  \"\xC3\xA9\": \"\xE2\x82\xAC\"\n}"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dump(parse(c.text)), c.expected) << c.name;
    }
}

TEST(JsonParser, ReadsNumbersAsTheStreamExtractionWould) {
    struct Case {
        const char* run;
        Type type;
        double value;  // compared through asDouble
    };
    // The kind follows from the characters of the whole run and the value from its longest leading
    // number. "1e" contains an e and is therefore the Double 1.0, "1-2" has neither point nor
    // exponent and is the Integer 1. With no leading number the value is 0, and numbers too large
    // stop at the limit of their kind.
    const Case cases[] = {
        {"1.0", Type::Double, 1.0},
        {"10", Type::Integer, 10},
        {"1e3", Type::Double, 1000.0},
        {"1E3", Type::Double, 1000.0},
        {"-7", Type::Integer, -7},
        {"007", Type::Integer, 7},  // leading zeros
        {".5", Type::Double, 0.5},  // leading point
        {"-.5", Type::Double, -0.5},
        {"1-2", Type::Integer, 1},  // the longest leading number counts
        {"1.5.2", Type::Double, 1.5},
        {"1e", Type::Double, 1.0},
        {"2e+2", Type::Double, 200.0},
        {"-", Type::Integer, 0},  // no leading number at all
        {".", Type::Double, 0.0},
        {"--1", Type::Integer, 0},
        {"5000000000", Type::Integer, 5000000000.0},
        {"99999999999999999999", Type::Integer, static_cast<double>(LLONG_MAX)},
        {"-99999999999999999999", Type::Integer, static_cast<double>(LLONG_MIN)},
        {"1e999", Type::Double, DBL_MAX},  // never an infinity
        {"-1e999", Type::Double, -DBL_MAX},
        {"1e-999", Type::Double, 0.0},
    };
    for (const Case& c : cases) {
        // The closing brace ends the run, so the text under test reaches the parser whole.
        const json value = parse(std::string("{\"v\": ") + c.run + "}").at("v");
        EXPECT_EQ(value.type(), c.type) << c.run;
        EXPECT_EQ(value.asDouble(), c.value) << c.run;
    }
    // Integers keep all 64 bits.
    EXPECT_EQ(dump(parse(R"({"v": -9223372036854775808})").at("v")), "-9223372036854775808");
    // Compared as text because asDouble() cannot show it: LLONG_MAX rounds to 2^63 as a double, so
    // a value off by one would pass in the table above.
    EXPECT_EQ(dump(parse(R"({"v": 99999999999999999999})").at("v")), "9223372036854775807");
}

TEST(JsonParser, RejectsMalformedText) {
    struct Case {
        const char* name;
        std::string text;
    };
    // Text after the top-level object is ignored, but inside it a missing, extra or wrong
    // separator is an error. Blanks are just space, tab, LF and CR, so form feed and vertical tab
    // are refused. In the mismatched case the double quote does not close the apostrophe, and the
    // string runs to the end of the text.
    const Case cases[] = {
        {"empty", ""},
        {"blank", " \n\t "},
        {"array at the top", "[1]"},
        {"number at the top", "1"},
        {"string at the top", "\"a\""},
        {"byte order mark", "\xEF\xBB\xBF{}"},
        {"form feed is no blank", "\f{}"},
        {"vertical tab inside", "{\"a\":\v1}"},
        {"missing colon", R"({"a" 1})"},
        {"missing comma", R"({"a": 1 "b": 2})"},
        {"missing comma in array", R"({"a": [1 2]})"},
        {"trailing comma in object", R"({"a": 1,})"},
        {"trailing comma in array", R"({"a": [1,]})"},
        {"leading comma in array", R"({"a": [,1]})"},
        {"unquoted key", R"({a: 1})"},
        {"number key", R"({1: 1})"},
        {"misspelt null", R"({"a": nul})"},
        {"misspelt true", R"({"a": tru})"},
        {"misspelt false", R"({"a": fals})"},
        {"null followed by a letter", R"({"a": nullx})"},
        {"plus sign starts no number", R"({"a": +1})"},
        {"undefined", R"({"a": undefined})"},
        {"unterminated string", R"({"a": "abc)"},
        {"unterminated key", R"({"abc)"},
        {"backslash at the end", "{\"a\": \"x\\"},
        {"mismatched quotes", R"({"a": 'x"})"},
        {"unterminated object", R"({"a": 1)"},
        {"unterminated array", R"({"a": [1, 2)"},
        {"end right after a comma", R"({"a": 1,)"},
        {"end after a colon", R"({"a":)"},
        {"wrong closer", R"({"a": [1})"},
        {"object closed by bracket", R"({"a": 1])"},
    };
    for (const Case& c : cases) {
        EXPECT_THROW(parse(c.text), InvalidParseToken) << c.name;
    }
}

// For depth 3 this gives {"a": [[]]}. The depth has to be at least 1, because depth - 1 is used as
// a repeat count and a negative one would turn into a huge size.
std::string nestedArrays(int depth) {
    // The top-level object is one level; each array one more.
    return "{\"a\": " + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
}

// For depth 2 this gives {"a":{"a":1}}; the number at the centre adds no level.
std::string nestedObjects(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "{\"a\":";
    text += "1";
    for (int i = 0; i < depth; ++i) text += "}";
    return text;
}

TEST(JsonParser, NestingIsLimited) {
    // Both shapes are tried exactly at the limit and one level past it, so arrays and objects have
    // to count towards the same depth.
    const int limit = marqo::limits::kJsonMaxDepth;
    EXPECT_NO_THROW(parse(nestedArrays(limit)));
    EXPECT_NO_THROW(parse(nestedObjects(limit)));
    EXPECT_THROW(parse(nestedArrays(limit + 1)), InvalidParseToken);
    EXPECT_THROW(parse(nestedObjects(limit + 1)), InvalidParseToken);
    // Far deeper than any stack would hold: rejected, not a crash.
    EXPECT_THROW(parse("{\"a\":" + std::string(10'000'000, '[')), InvalidParseToken);
}

TEST(JsonParser, StreamReadReplacesTheValueOnlyOnSuccess) {
    json value = parse(R"({"old": 1})");
    std::istringstream good("  {\"new\": 2}");
    // Reading from a stream skips leading blanks, just as parsing a string does.
    good >> value;
    EXPECT_EQ(dump(value), "{\n  \"new\": 2\n}");

    std::istringstream bad("{\"broken\": ");
    EXPECT_THROW(bad >> value, InvalidParseToken);
    // The value still holds the result of the earlier read, so a new value is stored only once the
    // whole text has been parsed.
    EXPECT_EQ(dump(value), "{\n  \"new\": 2\n}");
}

}  // namespace
}  // namespace nimbjson
