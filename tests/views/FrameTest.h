#pragma once
// The GoogleTest side of the frame harness: a fixture that makes the harness before each test
// (skipping it, or failing under CI=true, when there is no headless GL context), fails a test
// that logged a GL, material or program error line, and writes a PNG of the last frame of a
// failed test into the build's "frame-failures" folder.

#include <gtest/gtest.h>

#include <iostream>
#include <memory>

#include "tests/views/FrameHarness.h"

namespace marqo::testing {

class FrameTest : public ::testing::Test {
  protected:
    // Overridden by fixtures that need another size or their own assets.
    virtual FrameHarness::Options options() const { return {}; }
    // The default options at another size.
    static FrameHarness::Options sized(int width, int height) {
        FrameHarness::Options o;
        o.width = width;
        o.height = height;
        return o;
    }

    void SetUp() override {
        harness = std::make_unique<FrameHarness>(options());
        if (harness->ready()) return;
        if (HeadlessGlContext::requiredByEnvironment())
            FAIL() << "no headless GL context under CI: " << harness->whyNot;
        GTEST_SKIP() << "no headless GL context: " << harness->whyNot;
    }

    void TearDown() override {
        if (!harness || !harness->ready()) return;
        if (!allowErrorLines) {
            for (const std::string& line : harness->errorLines()) ADD_FAILURE() << "error line: " << line;
        }
        if (HasFailure()) {
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            const std::filesystem::path png =
                std::filesystem::current_path() / "frame-failures" /
                (std::string(info->test_suite_name()) + "." + info->name() + ".png");
            if (harness->savePng(png)) std::cerr << "frame written to " << png << "\n";
        }
        releaseScene();
        harness.reset();
    }

    // Fixtures drop their views here, while the context is still alive.
    virtual void releaseScene() {}

    std::unique_ptr<FrameHarness> harness;
    // Tests that expect error lines (and check them themselves) set it.
    bool allowErrorLines = false;
};

// A frame's size in pixels: the parameter of fixtures drawn at several sizes.
struct FrameSize {
    int width;
    int height;
};

// A frame test drawn at the size of its parameter.
class SizedFrameTest : public FrameTest, public ::testing::WithParamInterface<FrameSize> {
  protected:
    FrameHarness::Options options() const override { return sized(GetParam().width, GetParam().height); }
};

}  // namespace marqo::testing
