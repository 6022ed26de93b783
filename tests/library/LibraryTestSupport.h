#pragma once
// Helpers of the library tests and benchmark: a temporary folder, a context over the shipped
// assets with a user file of its own, and ".svd" files written by the project's writer (or,
// for index variants the writer never makes, through the zip writer directly).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/context/AppContext.h"
#include "document/model/CoverImg.h"
#include "document/model/Document.h"
#include "document/storage/DocumentWriter.h"
#include "document/zip/ZipWriteData.h"
#include "engine/assets/AssetManager.h"
#include "foundation/base/TextConversion.h"
#include "tests/engine/PngTestSupport.h"
#include "tests/support/TempDir.h"

namespace marqo::librarytest {

namespace fs = std::filesystem;

using testing::TempDir;

// A context over the shipped assets whose user file is "<dir>/config.json".
inline std::shared_ptr<AppContext> makeContext(const fs::path& dir) {
    auto assets = std::make_shared<brisel::AssetManager>(wideFromUtf8(SV_SOURCE_DIR "/assets"));
    return std::make_shared<AppContext>(assets, dir / "config.json");
}

// A square PNG of one colour.
inline std::vector<uint8_t> solidPng(uint32_t side, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> rgba(size_t(side) * side * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = r;
        rgba[i + 1] = g;
        rgba[i + 2] = b;
        rgba[i + 3] = 255;
    }
    return testing::encodePngAs<std::vector<uint8_t>>(side, side, rgba);
}

// Writes documents with saveDocument; the writer records each in its own configuration, not in
// the configuration under test.
class SvdWriter {
  public:
    SvdWriter() : context(makeContext(dir.path())) {}

    // A document with that title and artist (and a cover when given) saved to `path`; its uuid.
    std::string write(const fs::path& path, const std::string& title, const std::string& artist,
                      const std::vector<uint8_t>& coverPng = {}) {
        auto doc = Document::create();
        doc->addMeasureHeader();
        doc->measureHeaders[0]->lenMs = 2000;
        doc->addTrack();
        doc->tabFileData = {'G', 'P', 0, 1, 2, 0xFF};
        doc->tabFileType = "gp5";
        doc->docInfo.title = title;
        doc->docInfo.artist = artist;
        if (!coverPng.empty()) doc->setCoverImg(CoverImg::create(coverPng, "cover.png", CoverImg::kPng));
        doc->prepareForSharing();
        fs::create_directories(path.parent_path());
        saveDocument(*doc, context->config, path);
        return doc->uuid;
    }

  private:
    TempDir dir;
    std::shared_ptr<AppContext> context;
};

// A container holding only "index.json" with that text (and a cover entry when given).
inline void writeIndexOnly(const fs::path& path, const std::string& indexJson,
                           const std::vector<uint8_t>& coverPng = {}) {
    fs::create_directories(path.parent_path());
    auto zip = ziparch::ZipWriteData::create();
    if (!coverPng.empty()) zip->addBinaryEntry("cover.png", coverPng);
    zip->addTextEntry("index.json", indexJson);
    zip->save(fromU8String(path.u8string()));
}

}  // namespace marqo::librarytest
