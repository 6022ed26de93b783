#pragma once
// A fixture for tests that draw: it makes a headless context before each test and skips the test
// when this machine cannot make one. Under CI=true a missing context fails the test instead, so
// that CI really draws.

#include "platform/gl/HeadlessGlContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace marqo::testing {

class GlContextTest : public ::testing::Test {
  protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 64;

    void SetUp() override {
        std::string whyNot;
        context = HeadlessGlContext::create(kWidth, kHeight, whyNot);
        if (context) return;
        if (HeadlessGlContext::requiredByEnvironment())
            FAIL() << "no headless GL context under CI: " << whyNot;
        GTEST_SKIP() << "no headless GL context: " << whyNot;
    }

    std::unique_ptr<HeadlessGlContext> context;
};

}  // namespace marqo::testing
