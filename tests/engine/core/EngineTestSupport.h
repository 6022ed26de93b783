#pragma once
// Helpers of the engine tests: captured engine log lines, a temporary asset folder, stand-in
// resource pointers, and a fixture that draws on a headless context.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetManager.h"
#include "engine/core/Cache.h"
#include "foundation/base/TextConversion.h"
#include "tests/platform/gl/GlTestContext.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace brisel::testing {

// Every log line written while it lives.
using CapturedLog = marqo::testing::LogCapture;

// A folder of asset files, removed with the object.
class TempAssets {
  public:
    TempAssets()
        : root_("sv_engine_assets"),
          manager_(std::make_shared<AssetManager>(marqo::wideFromUtf8(root_.path().string()))) {}

    void write(const std::string& relativePath, const std::string& text) const {
        const std::filesystem::path path = root_ / relativePath;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    const std::shared_ptr<AssetManager>& manager() const { return manager_; }

  private:
    marqo::testing::TempDir root_;
    std::shared_ptr<AssetManager> manager_;
};

// A pointer of a resource type that the cache only counts and never dereferences: it shares the
// use count of a small owner object, so it is "held" exactly as long as copies of it exist, and
// the returned weak pointer tells when the last copy is gone.
template <class T>
std::shared_ptr<T> standIn(std::weak_ptr<void>* watch = nullptr) {
    auto owner = std::make_shared<int>(0);
    if (watch) *watch = owner;
    return std::shared_ptr<T>(owner, static_cast<T*>(nullptr));
}

// A test that draws. The context is made before each test; afterwards the process-wide cache
// forgets the GL objects of the context that goes away.
class EngineGlTest : public marqo::testing::GlContextTest {
  protected:
    void TearDown() override {
        if (context) Cache::instance()->releaseGlResources();
    }
};

}  // namespace brisel::testing
