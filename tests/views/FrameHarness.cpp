/*
 * Builds a headless drawing setup, drives views through it by hand and reads the pixels back.
 * Construction makes the GL context first, then either borrows the given AppContext or makes one
 * over an asset folder and a temporary user folder. Input and the second half of `show` become
 * tasks on the rendering queue, so they take effect when that queue is pumped. The pixel helpers
 * read whatever the current GL context last drew, so a frame has to be drawn before them. Except
 * for the log queries, the harness's methods need `ready()` to be true.
 */
#include "tests/views/FrameHarness.h"

#include <GL/glew.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "engine/core/Cache.h"
#include "engine/scene/Material.h"
#include "engine/scene/Node.h"
#include "foundation/base/TextConversion.h"

namespace marqo::testing {

namespace fs = std::filesystem;

namespace {

constexpr int kUiQueue = 0;
constexpr int kRenderingQueue = 1;
// Pump rounds before a queue counts as drained (a task that re-posts itself never ends).
constexpr int kPumpRounds = 64;

// The process id keeps parallel test processes apart and the counter keeps harnesses within one
// process apart. A folder left by an earlier process with the same id is removed first, so each
// harness starts from an empty one.
fs::path makeTempRoot() {
    static std::atomic<int> counter{0};
    fs::path root = fs::temp_directory_path() /
                    ("sv-frames-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(root);
    fs::create_directories(root);
    return root;
}

}  // namespace

// The bounds are inclusive and alpha counts like the other channels: with tolerance 2, 100 matches
// 102 but not 103.
bool Rgba::near(const Rgba& o, int tolerance) const {
    return std::abs(r - o.r) <= tolerance && std::abs(g - o.g) <= tolerance &&
           std::abs(b - o.b) <= tolerance && std::abs(a - o.a) <= tolerance;
}

// Rounds to the nearest byte, so 0.5 gives 127.5 and then 128. Nothing is clamped: a channel above
// 1 gives a value above 255.
Rgba rgbaOf(const brisel::Vector4f& c) {
    const auto byte = [](float v) { return static_cast<int>(std::lround(v * 255)); };
    return {byte(c.x), byte(c.y), byte(c.z), byte(c.w)};
}

fs::path FrameHarness::shippedAssets() {
    return fs::path(SV_SOURCE_DIR) / "assets";
}

FrameHarness::FrameHarness(const Options& options) {
    gl = HeadlessGlContext::create(options.width, options.height, whyNot);
    if (!gl) return;
    brisel::Cache::instance()->releaseGlResources();

    // The lambda holds its own reference to the clock, not to the harness, and hands every caller
    // the same clock.
    ViewGL::setTimerSource([clock = clock] { return clock; });
    // With a borrowed context, `assetFolder`, `userConfig` and `tempRoot` stay empty, so the
    // destructor has no folder to delete.
    if (options.context) {
        context = options.context;
        context->scheduler.pump(kUiQueue);
        context->scheduler.pump(kRenderingQueue);
        return;
    }
    tempRoot = makeTempRoot();
    assetFolder = shippedAssets();
    if (!options.testAssets.empty()) {
        assetFolder = tempRoot / "assets";
        fs::create_directories(assetFolder);
        for (const char* folder : {"config", "shaders", "fonts", "hud", "strip", "i18n"}) {
            if (fs::exists(shippedAssets() / folder))
                fs::copy(shippedAssets() / folder, assetFolder / folder, fs::copy_options::recursive);
        }
        // Runs after the folder copies so that a test file overwrites the shipped one of the same
        // path. Parent folders are made here because a path such as "mesh/note.obj" lies outside
        // the copied folders.
        for (const auto& [path, text] : options.testAssets) {
            fs::create_directories((assetFolder / path).parent_path());
            std::ofstream(assetFolder / path, std::ios::binary) << text;
        }
    }
    // Only the folder is made; config.json itself is not written here.
    fs::create_directories(tempRoot / "user");
    userConfig = tempRoot / "user" / "config.json";

    auto assets = std::make_shared<brisel::AssetManager>(wideFromUtf8(assetFolder.string()));
    context = std::make_shared<AppContext>(assets, userConfig);
    // The test thread plays both the UI and the rendering thread.
    context->scheduler.pump(kUiQueue);
    context->scheduler.pump(kRenderingQueue);
}

// The order matters. Pending rendering tasks run and queued GL resources go while the GL context
// exists, then the harness drops its AppContext reference, and the cache is emptied before the GL
// context itself is destroyed.
FrameHarness::~FrameHarness() {
    ViewGL::setTimerSource({});
    if (gl) {
        pumpRendering();
        brisel::Cache::instance()->releaseQueuedGlResources();
    }
    context.reset();
    if (gl) brisel::Cache::instance()->releaseGlResources();
    gl.reset();
    if (!tempRoot.empty()) {
        // The error_code overload keeps a failed removal from throwing out of the destructor,
        // which would end the test process.
        std::error_code ec;
        fs::remove_all(tempRoot, ec);
    }
}

bool FrameHarness::newContext() {
    // The size is read before the reset because the old context is the only place that holds it.
    const int width = gl->width();
    const int height = gl->height();
    gl.reset();
    gl = HeadlessGlContext::create(width, height, whyNot);
    if (!gl) return false;
    brisel::Cache::instance()->releaseGlResources();
    return true;
}

void FrameHarness::frame(ViewGL& view) {
    context->scheduler.pump(kRenderingQueue);
    brisel::Cache::instance()->releaseQueuedGlResources();
    view.render();
    // Waits until GL has completed the drawing, so time measured around a frame includes it.
    glFinish();
}

void FrameHarness::pumpUi() {
    // All rounds run even when the queue is already empty; there is no early exit.
    for (int i = 0; i < kPumpRounds; ++i) context->scheduler.pump(kUiQueue);
}

void FrameHarness::pumpRendering() {
    for (int i = 0; i < kPumpRounds; ++i) context->scheduler.pump(kRenderingQueue);
}

// The task shares ownership of the view, so the view lives at least until the task has run. The
// redraw flag is set before the call, which leaves the handler the last word on it.
void FrameHarness::post(const std::shared_ptr<ViewGL>& view, std::function<void(ViewGL&)> call) {
    context->scheduler.postTo(
        kRenderingQueue,
        [view, call = std::move(call)] {
            view->needsRedraw = true;
            call(*view);
        },
        0);
}

void FrameHarness::leftDown(const std::shared_ptr<ViewGL>& view, int x, int y, MouseModifiers m) {
    post(view, [=](ViewGL& v) { v.onMouseLeftDown(x, y, m); });
}

void FrameHarness::leftUp(const std::shared_ptr<ViewGL>& view, int x, int y, MouseModifiers m) {
    post(view, [=](ViewGL& v) { v.onMouseLeftUp(x, y, m); });
}

void FrameHarness::move(const std::shared_ptr<ViewGL>& view, int x, int y, MouseModifiers m) {
    post(view, [=](ViewGL& v) { v.onMouseMove(x, y, m); });
}

void FrameHarness::wheel(const std::shared_ptr<ViewGL>& view, short delta, int x, int y, MouseModifiers m) {
    // The view's slot takes the modifiers before the position, unlike this method.
    post(view, [=](ViewGL& v) { v.onMouseWheel(delta, m, x, y); });
}

Rect FrameHarness::fullRect() const {
    return {0, 0, static_cast<float>(gl->width()), static_cast<float>(gl->height())};
}

void FrameHarness::show(const std::shared_ptr<ViewGL>& view, std::shared_ptr<WindowWrapper> wrapper) {
    const Rect r = fullRect();
    view->setWindowWrapper(std::move(wrapper));
    view->onActivate();
    view->relayoutTo(r);
    context->scheduler.postTo(
        kRenderingQueue,
        [view, r] {
            view->needsRedraw = true;
            view->relayoutTo(r);
        },
        1);
    pumpRendering();
}

std::vector<uint8_t> FrameHarness::readFrame() const {
    std::vector<uint8_t> rows(static_cast<size_t>(gl->width()) * gl->height() * 4);
    // Rows must be packed without padding to fit the buffer. At width 321 a row is 1284 bytes; an
    // alignment of 8 would stretch it to 1288 and write past the end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, gl->width(), gl->height(), GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // GL's rows start at the bottom; turn them so that row 0 is the top.
    std::vector<uint8_t> out(rows.size());
    const size_t stride = static_cast<size_t>(gl->width()) * 4;
    for (int y = 0; y < gl->height(); ++y)
        std::copy_n(rows.begin() + static_cast<std::ptrdiff_t>((gl->height() - 1 - y) * stride), stride,
                    out.begin() + static_cast<std::ptrdiff_t>(y * stride));
    return out;
}

// Flips y for GL: at height 200, y 0 reads GL row 199. The point must lie inside the frame, as GL
// leaves values outside it undefined.
Rgba FrameHarness::pixel(int x, int y) const {
    uint8_t p[4] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, gl->height() - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2], p[3]};
}

// The rectangle is clipped to the frame, and the frame is read once instead of once per pixel.
int FrameHarness::countNear(int x0, int y0, int x1, int y1, const Rgba& colour, int tolerance) const {
    const std::vector<uint8_t> frame = readFrame();
    int count = 0;
    for (int y = std::max(0, y0); y < std::min(y1, gl->height()); ++y)
        for (int x = std::max(0, x0); x < std::min(x1, gl->width()); ++x) {
            const uint8_t* p = &frame[(static_cast<size_t>(y) * gl->width() + x) * 4];
            if (Rgba{p[0], p[1], p[2], p[3]}.near(colour, tolerance)) ++count;
        }
    return count;
}

// Compares with the unclipped area, so a rectangle reaching outside the frame gives false: 10 x 10
// with 2 columns outside counts at most 80 of 100. An empty rectangle gives true.
bool FrameHarness::allNear(int x0, int y0, int x1, int y1, const Rgba& colour, int tolerance) const {
    return countNear(x0, y0, x1, y1, colour, tolerance) == (x1 - x0) * (y1 - y0);
}

// Draws without pumping the queue, unlike `frame`. Fetching the result waits for GL to finish the
// query, and overlapping surfaces can count the same pixel more than once.
int64_t FrameHarness::samplesPassed(ViewGL& view) {
    GLuint query = 0;
    glGenQueries(1, &query);
    glBeginQuery(GL_SAMPLES_PASSED, query);
    view.render();
    glEndQuery(GL_SAMPLES_PASSED);
    GLuint64 samples = 0;
    glGetQueryObjectui64v(query, GL_QUERY_RESULT, &samples);
    glDeleteQueries(1, &query);
    return static_cast<int64_t>(samples);
}

bool FrameHarness::savePng(const fs::path& path) const {
    std::vector<uint8_t> frame = readFrame();
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(gl->width());
    image.height = static_cast<png_uint_32>(gl->height());
    image.format = PNG_FORMAT_RGBA;
    std::error_code ec;
    // A failure here is ignored because the write below then fails and returns false.
    fs::create_directories(path.parent_path(), ec);
    return png_image_write_to_file(&image, path.c_str(), 0, frame.data(), 0, nullptr) != 0;
}

std::vector<std::string> FrameHarness::errorLines() const {
    std::vector<std::string> out;
    for (const std::string& line : log.snapshot()) {
        const bool engine = line.starts_with("Brisel") && line.find(" E: ") != std::string::npos;
        if (engine || line.starts_with("Strumvane E: ")) out.push_back(line);
    }
    return out;
}

std::vector<std::shared_ptr<brisel::Node>> findNodes(const std::shared_ptr<brisel::Node>& root,
                                                     const std::function<bool(const brisel::Node&)>& match) {
    std::vector<std::shared_ptr<brisel::Node>> out;
    if (!root) return out;
    std::vector<std::shared_ptr<brisel::Node>> stack{root};
    while (!stack.empty()) {
        auto node = stack.back();
        stack.pop_back();
        if (match(*node)) out.push_back(node);
        const auto& children = node->getChildren();
        // Children are pushed last to first so that the first is popped next: for A, B the stack
        // gets B, then A, and A's subtree is visited before B.
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
    }
    return out;
}

std::vector<std::shared_ptr<brisel::Node>> nodesWithMaterial(const std::shared_ptr<brisel::Node>& root,
                                                             const std::string& materialName) {
    return findNodes(root, [&](const brisel::Node& node) {
        // Nodes without a material are skipped before the name is read.
        return node.getMaterial() && node.getMaterial()->name == materialName;
    });
}

Point3 worldPosition(const std::shared_ptr<brisel::Node>& node) {
    const brisel::Matrix4f& world = node->getWorldMatrix();
    // The translation sits in the fourth column of a row-major matrix, hence indices 3, 7 and 11.
    return {world.m[3], world.m[7], world.m[11]};
}

// Returns a copy of the first match, so changing it does not alter the node.
std::optional<brisel::Uniform> uniformOf(const brisel::Node& node, const std::string& name) {
    for (const brisel::Uniform& uniform : node.getUniforms())
        if (uniform.name == name) return uniform;
    return std::nullopt;
}

}  // namespace marqo::testing
