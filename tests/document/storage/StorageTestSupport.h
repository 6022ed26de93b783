/*
 * Builds the inputs of the storage tests and reads back what they saved. makeConfig and
 * makeDocument supply what saveDocument needs, and the entry readers open the finished archive by
 * path. A reader is opened anew for each call, so a test that saves twice to one path sees the
 * latest contents.
 */
#pragma once
// Helpers of the storage tests: temporary folders, a configuration over a small asset folder,
// fixture files, hand-made documents and a log capture.

#include <gtest/gtest.h>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "document/model/Document.h"
#include "document/zip/ZipReadData.h"
#include "engine/assets/AssetManager.h"
#include "foundation/config/Config.h"
#include "foundation/json/Json.h"
#include "foundation/json/Parser.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace marqo::storagetest {

namespace fs = std::filesystem;

using testing::TempDir;

// Replaces existing contents. The stream is a temporary, so it is flushed and closed when the
// statement ends and the file can be read straight away.
inline void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A missing file gives an empty vector, not an error. The stream buffer iterators read raw bytes,
// where formatted reading would skip whitespace.
inline std::vector<uint8_t> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline fs::path fixturePath(const std::string& name) {
    return fs::path(SV_SOURCE_DIR) / "tests/document/storage/fixtures" / name;
}

inline std::vector<uint8_t> fixture(const std::string& name) {
    std::vector<uint8_t> bytes = readFile(fixturePath(name));
    // An absent fixture would otherwise pass as empty input. EXPECT is used because the ASSERT
    // form cannot return from a function that has a result.
    EXPECT_FALSE(bytes.empty()) << name;
    return bytes;
}

// A configuration whose asset folder holds one file with `assetJson`, and whose user file lives
// in `dir`.
inline std::unique_ptr<Config> makeConfig(const TempDir& dir,
                                          const std::string& assetJson = R"({"maxDocLibrarySize": 50})") {
    // Has to come before the write, since opening a file for output does not create its folders.
    fs::create_directories(dir / "assets/config");
    writeFile(dir / "assets/config/app.json", assetJson);
    auto assets = std::make_shared<brisel::AssetManager>((dir / "assets").wstring());
    return std::make_unique<Config>(assets, dir / "config.json");
}

// A document of three 4/4 measures (2000, 1500 and 1000 ms) with stand-in tablature bytes.
inline std::shared_ptr<Document> makeDocument() {
    auto doc = Document::create();
    const int64_t lengths[] = {2000, 1500, 1000};
    for (int64_t len : lengths) {
        const uint64_t i = doc->addMeasureHeader();
        doc->measureHeaders[i]->lenMs = len;
    }
    doc->addTrack();
    // The zero and 0xFF bytes would expose a copy that treats the data as text.
    doc->tabFileData = {'G', 'P', 0, 1, 2, 0xFF};
    doc->tabFileType = "gp5";
    // Filled directly, without touching docInfo.isSet, so the song information counts as imported.
    doc->docInfo.title = "Title";
    doc->docInfo.artist = "Artist";
    doc->docInfo.album = "Album";
    doc->prepareForSharing();
    return doc;
}

inline std::vector<std::string> entryNames(const fs::path& path) {
    return ziparch::ZipReadData::openFile(path.string())->entryNames();
}

inline std::vector<uint8_t> readEntry(const fs::path& path, const std::string& name) {
    return ziparch::ZipReadData::openFile(path.string())->readEntry(name);
}

inline std::string readEntryText(const fs::path& path, const std::string& name) {
    const std::vector<uint8_t> bytes = readEntry(path, name);
    return std::string(bytes.begin(), bytes.end());
}

inline nimbjson::json readEntryJson(const fs::path& path, const std::string& name) {
    // Kept in a variable so that the text outlives the parser working on it.
    const std::string text = readEntryText(path, name);
    return nimbjson::Parser(text).parse();
}

using marqo::testing::LogCapture;

}  // namespace marqo::storagetest
