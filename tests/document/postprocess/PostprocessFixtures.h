#pragma once
// Helpers for the post-processing tests: a scratch asset folder holding chord tables written by
// the test, log capture, and strokes given as shape keys.

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "document/model/Document.h"
#include "engine/assets/AssetManager.h"
#include "tests/document/model/ModelBuilders.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace marqo::testing {

// A fresh asset folder under the temp folder, removed again with the object.
class ScratchAssets {
  public:
    ScratchAssets()
        : root_("sv_postprocess"), manager_(std::make_shared<brisel::AssetManager>(root_.path().wstring())) {
        std::filesystem::create_directories(root_ / "chords");
    }

    // Writes "chords/<tuning>.json" with exactly these bytes.
    void writeTable(const std::string& tuning, const std::string& text) const {
        std::ofstream(root_ / "chords" / (tuning + ".json"), std::ios::binary) << text;
    }
    const std::shared_ptr<brisel::AssetManager>& manager() const { return manager_; }

  private:
    TempDir root_;
    std::shared_ptr<brisel::AssetManager> manager_;
};

// The asset folder of the repository, with the shipped chord tables.
inline std::shared_ptr<brisel::AssetManager> shippedAssets() {
    return std::make_shared<brisel::AssetManager>(
        (std::filesystem::path(SV_SOURCE_DIR) / "assets").wstring());
}

// Appends a stroke played as a shape key ("x,3,2,0,1,0": a fret or "x" per string, string 0
// first); an empty key appends a rest.
inline std::shared_ptr<Event> appendShape(const std::shared_ptr<Measure>& measure, int32_t positionTicks,
                                          const std::string& shape) {
    auto event = appendEvent(measure, positionTicks, 32768);
    int32_t string = 0;
    size_t begin = 0;
    while (begin < shape.size()) {
        size_t end = shape.find(',', begin);
        if (end == std::string::npos) end = shape.size();
        const std::string part = shape.substr(begin, end - begin);
        if (part != "x") appendNote(event, string, std::stoi(part));
        ++string;
        begin = end + 1;
    }
    return event;
}

}  // namespace marqo::testing
