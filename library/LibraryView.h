#pragma once
// The library screen, the first screen the program shows: a left panel of configured buttons and
// labels, to its right a scrolling grid of one document button per known document (newest
// first), a background picture over the whole view, a vertical scroll bar in a 2D overlay on the
// right and, while the user types, the search text in a band at the bottom. Letters, digits and
// space typed here filter the documents (held with Ctrl or Alt they are shortcuts instead); the panel's
// buttons are how this screen opens and imports. The documents come from the view's own database, updated on
// a worker each time the view is activated.
//
// Thread safety: `create` and the constructor, `onActivate` and `onKey` run on the UI thread;
// the left panel, `update`, `draw`, the mouse operations and `onScroll` on the rendering thread,
// which alone touches the scene, the buttons and the scroll bar. `searchText` is shared: it is
// guarded by `searchMutex`, and the rendering thread works on a copy taken once per frame.
// `onActivate` hands its scene work (search box, scroll bar) to queue 1. Tasks the view posts hold
// it weakly and do nothing once it is gone.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "views/ViewGL.h"

namespace brisel {
class Node;
class RenderingBatcher;
class RenderingState;
class Texture;
}  // namespace brisel

namespace briselui {
class ui_hud;
class vertical_scrollbar;
class layout_nswe;
struct scrollbar_observer;
}  // namespace briselui

namespace marqo {

class DocLibraryButton;
class LibraryControl;
class LibraryDatabase;

class LibraryView : public ViewGL {
  public:
    // Makes the view and hands the building of its left panel to the rendering thread.
    static std::shared_ptr<LibraryView> create(const std::shared_ptr<AppContext>& ctx);
    explicit LibraryView(const std::shared_ptr<AppContext>& ctx);
    ~LibraryView() override;

    void onActivate() override;
    void onMouseLeftDown(int x, int y, const MouseModifiers& modifiers) override;
    void onMouseLeftUp(int x, int y, const MouseModifiers& modifiers) override;
    void onMouseWheel(short delta, const MouseModifiers& modifiers, int x, int y) override;
    void onMouseMove(int x, int y, const MouseModifiers& modifiers) override;
    bool onKey(const KeyCombo& key) override;
    void update() override;
    void draw() override;

    // Drops the buttons of vanished entries, sorts newest first, filters and places the grid.
    void relayoutDocButtons();
    std::shared_ptr<brisel::Node> getRootNode();
    std::shared_ptr<brisel::Node> getDocumentsNode();

    // ---- for tests and the benchmark (rendering thread) ----
    const std::vector<std::shared_ptr<DocLibraryButton>>& getDocButtons() const { return docButtons; }
    const std::vector<std::shared_ptr<LibraryControl>>& getControls() const { return controls; }
    int getContentHeight() const { return contentHeight; }
    std::wstring getSearchText();
    std::shared_ptr<LibraryDatabase> getDatabase() const { return database; }
    std::shared_ptr<briselui::vertical_scrollbar> getScrollbar() const { return scrollbar; }
    std::shared_ptr<brisel::Node> getSearchNode() const { return searchNode; }

  private:
    // Types, deletes or clears the search text for the key; true when the key was one of those.
    bool editSearchText(const KeyCombo& key);
    void scheduleUpdateDatabase();
    void updateDocButtons();
    void buildLeftPanel();
    void updateBackground();
    void updateSearchBox();
    void updateScrollbar();
    void onScroll(double position);
    void scrollBy(int delta);

    std::shared_ptr<brisel::Node> rootNode;
    std::shared_ptr<brisel::Node> documentsNode;
    std::shared_ptr<brisel::Node> backgroundNode;
    std::shared_ptr<brisel::Node> searchNode;
    std::shared_ptr<brisel::Texture> backgroundTexture;
    std::shared_ptr<brisel::RenderingBatcher> batcher;
    std::shared_ptr<brisel::RenderingState> renderingState;
    std::shared_ptr<briselui::ui_hud> hud;
    std::shared_ptr<briselui::vertical_scrollbar> scrollbar;
    std::shared_ptr<briselui::layout_nswe> layout;
    std::mutex searchMutex;
    std::wstring searchText;
    // The rendering thread's copy of `searchText` for the current frame.
    std::wstring frameSearchText;
    std::shared_ptr<LibraryDatabase> database;
    int lastDatabaseVersion = -1;
    std::vector<std::shared_ptr<LibraryControl>> controls;
    std::vector<std::shared_ptr<DocLibraryButton>> docButtons;
    int contentHeight = 0;
    std::optional<int> dragY;
    std::shared_ptr<briselui::scrollbar_observer> scrollObserver;
    // The background was looked for (once; a missing picture is logged once and left out).
    bool backgroundTried = false;
    // What the search box shows now, so it is rebuilt only when that changes.
    std::optional<std::wstring> shownSearchText;
    Rect shownSearchRect;
};

}  // namespace marqo
