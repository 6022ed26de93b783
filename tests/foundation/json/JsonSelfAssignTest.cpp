/*
 * Assigns a json value from a part of its own tree or from itself, by copy and by move, and checks
 * the surviving content.
 */
#include "foundation/json/Json.h"
#include "tests/foundation/json/JsonTestSupport.h"

#include <gtest/gtest.h>

namespace nimbjson {
namespace {

using testsupport::parse;

TEST(JsonValue, AssigningAChildToItsParentKeepsTheChild) {
    json copyTarget = parse(R"({"k": {"inner": [1, 2, {"deep": "text"}]}, "other": 1})");
    // The source lives inside the target, so clearing the target first would destroy it.
    copyTarget = copyTarget.at("k");
    EXPECT_EQ(copyTarget.at("inner").at(2).at("deep").asString(), "text");

    json moveTarget = parse(R"({"list": [["a", "b"], 3]})");
    moveTarget = std::move(moveTarget.at("list").at(0));
    EXPECT_EQ(moveTarget.at(1).asString(), "b");

    json self = parse(R"({"a": 1})");
    json& alias = self;
    self = alias;
    EXPECT_EQ(self.at("a").asInt(), 1);
}

}  // namespace
}  // namespace nimbjson
