#pragma once
// A parameterised test's name made of its case's description (the `what` member): the words
// joined, each begun with a capital letter, every byte that is not a letter or digit dropped.

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace marqo::testing {

template <typename Case>
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    std::string name;
    bool upper = true;
    for (const char* c = info.param.what; *c; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c))) {
            name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
            upper = false;
        } else {
            upper = true;
        }
    }
    return name;
}

}  // namespace marqo::testing
