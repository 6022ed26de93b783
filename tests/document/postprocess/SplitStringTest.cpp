#include "document/postprocess/SplitString.h"

#include <gtest/gtest.h>

namespace marqo {
namespace {

TEST(SplitString, SplitsAsALineReaderHandsOutLines) {
    struct Case {
        std::string text;
        std::vector<std::string> pieces;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"x,3,2,0,1,0", {"x", "3", "2", "0", "1", "0"}},
        {"a,", {"a"}},             // a trailing delimiter leaves no empty last piece
        {"a,,b", {"a", "", "b"}},  // two in a row leave an empty piece
        {",a", {"", "a"}},
        {",", {""}},
        {"abc", {"abc"}},
    };
    for (const auto& c : cases) EXPECT_EQ(splitString(c.text, ','), c.pieces) << '"' << c.text << '"';
}

}  // namespace
}  // namespace marqo
