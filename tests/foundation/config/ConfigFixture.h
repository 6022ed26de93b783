/*
 * Builds Config objects over files that a test writes itself. A test calls asset or user first and
 * then makeConfig, because the new Config reads the files at once. Calling makeConfig again gives
 * a second Config on the same user file, which shows what a save really left on disk.
 */
#pragma once
// A temporary asset root and a temporary user folder for configuration tests, with every log
// line captured.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/assets/AssetManager.h"
#include "foundation/base/Limits.h"
#include "foundation/base/Log.h"
#include "foundation/config/Config.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace marqo::testing {

namespace fs = std::filesystem;

class ConfigFixture : public ::testing::Test {
  protected:
    // The user file is only named here and not created, so a test starts without one unless it
    // calls user.
    void SetUp() override {
        assetRoot = base / "assets";
        userFolder = base / "user";
        fs::create_directories(assetRoot / "config");
        fs::create_directories(userFolder);
        userFile = userFolder / "config.json";
    }

    static void writeFile(const fs::path& path, const std::string& content) {
        fs::create_directories(path.parent_path());
        // The temporary stream closes at the end of the statement, so the content can be read as
        // soon as the method returns.
        std::ofstream(path, std::ios::binary) << content;
    }
    static std::string readFile(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void asset(const std::string& relative, const std::string& content) {
        writeFile(assetRoot / relative, content);
    }
    void user(const std::string& content) { writeFile(userFile, content); }

    // Each call makes a new manager, so two Config objects from one test do not share it.
    std::shared_ptr<brisel::AssetManager> assets() const {
        return std::make_shared<brisel::AssetManager>(assetRoot.wstring());
    }
    std::unique_ptr<Config> makeConfig() { return std::make_unique<Config>(assets(), userFile); }

    // Whether a line reads exactly `line`.
    bool logged(const std::string& line) const {
        const std::vector<std::string> all = capture.snapshot();
        return std::find(all.begin(), all.end(), line) != all.end();
    }
    // Matches only the start of a line, for messages whose remainder varies; logged needs the
    // whole text.
    std::vector<std::string> linesStartingWith(const std::string& prefix) const {
        return capture.withPrefix(prefix);
    }
    std::string quoted(const fs::path& p) const { return quotePathForLog(p.string()); }

    TempDir base{"sv_config"};
    fs::path assetRoot;
    fs::path userFolder;
    fs::path userFile;
    LogCapture capture;
};

}  // namespace marqo::testing
