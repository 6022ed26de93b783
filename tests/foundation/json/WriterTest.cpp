/*
 * Pins the exact text that Writer produces and checks that Parser reads it back without loss. The
 * first tests compare the layout, the escaping and the number forms with literal strings; the
 * later ones write a tree, parse the result and compare values or a second written text. Some
 * forms make sense only through the parser's rules, since a number is read as a Double when it has
 * a point or an exponent and as an Integer otherwise.
 */
#include "foundation/json/Writer.h"
#include "tests/foundation/json/JsonTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>

namespace nimbjson {
namespace {

using testsupport::dump;
using testsupport::parse;

TEST(JsonWriter, WritesTheFixedLayout) {
    json value;
    // Set to an array first, because push_back() throws on the null value that operator[] inserts.
    value["b"] = json(Type::Array);
    value["b"].push_back(true);
    value["b"].push_back("x");
    value["a"] = 1;
    value["c"] = json(Type::Object);
    // The members were set as b, a, c and are written in key order. An empty container still takes
    // an empty line between its brackets, and no line break follows the last brace.
    EXPECT_EQ(dump(value),
              "{\n"
              "  \"a\": 1,\n"
              "  \"b\": [\n"
              "    true,\n"
              "    \"x\"\n"
              "  ],\n"
              "  \"c\": {\n"
              "\n"
              "  }\n"
              "}");
}

TEST(JsonWriter, LayoutCases) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t step;
        std::string expected;
    };
    // A step of 0 removes the indentation but keeps the line breaks. A whole Double such as 1.0 or
    // 1e3 is written without a point, so it is an Integer when read again.
    const Case cases[] = {
        {"empty object", "{}", 2, "{\n\n}"},
        {"empty array in an object", R"({"a": []})", 2, "{\n  \"a\": [\n\n  ]\n}"},
        {"step 4", R"({"a": [null]})", 4, "{\n    \"a\": [\n        null\n    ]\n}"},
        {"step 0", R"({"a": {"b": false}})", 0, "{\n\"a\": {\n\"b\": false\n}\n}"},
        {"integers in full", R"({"a": 5000000000, "b": -12})", 2, "{\n  \"a\": 5000000000,\n  \"b\": -12\n}"},
        {"numbers read back", R"({"a": 1.0, "b": 10, "c": 1e3})", 2,
         "{\n  \"a\": 1,\n  \"b\": 10,\n  \"c\": 1000\n}"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Writer(parse(c.text)).toString(c.step), c.expected) << c.name;
    }
}

TEST(JsonWriter, WriteIndentsAValueInPlace) {
    std::ostringstream os;
    Writer::write(os, parse(R"({"a": [1]})"), 2, 2);
    // The value is written as if it stood at indentation 2: its member is at 4, the element at 6
    // and the closing brace at 2. The opening brace gets no indentation, so it can follow a key on
    // the same line.
    EXPECT_EQ(os.str(), "{\n    \"a\": [\n      1\n    ]\n  }");

    std::ostringstream quoted;
    Writer::writeString(quoted, "a\"b");
    EXPECT_EQ(quoted.str(), "\"a\\\"b\"");
}

TEST(JsonWriter, EscapesOnlyLineFeedQuoteAndBackslash) {
    struct Case {
        std::string value;
        std::string written;
    };
    // Tab, carriage return and other control bytes go out raw, which differs from standard JSON
    // but suits this parser, as it accepts them inside strings.
    const Case cases[] = {
        {"a\"b\\\n", "\"a\\\"b\\\\\\n\""},
        {"tab\there", "\"tab\there\""},
        {"cr\r", "\"cr\r\""},
        {"it's", "\"it's\""},
        {"\xC3\xA9\x01\x7F", "\"\xC3\xA9\x01\x7F\""},
        {"slash/", "\"slash/\""},
    };
    for (const Case& c : cases) {
        json value;
        value["s"] = c.value;
        EXPECT_EQ(dump(value), "{\n  \"s\": " + c.written + "\n}");
        // asStringRef() compares the stored bytes in full.
        EXPECT_EQ(parse(dump(value)).at("s").asStringRef(), c.value) << c.written;
    }
}

TEST(JsonWriter, WritesDoublesInTheirShortestExactForm) {
    struct Case {
        double value;
        const char* written;
    };
    // -0.0 keeps its point because "-0" would be read as the Integer 0 and lose the sign. JSON has
    // no form for NaN and the infinities, so they become null and do not come back as numbers.
    const Case cases[] = {
        {0.5, "0.5"},
        {100.0, "100"},
        {1.0, "1"},
        {1234567.0, "1234567"},
        {0.1 + 0.2, "0.30000000000000004"},
        {0.1, "0.1"},
        {-2.75, "-2.75"},
        {1e300, "1e+300"},
        {1e-7, "1e-07"},
        {-0.0, "-0.0"},
        // Whole numbers past the 64-bit integer range keep an exponent, so they stay doubles.
        {12345678901234567890.0, "1.2345678901234567e+19"},
        {std::numeric_limits<double>::quiet_NaN(), "null"},
        {std::numeric_limits<double>::infinity(), "null"},
        {-std::numeric_limits<double>::infinity(), "null"},
    };
    for (const Case& c : cases) {
        json value;
        value["v"] = c.value;
        EXPECT_EQ(dump(value), std::string("{\n  \"v\": ") + c.written + "\n}") << c.written;
    }
}

bool sameDouble(double a, double b) {
    // Compares the bytes, since == would treat -0.0 and 0.0 as equal.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(JsonWriter, DoublesReadBackExactly) {
    // Chosen for the edges: the largest, smallest normal and smallest subnormal doubles, both
    // zeros, and 9.2e18 and 9.3e18 on either side of the 64-bit integer limit near 9.22e18, where
    // the written form changes.
    std::vector<double> values = {0.1,
                                  0.1 + 0.2,
                                  1.0 / 3.0,
                                  M_PI,
                                  1234567.0,
                                  123456789.123456789,
                                  -1e-300,
                                  DBL_MAX,
                                  -DBL_MAX,
                                  DBL_MIN,
                                  std::numeric_limits<double>::denorm_min(),
                                  9007199254740993.0,
                                  9.2e18,
                                  9.3e18,
                                  -9.3e18,
                                  1e22,
                                  -0.0,
                                  0.0};
    // The fixed seed gives the same values on every run, so a failure can be repeated.
    std::mt19937_64 random(20261217);
    while (values.size() < 20000) {
        const std::uint64_t bits = random();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        // Random bits can also form NaN or an infinity, which are written as null and could not be
        // read back as numbers.
        if (std::isfinite(value)) values.push_back(value);
    }
    json array(Type::Array);
    for (double value : values) array.push_back(value);
    json document;
    document["v"] = array;

    // Kept in a variable because elements refers into this tree.
    const json reread = parse(dump(document));
    const auto& elements = reread.at("v").asArray();
    // An assertion, not an expectation: the loop indexes elements up to values.size().
    ASSERT_EQ(elements.size(), values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Read with asDouble() because whole values may have come back as Integers.
        EXPECT_TRUE(sameDouble(elements[i].asDouble(), values[i]))
            << dump(array.at(i)) << " read back as " << dump(elements[i]);
    }
}

TEST(JsonWriter, IntegersReadBackExactly) {
    for (long long value : {0LL, -1LL, 5000000000LL, LLONG_MAX, LLONG_MIN}) {
        json document;
        document["v"] = value;
        const std::string text = dump(document);
        // Comparing texts covers all 64 bits, which a comparison through double would not near
        // LLONG_MAX and LLONG_MIN.
        EXPECT_EQ(dump(parse(text)), text);
        EXPECT_EQ(parse(text).at("v").type(), Type::Integer);
    }
}

TEST(JsonWriter, WrittenTextReadsBackUnchanged) {
    const std::string text = R"({"a": {"b": [1, 2.5, "x\ny", null, true, {}]}, "c": 'q"uote', "d": -3})";
    const std::string written = dump(parse(text));
    // The first written text is the reference, because the source uses apostrophes and a one-line
    // layout that Writer does not reproduce.
    EXPECT_EQ(dump(parse(written)), written);
}

}  // namespace
}  // namespace nimbjson
