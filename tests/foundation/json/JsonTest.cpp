/*
 * Pins the behaviour of the json value class: construction, assignment, member access, typed
 * reads, key paths and merging. Many tests parse a literal, change the tree and compare its
 * written text with that of an expected literal, so they rely on Parser and Writer as well. Two
 * kinds of failure are kept apart throughout: a value of the wrong kind gives InvalidType, a key
 * or index that is not there gives std::out_of_range.
 */
#include "foundation/json/Json.h"
#include "tests/foundation/json/JsonTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>

namespace nimbjson {
namespace {

using testsupport::dump;
using testsupport::parse;

// Two trees hold the same content when their canonical texts agree.
std::string canonical(const std::string& text) {
    // Reading and writing again removes differences in blanks and member order, so expected
    // literals may be laid out freely.
    return dump(parse(text));
}

TEST(JsonValue, MemberAccessBuildsNestedObjectsFromNull) {
    json value;
    // The first access turns the null value into an object and inserts "a" as null; the second
    // access does the same to "a".
    value["a"]["b"] = 1;
    EXPECT_EQ(dump(value), canonical(R"({"a": {"b": 1}})"));
}

TEST(JsonValue, MemberAccessReplacesAnyOtherKindWithAnEmptyObject) {
    json value;
    value = 5;
    value["x"] = true;
    EXPECT_EQ(value.type(), Type::Object);
    EXPECT_EQ(dump(value), canonical(R"({"x": true})"));

    json array(Type::Array);
    array.push_back(1);
    // The array's element is lost: the value becomes an object holding just "k".
    array["k"] = "v";
    EXPECT_EQ(dump(array), canonical(R"({"k": "v"})"));
}

TEST(JsonValue, AssignmentClearsThePartsOfTheOldKind) {
    json value = parse(R"({"a": 1})");
    value = "text";
    // Counts the four bytes of "text"; the former member "a" no longer contributes.
    EXPECT_EQ(value.size(), 4u);
    value = 2;
    EXPECT_EQ(value.size(), 0u);
    EXPECT_FALSE(value.has("a"));
    value = 2.5;
    EXPECT_EQ(value.type(), Type::Double);
    EXPECT_DOUBLE_EQ(value.asDouble(), 2.5);
}

// The size column is 0 for numbers, booleans and null, so size() alone cannot tell an empty
// container from a scalar.
TEST(JsonValue, ConstructionByKind) {
    struct Case {
        json value;
        Type type;
        std::size_t size;
    };
    const Case cases[] = {
        {json(), Type::Null, 0},
        {json(Type::Object), Type::Object, 0},
        {json(Type::Array), Type::Array, 0},
        {json(Type::String), Type::String, 0},
        {json(Type::Integer), Type::Integer, 0},
        {json(7), Type::Integer, 0},
        {json(7LL), Type::Integer, 0},
        {json(0.25), Type::Double, 0},
        {json(false), Type::Bool, 0},
        {json("h\xC3\xA9llo"), Type::String, 6},  // size counts bytes, not characters
        {json(std::string("abc")), Type::String, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.value.type(), c.type) << dump(c.value);
        EXPECT_EQ(c.value.size(), c.size) << dump(c.value);
    }
    // A value built from a bare kind starts at that kind's zero: 0 here, false for Bool below.
    EXPECT_EQ(json(Type::Integer).asInt(), 0);
    // A 64-bit time stamp past 2038 keeps every bit; asInt keeps only the low 32.
    EXPECT_EQ(json(2218233600LL).asInt64(), 2218233600LL);
    // 2218233600 is above INT_MAX, so its low 32 bits read as a signed int give 2218233600 -
    // 4294967296 = -2076733696.
    EXPECT_EQ(json(2218233600LL).asInt(), static_cast<int>(2218233600LL - 4294967296LL));
    EXPECT_FALSE(json(Type::Bool).asBool());
    // Pins the first and last numeric values, so reordering the enumerators fails here.
    EXPECT_EQ(static_cast<int>(Type::Object), 0);
    EXPECT_EQ(static_cast<int>(Type::Null), 6);
}

TEST(JsonValue, SizeCountsMembersElementsAndBytes) {
    EXPECT_EQ(parse(R"({"a": 1, "b": 2})").size(), 2u);
    EXPECT_EQ(parse(R"({"a": [1, 2, 3]})").at("a").size(), 3u);
    EXPECT_EQ(json(true).size(), 0u);
}

TEST(JsonValue, StringAssignmentStopsAtNulButAssignStringKeepsEveryByte) {
    // The length is passed explicitly; built from the literal alone, the string would end at the
    // NUL and lose three bytes.
    const std::string withNul("ab\0cd", 5);
    json value;
    value = withNul;
    EXPECT_EQ(value.asStringRef(), "ab");

    value.assignString(withNul);
    EXPECT_EQ(value.asStringRef(), withNul);
    EXPECT_EQ(value.size(), 5u);
    // asString() and the comparison below stop at the NUL even though the value still stores five
    // bytes; asStringRef() is the read that returns them in full.
    EXPECT_EQ(value.asString(), "ab");
    EXPECT_TRUE(value == "ab");
}

TEST(JsonValue, AssigningFromItsOwnTextIsSafe) {
    json value("self");
    // The argument refers to the text stored in the value being assigned, so it has to be taken
    // over before the old content is cleared.
    value = value.asStringRef();
    EXPECT_EQ(value.asString(), "self");
    value[value.asStringRef()] = 1;  // the key is this value's own text, cleared by the access
    EXPECT_TRUE(value.has("self"));
}

TEST(JsonValue, CopiesAreDeep) {
    json original = parse(R"({"a": {"b": [1, 2]}})");
    json copy = original;
    // Changes the copy at two depths, inside the nested array and in the object around it, so a
    // subtree shared at either level would show in the original.
    copy["a"]["b"].push_back(3);
    copy["a"]["c"] = "new";
    EXPECT_EQ(dump(original), canonical(R"({"a": {"b": [1, 2]}})"));
    EXPECT_EQ(dump(copy), canonical(R"({"a": {"b": [1, 2, 3], "c": "new"}})"));
}

TEST(JsonValue, MembersAreVisitedInByteWiseKeyOrder) {
    json value;
    for (const char* key : {"b", "B", "\xC3\xA9", "a", "_", "10", "9"}) value[key] = 0;
    std::vector<std::string> keys;
    for (const auto& [key, member] : value.asObject()) keys.push_back(key);
    // Plain byte order, not numeric or alphabetical: "10" precedes "9" because '1' < '9', capitals
    // precede '_' and small letters, and the key starting with byte 0xC3 comes last, which needs
    // the bytes compared as unsigned.
    EXPECT_EQ(keys, (std::vector<std::string>{"10", "9", "B", "_", "a", "b", "\xC3\xA9"}));
}

TEST(JsonValue, AtHasAndEraseNeverChangeTheKindOrInsert) {
    json value = parse(R"({"a": 1, "list": [10, 20]})");
    EXPECT_TRUE(value.has("a"));
    EXPECT_TRUE(value.has(std::string("list")));
    EXPECT_FALSE(value.has("missing"));
    EXPECT_EQ(value.at("list").at(1).asInt(), 20);
    EXPECT_EQ(value.at("list").at(std::size_t{0}).asInt(), 10);

    EXPECT_THROW(value.at("missing"), std::out_of_range);
    EXPECT_THROW(value.at("list").at(2), std::out_of_range);
    // A negative index is out of range; it does not count from the end.
    EXPECT_THROW(value.at("list").at(-1), std::out_of_range);
    // The failed lookups inserted nothing, unlike operator[], which would have added "missing".
    EXPECT_EQ(value.size(), 2u);

    value.erase("a");
    // Erasing a key that is not there does nothing and does not throw.
    value.erase("missing");
    EXPECT_EQ(dump(value), canonical(R"({"list": [10, 20]})"));

    json integer(3);
    // On a value that is no object, erase() does nothing, has() is false, and at() throws
    // out_of_range rather than InvalidType.
    integer.erase("a");
    EXPECT_THROW(integer.at("a"), std::out_of_range);
    EXPECT_THROW(integer.at(0), std::out_of_range);
    EXPECT_FALSE(integer.has("a"));
    EXPECT_EQ(integer.type(), Type::Integer);

    try {
        value.at("missing");
    } catch (const std::out_of_range& e) {
        // The exact wording is part of the contract checked here, with different texts for a
        // missing key and a bad index.
        EXPECT_STREQ(e.what(), "invalid map<K, T> key");
    }
    try {
        value.at("list").at(5);
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "invalid vector subscript");
    }
}

TEST(JsonValue, PushBackOnlyOnArrays) {
    json array(Type::Array);
    array.push_back(json("a"));
    const json element(2);
    array.push_back(element);
    // The expected array is wrapped in an object because the parser accepts nothing but an object
    // at the top level.
    EXPECT_EQ(dump(array), dump(parse(R"({"x": ["a", 2]})").at("x")));

    // Null is rejected too: unlike operator[], push_back() does not turn a null value into a
    // container.
    for (json other : {json(), json(Type::Object), json(1), json("s")}) {
        EXPECT_THROW(other.push_back(json(1)), InvalidType);
        // The failed call leaves the value as it was, so "s" still counts one byte and the others
        // stay at 0.
        EXPECT_EQ(other.size(), other.type() == Type::String ? 1u : 0u);
    }
}

// Which typed reads each kind accepts.
TEST(JsonValue, TypedReadsAcceptOnlyTheirKinds) {
    using Read = std::function<void(const json&)>;
    // The names link this table to the accepted lists below. A name misspelt there matches no
    // read, and the read it was meant for is then expected to throw.
    const std::pair<const char*, Read> reads[] = {
        {"asBool", [](const json& v) { (void)v.asBool(); }},
        {"asInt", [](const json& v) { (void)v.asInt(); }},
        {"asInt64", [](const json& v) { (void)v.asInt64(); }},
        {"asFloat", [](const json& v) { (void)v.asFloat(); }},
        {"asDouble", [](const json& v) { (void)v.asDouble(); }},
        {"asString", [](const json& v) { (void)v.asString(); }},
        {"asStringRef", [](const json& v) { (void)v.asStringRef(); }},
        {"asWString", [](const json& v) { (void)v.asWString(); }},
        {"asObject", [](const json& v) { (void)v.asObject(); }},
        {"asArray", [](const json& v) { (void)v.asArray(); }},
        {"== text", [](const json& v) { (void)(v == "x"); }},
    };
    struct Case {
        json value;
        std::vector<std::string> accepted;
    };
    const Case cases[] = {
        {json(), {}},
        {json(true), {"asBool"}},
        {json(1), {"asInt", "asInt64", "asFloat", "asDouble"}},
        {json(1.5), {"asInt", "asFloat", "asDouble"}},
        {json("1"), {"asString", "asStringRef", "asWString", "== text"}},
        {json(Type::Object), {"asObject"}},
        {json(Type::Array), {"asArray"}},
    };
    // Runs every read on every case, 7 by 11 combinations, so a read not listed for a kind is
    // checked to be rejected. For example, 1.5 allows asInt() but not asInt64().
    for (const Case& c : cases) {
        for (const auto& [name, read] : reads) {
            const bool accepted = std::find(c.accepted.begin(), c.accepted.end(), name) != c.accepted.end();
            if (accepted) {
                EXPECT_NO_THROW(read(c.value)) << name << " of " << dump(c.value);
            } else {
                EXPECT_THROW(read(c.value), InvalidType) << name << " of " << dump(c.value);
            }
        }
    }
}

TEST(JsonValue, NumericReadsConvertBetweenIntegerAndDouble) {
    struct Case {
        json value;
        int asInt;
        double asDouble;
    };
    // Integers wrap and doubles saturate when read as int. -5000000000 keeps its low 32 bits,
    // -5000000000 + 4294967296 = -705032704, while the double 1e12 stops at INT_MAX; a double in
    // range loses its fraction towards zero, so -2.9 gives -2.
    const Case cases[] = {
        {json(-2.9), -2, -2.9},
        {json(2.9), 2, 2.9},
        {json(1.5), 1, 1.5},
        {json(100), 100, 100.0},
        {json(4294967297LL), 1, 4294967297.0},   // the low 32 bits
        {json(4294967295LL), -1, 4294967295.0},  // the low 32 bits as a signed int
        {json(-5000000000LL), -705032704, -5000000000.0},
        {json(1e12), INT_MAX, 1e12},  // a double saturates
        {json(-1e12), INT_MIN, -1e12},
        {json(std::numeric_limits<double>::quiet_NaN()), 0, std::numeric_limits<double>::quiet_NaN()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.value.asInt(), c.asInt) << dump(c.value);
        // NaN is unequal to itself, so it needs its own check.
        if (std::isnan(c.asDouble)) {
            EXPECT_TRUE(std::isnan(c.value.asDouble()));
        } else {
            EXPECT_EQ(c.value.asDouble(), c.asDouble) << dump(c.value);
            EXPECT_EQ(c.value.asFloat(), static_cast<float>(c.asDouble)) << dump(c.value);
        }
    }
}

TEST(JsonValue, ComparisonWithText) {
    EXPECT_TRUE(json("button") == "button");
    EXPECT_FALSE(json("button") == "label");
    EXPECT_FALSE(json("") == "x");
    // Comparing a value that is no string throws instead of giving false, so callers have to know
    // the kind first.
    EXPECT_THROW((void)(json() == "null"), InvalidType);
}

// The malformed literal below is written in two pieces because a 'b' directly after \xFF would be
// read as another hex digit of the escape.
TEST(JsonValue, WideTextUsesTheLenientCodec) {
    json value("h\xC3\xA9 \xF0\x9F\x98\x80");
    // The emoji is expected as a single wchar_t, which needs the 32-bit wchar_t of Linux.
    EXPECT_EQ(value.asWString(), std::wstring(L"h\u00E9 ") + static_cast<wchar_t>(0x1F600));

    // Malformed UTF-8 becomes U+FFFD; reading goes on.
    EXPECT_EQ(json("a\xFF"
                   "b\xC3")
                  .asWString(),
              L"a\uFFFDb\uFFFD");

    json tree;
    tree["cl\xC3\xA9"] = 1;
    // Keys are stored as UTF-8, so a wide key is encoded before the search; both the std::wstring
    // and the literal form do this.
    EXPECT_EQ(tree.at(std::wstring(L"cl\u00E9")).asInt(), 1);
    EXPECT_EQ(tree.at(L"cl\u00E9").asInt(), 1);
    // A lone surrogate has no UTF-8 form: it is looked up as U+FFFD and so is not found.
    EXPECT_THROW(tree.at(std::wstring(1, static_cast<wchar_t>(0xD800))), std::out_of_range);
}

TEST(JsonValue, KeyPathsSplitAtSlashAndBackslash) {
    // The member with the empty key shows that empty path parts are skipped and not looked up, and
    // "a.b" shows that a dot does not split a path.
    json tree = parse(R"({"marqo3dView": {"numFrets": 24, "a.b": {"c": 1}}, "": 5})");
    struct Case {
        const char* path;
        const char* expected;  // the canonical text of the value reached; nullptr: out_of_range
    };
    const Case cases[] = {
        {"marqo3dView/numFrets", "24"},    {"marqo3dView\\numFrets", "24"},
        {"/marqo3dView//numFrets/", "24"}, {"marqo3dView/a.b/c", "1"},
        {"marqo3dView/missing", nullptr},  {"marqo3dView/numFrets/deeper", nullptr},
    };
    for (const Case& c : cases) {
        const std::filesystem::path path(c.path);
        if (c.expected) {
            EXPECT_EQ(dump(tree.at(path)), c.expected) << c.path;
        } else {
            // Going deeper than the number 24 counts as a missing key, not as a wrong kind.
            EXPECT_THROW(tree.at(path), std::out_of_range) << c.path;
        }
    }
    // An empty path yields the tree itself, compared by address; it does not reach the member with
    // the empty key.
    EXPECT_EQ(&tree.at(std::filesystem::path()), &tree);
    const json& constTree = tree;
    EXPECT_EQ(constTree.at(std::filesystem::path("marqo3dView/numFrets")).asInt(), 24);
}

TEST(JsonValue, MergeOverlaysObjects) {
    struct Case {
        const char* base;
        const char* overlay;
        const char* expected;
    };
    // Where both sides hold an object, the merge descends; otherwise the overlay's value replaces
    // the old one. A null in the overlay is stored as a value and removes no key. An object can be
    // replaced by null, but not by another kind, as the next test shows.
    const Case cases[] = {
        {R"({"a": {"b": 1, "c": 2}})", R"({"a": {"b": 3}, "d": [1]})",
         R"({"a": {"b": 3, "c": 2}, "d": [1]})"},
        {R"({"a": {"b": 1}})", R"({"a": null})", R"({"a": null})"},
        {R"({"a": 1})", R"({"a": {"b": 2}})", R"({"a": {"b": 2}})"},
        {R"({"a": [1, 2, 3]})", R"({"a": [9]})", R"({"a": [9]})"},  // arrays are replaced whole
        {R"({"a": "x"})", R"({"a": 1.5})", R"({"a": 1.5})"},
        {R"({"a": null})", R"({"a": {"b": 1}})", R"({"a": {"b": 1}})"},
        {R"({"keep": true})", R"({})", R"({"keep": true})"},
        {R"({"a": {"b": {"c": 1, "d": 2}}})", R"({"a": {"b": {"d": 3}}})",
         R"({"a": {"b": {"c": 1, "d": 3}}})"},
        {R"({"new": null})", R"({"other": null})", R"({"new": null, "other": null})"},
    };
    for (const Case& c : cases) {
        json base = parse(c.base);
        base.merge(parse(c.overlay));
        EXPECT_EQ(dump(base), canonical(c.expected)) << c.base << " + " << c.overlay;
    }
}

TEST(JsonValue, MergeRejectsNonObjects) {
    json base = parse(R"({"a": {"b": 1}})");
    // A member that is an object in the base refuses the number 2, although a number over a number
    // or a string is fine.
    EXPECT_THROW(base.merge(parse(R"({"a": 2})")), InvalidType);
    EXPECT_THROW(base.merge(json()), InvalidType);
    EXPECT_THROW(base.merge(json(1)), InvalidType);
    // None of the three refused merges changed the base.
    EXPECT_EQ(dump(base), canonical(R"({"a": {"b": 1}})"));

    json notObject(1);
    EXPECT_THROW(notObject.merge(json(Type::Object)), InvalidType);
    EXPECT_EQ(notObject.asInt(), 1);
}

TEST(JsonValue, FailedMergeKeepsTheMembersMergedBeforeIt) {
    json base = parse(R"({"m": {"x": 1}})");
    EXPECT_THROW(base.merge(parse(R"({"a": 5, "m": 3, "z": 1})")), InvalidType);
    // Members are merged in key order without a rollback: "a" is added, "m" fails because 3 would
    // replace an object, and "z" is not reached.
    EXPECT_EQ(dump(base), canonical(R"({"a": 5, "m": {"x": 1}})"));
}

TEST(JsonValue, MergeIntoItself) {
    json base = parse(R"({"a": {"b": 1}, "c": [1]})");
    // Base and overlay are the same object here, so the merge must not lose or invalidate members
    // it is still reading.
    base.merge(base);
    EXPECT_EQ(dump(base), canonical(R"({"a": {"b": 1}, "c": [1]})"));
}

TEST(JsonValue, RemoveNullMembersLooksAtTheTopLevelOnly) {
    json value = parse(R"({"a": null, "b": {"c": null}, "d": [null]})");
    // The nulls inside "b" and "d" are there to survive; only the direct member "a" goes.
    value.removeNullMembers();
    EXPECT_EQ(dump(value), canonical(R"({"b": {"c": null}, "d": [null]})"));

    json array = parse(R"({"x": [null]})").at("x");
    // An array has no members, so the call leaves its null element in place.
    array.removeNullMembers();
    EXPECT_EQ(array.size(), 1u);
}

TEST(JsonValue, ErrorsNameTheirClass) {
    // what() gives the qualified class name, so code that reports just the message still tells
    // these errors apart.
    EXPECT_STREQ(InvalidType().what(), "nimbjson::InvalidType");
    EXPECT_STREQ(InvalidParseToken().what(), "nimbjson::InvalidParseToken");
    EXPECT_STREQ(InternalParserError().what(), "nimbjson::InternalParserError");
}

}  // namespace
}  // namespace nimbjson
