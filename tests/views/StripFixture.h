#pragma once
// Test support of the 2D tablature strip: an application context over a temporary asset folder
// (the shipped configuration, shaders and fonts with a material file of flat colours for every
// material the strip names under the prefix "t"), small songs built the way the importer builds
// them, and scene queries by material name and glyph text. No GL context is needed: nothing is
// drawn.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/context/AppContext.h"
#include "audio/TimeZoomController.h"
#include "document/model/Document.h"
#include "engine/resources/Atlas.h"
#include "engine/resources/Texture.h"
#include "engine/scene/Material.h"
#include "engine/scene/Node.h"
#include "foundation/base/TextConversion.h"
#include "tests/document/model/ModelBuilders.h"
#include "tests/views/FrameHarness.h"
#include "views/MeasureConfig.h"

namespace marqo::testing {

// Flat-colour quads and shipped-font texts for every material the strip reads under prefix `p`,
// and the unprefixed lock materials. Quads get distinct colours a pixel probe can tell apart.
inline std::string stripTestMaterials(const std::string& p) {
    std::string out = R"(version 2
define flatV shaders/flat.vert
define flatF shaders/flat.frag
define texV shaders/textured.vert
define texF shaders/textured.frag

@test.background.color
shader %flatV %flatF
uniform color RGB 0 0 0
)";
    const auto flat = [&](const std::string& name, const std::string& rgb) {
        out += "\n@" + name + "\nshader %flatV %flatF\nuniform color RGB " + rgb + "\n";
    };
    const auto font = [&](const std::string& name) {
        out += "\n@" + name +
               "\nshader %texV %texF\nfont atlas fonts/sans\nuniform color RGB 255 255 255\nuniform tex0 "
               "int 0\n"
               "uniform texUmin0 float 0\nuniform texUrange0 float 1\nuniform texVmin0 float 0\n"
               "uniform texVrange0 float 1\n";
    };
    flat(p + ".measure.barline", "255 0 0");
    flat(p + ".measure.beat", "0 0 255");
    flat(p + ".measure.string", "255 255 255");
    flat(p + ".measure.palmmute.background", "40 40 40");
    flat(p + ".measure.note.tremolo", "50 50 50");
    for (const char* piece :
         {".note.duration", ".note.duration.left", ".note.duration.right", ".note.duration.middle"})
        flat(p + piece, "255 255 255");
    flat(p + ".note.ph.background", "60 60 60");
    flat(p + ".note.bend", "70 70 70");
    flat(p + ".note.bend.prebend", "80 80 80");
    flat(p + ".note.slide", "90 90 90");
    flat(p + ".note.slidein", "100 100 100");
    flat(p + ".note.vibrato", "110 110 110");
    flat("overview.lock", "120 120 120");
    for (const char* f : {".track.tuning.font", ".track.name.font", ".measure.sectionname.font",
                          ".measure.palmmute.font", ".chord.chordname.font", ".lyric.font",
                          ".note.frets.font", ".note.frets.muted.font", ".note.ph.font"})
        font(p + f);
    font("overview.debug.lock.text");
    return out;
}

// A temporary asset folder and user configuration with an application context over them.
class StripAssets {
  public:
    // `userConfig` is the user configuration file's JSON text.
    explicit StripAssets(const std::string& userConfig = "{}",
                         const std::string& materials = stripTestMaterials("t")) {
        namespace fs = std::filesystem;
        static std::atomic<int> counter{0};
        root = fs::temp_directory_path() /
               ("sv-strip-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::remove_all(root);
        fs::create_directories(root / "assets");
        fs::create_directories(root / "user");
        for (const char* folder : {"config", "shaders", "fonts", "i18n"})
            fs::copy(FrameHarness::shippedAssets() / folder, root / "assets" / folder,
                     fs::copy_options::recursive);
        std::ofstream(root / "assets" / "materials.mdb") << materials;
        std::ofstream(root / "user" / "config.json") << userConfig;
        auto assets = std::make_shared<brisel::AssetManager>(wideFromUtf8((root / "assets").string()));
        context = std::make_shared<AppContext>(assets, root / "user" / "config.json");
    }
    ~StripAssets() {
        context.reset();
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    StripAssets(const StripAssets&) = delete;
    StripAssets& operator=(const StripAssets&) = delete;

    std::filesystem::path root;
    std::shared_ptr<AppContext> context;
};

// One 4/4 measure of 4000 ms (a quarter is 1000 ms) in a six-string track; at 40 pixels per
// second a quarter is 40 px wide.
struct StripSong {
    static constexpr int32_t kQuarter = 65536;

    StripSong() : StripSong(std::vector<int64_t>{4000}) {}
    explicit StripSong(const std::vector<int64_t>& lengths) {
        document = makeDocument(lengths);
        track = document->tracks[0];
        measure = track->measures[0];
    }
    std::shared_ptr<Event> event(int32_t quarter, int32_t quarters = 1, size_t measureIndex = 0) {
        return appendEvent(track->measures[measureIndex], quarter * kQuarter, quarters * kQuarter);
    }
    // Fills the caches and resolves the links, as the importer ends.
    void share() { document->prepareForSharing(); }

    std::shared_ptr<Document> document;
    std::shared_ptr<Track> track;
    std::shared_ptr<Measure> measure;
    std::shared_ptr<TimeZoomController> zoom = TimeZoomController::create(40, 10, 400);
};

// The characters of the glyph nodes below `node`, in order, read back from their sprites.
inline std::wstring glyphText(const std::shared_ptr<brisel::Node>& node) {
    std::wstring out;
    for (const auto& glyph : findNodes(node, [](const brisel::Node& n) { return !n.textures.empty(); })) {
        const auto& texture = glyph->textures[0];
        for (const auto& [name, rect] : texture->atlas->sprites) {
            if (rect.umin == texture->umin && rect.vmin == texture->vmin && rect.urange == texture->urange) {
                out += static_cast<wchar_t>(std::stoul(name));
                break;
            }
        }
    }
    return out;
}

// The text nodes (parents of a glyph container) below `root` whose glyphs use that font.
inline std::vector<std::shared_ptr<brisel::Node>> textNodes(const std::shared_ptr<brisel::Node>& root,
                                                            const std::string& fontMaterial) {
    return findNodes(root, [&](const brisel::Node& n) {
        for (const auto& child : n.getChildren()) {
            if (child->getMaterial() && child->getMaterial()->name == fontMaterial && child->textures.empty())
                return true;
        }
        return false;
    });
}

// The node's local scale along x and y and its translation.
struct Placement {
    float sx, sy, x, y, z;
};
inline Placement placementOf(const brisel::Node& node) {
    const auto& m = node.getLocalMatrix().m;
    return {m[0], m[5], m[3], m[7], m[11]};
}

}  // namespace marqo::testing
