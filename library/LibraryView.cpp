/*
 * Draws the library screen and turns input into a search, a scroll or a button press. The left
 * panel is built once from the configuration, while the document buttons follow the database: a
 * frame compares its version, makes buttons for new entries, then filters, sorts and places them
 * in a grid. Keys edit a search text behind a mutex, and update copies it first so that the filter
 * and the search box agree within a frame. The grid's height sets the scrollbar's range, and
 * scrolling moves only the documents node.
 */
#include "library/LibraryView.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <unordered_set>

#include "app/context/AppContext.h"
#include "engine/core/RenderingState.h"
#include "engine/resources/MeshBuilder.h"
#include "engine/resources/Texture.h"
#include "engine/scene/Font.h"
#include "engine/scene/Material.h"
#include "engine/scene/Node.h"
#include "engine/scene/RenderingBatcher.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/UiHud.h"
#include "foundation/base/Log.h"
#include "foundation/base/ProductStrings.h"
#include "foundation/base/TextConversion.h"
#include "library/DocLibraryButton.h"
#include "library/LibraryDatabase.h"
#include "library/LibraryDatabaseEntry.h"
#include "library/LibraryLabel.h"
#include "library/LibraryMaterials.h"
#include "library/TextLibraryButton.h"

namespace marqo {

namespace {

using FloatKey = Config::FloatKey;

// Writes only the diagonal and relies on a default Matrix4f being the identity.
brisel::Matrix4f scaleMatrix(float sx, float sy, float sz) {
    brisel::Matrix4f m;
    m.m[0] = sx;
    m.m[5] = sy;
    m.m[10] = sz;
    return m;
}

}  // namespace

// The panel is built after the constructor because the task needs a weak pointer to the finished
// shared object. A view dropped before the task runs gets no panel.
std::shared_ptr<LibraryView> LibraryView::create(const std::shared_ptr<AppContext>& ctx) {
    auto view = std::make_shared<LibraryView>(ctx);
    std::weak_ptr<LibraryView> weak = view;
    ctx->scheduler.runOrPost(1, [weak] {
        if (auto self = weak.lock()) self->buildLeftPanel();
    });
    return view;
}

LibraryView::LibraryView(const std::shared_ptr<AppContext>& ctx)
    : ViewGL(ctx, "libraryview", kLibrary),
      batcher(brisel::RenderingBatcher::create()),
      renderingState(brisel::RenderingState::create()),
      hud(briselui::ui_hud::create()),
      scrollbar(briselui::vertical_scrollbar::create(0)),
      layout(briselui::layout_nswe::create(0)),
      database(std::make_shared<LibraryDatabase>()) {
    scrollObserver = std::make_shared<briselui::scrollbar_observer>(
        briselui::scrollbar_observer{[this](double position) { onScroll(position); }});
    hud->layout = std::static_pointer_cast<briselui::layout>(layout);
    layout->east = std::static_pointer_cast<briselui::object>(scrollbar);
    scrollbar->width = 12.0f;
    scrollbar->trackMaterial = libraryMaterial(*appContext, "libraryview.scrollbar.track");
    scrollbar->trackHoverMaterial = libraryMaterial(*appContext, "libraryview.scrollbar.track.highlighted");
    scrollbar->thumbMaterial = libraryMaterial(*appContext, "libraryview.scrollbar.knob");
    scrollbar->thumbHoverMaterial = libraryMaterial(*appContext, "libraryview.scrollbar.knob.highlighted");
    scrollbar->addObserver(scrollObserver);
}

LibraryView::~LibraryView() {
    // The buttons take their nodes out of the scene; the scene goes with the view.
    docButtons.clear();
    controls.clear();
}

std::shared_ptr<brisel::Node> LibraryView::getRootNode() {
    if (!rootNode) rootNode = brisel::Node::createRoot();
    return rootNode;
}

// The document buttons hang below a node of their own so that onScroll can shift them with one
// matrix while the left panel, the background and the search box stay put.
std::shared_ptr<brisel::Node> LibraryView::getDocumentsNode() {
    if (!documentsNode) documentsNode = brisel::Node::createChild(getRootNode(), 0);
    return documentsNode;
}

std::wstring LibraryView::getSearchText() {
    std::lock_guard lock(searchMutex);
    return searchText;
}

// The task holds the database and the context but not the view, so an update can finish after the
// view is gone.
void LibraryView::scheduleUpdateDatabase() {
    appContext->scheduler.post([db = database, ctx = appContext] { db->update(ctx); }, 1);
}

// The guarded text is cleared at once. frameSearchText has no lock of its own, so it is renewed in
// the posted task, together with the box that shows it.
void LibraryView::onActivate() {
    {
        std::lock_guard lock(searchMutex);
        searchText.clear();
    }
    std::weak_ptr<ViewGL> weak = weak_from_this();
    appContext->scheduler.postTo(
        1,
        [weak] {
            const auto self = std::static_pointer_cast<LibraryView>(weak.lock());
            if (!self) return;
            self->frameSearchText = self->getSearchText();
            self->updateSearchBox();
            self->updateScrollbar();
        },
        1);
    scheduleUpdateDatabase();
    needsRedraw = true;
}

void LibraryView::buildLeftPanel() {
    Config& config = appContext->config;
    try {
        const float P = config.getCachedFloat(FloatKey::LibraryViewLeftPanelWidth);
        const float Cw = config.getCachedFloat(FloatKey::LibraryViewLeftPanelControlWidth);
        const float Ch = config.getCachedFloat(FloatKey::LibraryViewLeftPanelControlHeight);
        const float T = config.getCachedFloat(FloatKey::LibraryViewLeftPanelTopDistance);
        const float Cd = config.getCachedFloat(FloatKey::LibraryViewLeftPanelVerticalDistance);
        const nimbjson::json items = config.get("libraryView/leftPanel/controls");
        if (items.type() != nimbjson::Type::Array) {
            logError(
                "LibraryView: \"libraryView/leftPanel/controls\" is not a list; the left panel is empty");
            return;
        }
        // The top of the next slot, moved on only after an item is placed. With a top distance of
        // 20, a height of 40 and a gap of 10, the first centre is at 40, y becomes 70 and the
        // second centre is at 90. Items that are switched off, unknown or broken leave no gap.
        float y = T;
        size_t index = 0;
        for (const nimbjson::json& item : items.asArray()) {
            // Each item in its own guard: a broken one is logged and skipped, the rest are placed.
            try {
                if (item.has("feature") &&
                    !config.getBool("features/" + item.at("feature").asString(), false)) {
                    ++index;
                    continue;
                }
                const std::string type = item.at("type").asString();
                const float cx = P / 2;
                const float cy = y + Ch / 2;
                // Called only for buttons and labels, so a separator or version label needs no
                // "text".
                auto text = [&] {
                    return utf8FromWide(appContext->texts.getText(item.at("text").asWString()));
                };
                if (type == "button") {
                    controls.push_back(TextLibraryButton::create(appContext, animator, getRootNode(), text(),
                                                                 item.at("cmd").asString(), cx, cy, Cw, Ch));
                } else if (type == "label") {
                    controls.push_back(LibraryLabel::create(appContext, getRootNode(), text(), cx, cy));
                } else if (type == "versionLabel") {
                    controls.push_back(LibraryLabel::create(appContext, getRootNode(),
                                                            utf8FromWide(getVersionStringW()), cx, cy));
                } else if (type != "separator") {
                    ++index;
                    continue;
                }
                // A separator gets here with nothing made and so becomes an empty slot as high as
                // a control.
                y += Ch + Cd;
            } catch (const std::exception& e) {
                logError("LibraryView: left panel item " + std::to_string(index) + " skipped: " + e.what());
            }
            ++index;
        }
    } catch (const std::exception& e) {
        logError(std::string("LibraryView: the left panel cannot be built: ") + e.what());
    }
}

// New buttons are made before the grid is laid out, so they get their place in the same frame.
void LibraryView::update() {
    frameSearchText = getSearchText();
    updateScrollbar();
    updateBackground();
    updateDocButtons();
    relayoutDocButtons();
    updateSearchBox();
    hud->resize(briselui::rectangle{rect.left, rect.top, rect.right, rect.bottom});
}

void LibraryView::updateDocButtons() {
    // Read before the entries: one added in between is already part of this walk, and its higher
    // version only causes another walk later. In the opposite order it could be missed until the
    // next change.
    const int version = database->getVersion();
    if (version == lastDatabaseVersion) return;
    lastDatabaseVersion = version;
    // Compared by address, not uuid, so an entry that replaced another of the same uuid gets a
    // button of its own.
    std::unordered_set<const LibraryDatabaseEntry*> shown;
    for (const auto& button : docButtons)
        if (auto entry = button->getEntry()) shown.insert(entry.get());
    // Collected first and made into buttons after the walk, because forEachEntry holds the
    // database's mutex meanwhile.
    std::vector<std::shared_ptr<LibraryDatabaseEntry>> added;
    database->forEachEntry([&](const std::shared_ptr<LibraryDatabaseEntry>& entry) {
        if (shown.count(entry.get()) == 0) added.push_back(entry);
    });
    for (const auto& entry : added) {
        // Each button in its own guard: one that cannot be made is logged and left out.
        try {
            docButtons.push_back(DocLibraryButton::create(appContext, entry, getDocumentsNode()));
        } catch (const std::exception& e) {
            logError(std::string("LibraryView: a document button cannot be made: ") + e.what());
        }
    }
}

void LibraryView::relayoutDocButtons() {
    std::erase_if(docButtons, [](const auto& button) { return !button->getEntry(); });

    // Newest first, each time stamp read once; a button whose entry went meanwhile sorts first.
    struct Keyed {
        bool gone;
        int64_t timestamp;
        std::shared_ptr<DocLibraryButton> button;
    };
    // Another thread may change a time stamp during the sort, and comparisons that change their
    // answer break the sort's rules; these copies stay fixed. The buttons are moved out, so
    // docButtons holds empty pointers until they are put back after the sort.
    std::vector<Keyed> keyed;
    keyed.reserve(docButtons.size());
    for (auto& button : docButtons) {
        const auto entry = button->getEntry();
        keyed.push_back({!entry, entry ? entry->getTimestamp() : 0, std::move(button)});
    }
    // Stable, so buttons with equal time stamps do not swap places from frame to frame.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.gone || b.gone) return a.gone && !b.gone;
        return a.timestamp > b.timestamp;
    });
    for (size_t i = 0; i < keyed.size(); ++i) docButtons[i] = std::move(keyed[i].button);

    // Runs before the grid, which gives cells only to buttons that are not hidden.
    for (const auto& button : docButtons) button->applySearch(frameSearchText);

    Config& config = appContext->config;
    const float P = config.getCachedFloat(FloatKey::LibraryViewLeftPanelWidth);
    const float Bw = config.getCachedFloat(FloatKey::LibraryViewDocumentsButtonWidth);
    const float Bh = config.getCachedFloat(FloatKey::LibraryViewDocumentsButtonHeight);
    const float Gx = config.getCachedFloat(FloatKey::LibraryViewDocumentsVerticalDistance);
    const float Gy = config.getCachedFloat(FloatKey::LibraryViewDocumentsHorisontalDistance);
    // Columns must fit with their gaps, and a narrow view still gets one. For a view 1000 wide, a
    // panel of 200, buttons of 180 and gaps of 20, A is 800 and 780 / 200 gives 3 columns. The
    // first centre is the larger of 200 + 800 / 6 = 333 and 310, the least that keeps the gap to
    // the panel.
    const float A = rect.width() - P;
    const int columns = std::max(1, static_cast<int>((A - Gx) / (Bw + Gx)));
    const float x0 = std::max(P + A / (2.0f * static_cast<float>(columns)), P + Gx + Bw / 2);
    const float y0 = Bh / 2 + Gy;
    int visible = 0;
    for (const auto& button : docButtons) {
        if (button->isHidden()) continue;
        // With 3 columns the fifth visible button (visible is 4) lands in column 1 of row 1, both
        // counted from 0.
        button->setPosition(x0 + static_cast<float>(visible % columns) * (Bw + Gx),
                            y0 + static_cast<float>(visible / columns) * (Bh + Gy));
        ++visible;
    }
    // Rounds up: 7 buttons in 3 columns need (7 + 2) / 3 = 3 rows. With buttons 100 high and gaps
    // of 10, the height is 3 * 110 + 60 = 390.
    const int rows = (visible + columns - 1) / columns;
    contentHeight = static_cast<int>(static_cast<float>(rows) * (Bh + Gy) + y0);
    updateScrollbar();
}

void LibraryView::updateScrollbar() {
    const float H = rect.height();
    scrollbar->minimum = 0.0;
    // Only what does not fit can be scrolled: 390 pixels of content in a view of 300 give 90, and
    // content that fits gives 0.
    scrollbar->maximum = static_cast<double>(std::max(0, contentHeight - static_cast<int>(H)));
    scrollbar->page = static_cast<double>(H);
}

// The matrix is set from the position and not added to the last one, so repeated calls do not
// drift.
void LibraryView::onScroll(double position) {
    brisel::Matrix4f translation;
    translation.y() = static_cast<float>(-position);
    getDocumentsNode()->setLocalMatrix(translation);
}

// A positive delta moves the list down: position 100 and delta 30 give 70. The range is renewed
// before the position is assigned, so it matches the present content.
void LibraryView::scrollBy(int delta) {
    const double position = scrollbar->position.get() - delta;
    updateScrollbar();
    scrollbar->position = position;
}

void LibraryView::onMouseWheel(short delta, const MouseModifiers&, int, int) {
    scrollBy(delta);
}

void LibraryView::onMouseLeftDown(int x, int y, const MouseModifiers&) {
    // A press the hud takes reaches no button and starts no drag.
    if (hud->mouse_down(x, y)) return;
    for (const auto& control : controls) control->onMouseDown(x, y);
    for (const auto& button : docButtons)
        if (!button->isHidden()) button->onMouseDown(x, y);
    dragY = y;
}

void LibraryView::onMouseLeftUp(int x, int y, const MouseModifiers&) {
    if (hud->mouse_up(x, y)) return;
    for (const auto& control : controls) control->onMouseUp(x, y);
    for (const auto& button : docButtons)
        if (!button->isHidden()) button->onMouseUp(x, y);
    dragY.reset();
}

void LibraryView::onMouseMove(int x, int y, const MouseModifiers&) {
    // The drag point follows the mouse even when the hud takes the move; otherwise the next move
    // would scroll the skipped distance in one jump.
    int dragDelta = 0;
    if (dragY) {
        dragDelta = y - *dragY;
        dragY = y;
    }
    if (hud->mouse_move(x, y)) return;
    for (const auto& control : controls) control->onMouseMove(x, y);
    for (const auto& button : docButtons) button->onMouseMove(x, y);
    // Dragging the list down moves it down, as a wheel turn of that many pixels.
    if (dragY) scrollBy(dragDelta);
}

bool LibraryView::onKey(const KeyCombo& key) {
    const bool handled = editSearchText(key);
    requestRedraw();  // keys arrive on the UI thread: the search box shows them in the next frame
    return handled;
}

// Returns whether the key was used. The key code itself becomes the character, so letters are
// stored as capitals: A, B and then code 8 leave "A".
bool LibraryView::editSearchText(const KeyCombo& key) {
    std::lock_guard lock(searchMutex);
    const int code = key.key;
    // A key held with Ctrl or Alt is a shortcut (Ctrl+O opens), never search text.
    if (key.ctrl || key.alt) return false;
    if (code == 32 || (code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9')) {
        searchText.push_back(static_cast<wchar_t>(code));
        return true;
    }
    if (code == 8) {
        if (!searchText.empty()) searchText.pop_back();
        return true;
    }
    if (code == 27) {
        searchText.clear();
        return true;
    }
    return false;
}

void LibraryView::updateBackground() {
    if (!backgroundTried) {
        // Set before the lookup, so a missing picture is not looked up again in every frame.
        backgroundTried = true;
        backgroundTexture = libraryTexture(*appContext, "libraryview.background");
        if (backgroundTexture) {
            backgroundNode = brisel::Node::createChild(getRootNode(), 0);
            // Drawn with blending, as the buttons on it are: the picture is opaque, and one
            // draw state fewer is one shader build fewer before the first frame (a software
            // renderer compiles one per state).
            auto picture = brisel::Node::createChild(backgroundNode, brisel::Node::kTransparent);
            picture->setMesh(brisel::MeshBuilder().unitCXY(0));
            picture->setLocalMatrix(scaleMatrix(backgroundTexture->width(), backgroundTexture->height(), 1));
            picture->setMaterial(appContext->getMaterial("libraryview.background"), false);
        }
    }
    if (!backgroundNode) return;
    const float W = rect.width();
    const float H = rect.height();
    // The larger ratio fills the view and lets the rest run over the edges: a picture of 800 x 600
    // in a view of 1000 x 600 is scaled by 1.25 to 1000 x 750, losing 75 pixels above and below.
    const float s = std::max(H / backgroundTexture->height(), W / backgroundTexture->width());
    backgroundNode->setLocalMatrix(scaleMatrix(s, s, s));
    backgroundNode->setPosition(W / 2, H / 2, -0.99f);
}

void LibraryView::updateSearchBox() {
    // Rebuilt only when the text or the rectangle changed.
    if (shownSearchText && *shownSearchText == frameSearchText && shownSearchRect == rect) return;
    shownSearchText = frameSearchText;
    shownSearchRect = rect;
    if (searchNode) {
        searchNode->removeFromParent();
        searchNode.reset();
    }
    if (frameSearchText.empty()) return;
    searchNode = brisel::Node::createChild(getRootNode(), 0);
    searchNode->setPosition(10, rect.bottom - 10, 0.2f);
    if (const auto font = libraryMaterial(*appContext, "libraryview.search.text"))
        brisel::Font(font).createText(searchNode, frameSearchText, 1, 2, 0, 30);
    if (const auto band = libraryMaterial(*appContext, "libraryview.search.background")) {
        auto node = brisel::Node::createChild(searchNode, brisel::Node::kTransparent);
        node->setMesh(brisel::MeshBuilder().unitXY(0));
        node->setMaterial(band, false);
        node->setLocalMatrix(scaleMatrix(rect.width(), 50, 1));
        // The -10 undoes the text's left margin, and the small negative z keeps the band behind
        // the text.
        node->setPosition(-10, -40, -0.01f);
    }
}

void LibraryView::draw() {
    renderingState->clearColour = backgroundColour;
    // Without this, nodes collected for the last frame would be drawn again.
    batcher->clear();
    const int w = static_cast<int>(rect.width());
    const int h = static_cast<int>(rect.height());
    renderingState->setViewportSize(w, h);
    // One unit is one pixel and y grows downwards, as the grid and the panel assume.
    renderingState->projection = brisel::Matrix4f::orthographic(0, rect.width(), rect.height(), 0, -1, 1);
    renderingState->view = brisel::Matrix4f();
    renderingState->shadowsEnabled = false;
    renderingState->sortMode = 4;
    getRootNode()->collect(*batcher);
    batcher->render(renderingState);
    stats->addRenderedNodes(renderingState->drawnCount);
    hud->render();
}

}  // namespace marqo
