#pragma once
// For the 3D fretboard's scene tests that need no GL context: an AppContext over the shipped
// assets with a user configuration of the test's own (JSON text merged over the shipped one), the
// calling thread owning the rendering queue; a measure-time stand-in; tracks of any string count;
// colour readers.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/context/AppContext.h"
#include "audio/TimeZoomController.h"
#include "engine/core/Animation.h"
#include "engine/resources/Mesh.h"
#include "engine/scene/Material.h"
#include "engine/scene/Node.h"
#include "foundation/base/TextConversion.h"
#include "tests/document/model/ModelBuilders.h"
#include "tests/support/LogCapture.h"
#include "tests/views/FrameHarness.h"
#include "views/FretBoard.h"
#include "views/MeasureTimes.h"

namespace marqo::testing {

class Scene3dContext {
  public:
    explicit Scene3dContext(const std::string& userJson = "{}") {
        std::string pattern = (std::filesystem::temp_directory_path() / "sv-scene3d-XXXXXX").string();
        dir = ::mkdtemp(pattern.data());
        std::ofstream(dir / "config.json") << userJson;
        auto assets =
            std::make_shared<brisel::AssetManager>(wideFromUtf8(FrameHarness::shippedAssets().string()));
        context = std::make_shared<AppContext>(assets, dir / "config.json");
        context->scheduler.pump(1);
    }
    ~Scene3dContext() {
        context->scheduler.pump(1);
        context.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    Scene3dContext(const Scene3dContext&) = delete;
    Scene3dContext& operator=(const Scene3dContext&) = delete;

    LogCapture log;
    std::filesystem::path dir;
    std::shared_ptr<AppContext> context;
};

// A board setting: the shipped ones with numFrets 3, firstFretSize 2, fretSizeFactor 0.5 and
// inlay "0020" unless `marqo3dView` (JSON members) replaces them.
inline std::string boardConfig(const std::string& members = "") {
    return R"({"marqo3dView": {"numFrets": 3, "firstFretSize": 2, "fretSizeFactor": 0.5, "inlay": "0020")" +
           (members.empty() ? std::string() : ", " + members) + "}}";
}

class FixedMeasure : public MeasureTimes {
  public:
    explicit FixedMeasure(int64_t begin) : beginMs(begin) {}
    int64_t getBeginMs() const override { return beginMs; }
    int64_t beginMs;
};

// A one-track document of 1000 ms measures (4/4: a quarter is 65536 ticks, 250 ms).
inline std::shared_ptr<Document> documentWithStrings(int strings, int measures = 1) {
    auto doc = makeDocument(std::vector<int64_t>(static_cast<size_t>(measures), 1000));
    doc->tracks[0]->tuning.assign(static_cast<size_t>(strings), 40);
    return doc;
}

inline brisel::Vector4f colourOf(const brisel::Node& node) {
    auto u = uniformOf(node, "color");
    if (!u) return {-1, -1, -1, -1};
    return {u->values[0], u->values[1], u->values[2], u->values[3]};
}

inline bool near(const brisel::Vector4f& a, const brisel::Vector4f& b, float tolerance = 1e-5F) {
    return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance &&
           std::abs(a.z - b.z) <= tolerance && std::abs(a.w - b.w) <= tolerance;
}

// Scale factors of a node's local matrix (its diagonal).
inline Point3 scaleOf(const brisel::Node& node) {
    const auto& m = node.getLocalMatrix().m;
    return {m[0], m[5], m[10]};
}

}  // namespace marqo::testing
