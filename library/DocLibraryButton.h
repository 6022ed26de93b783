#pragma once
// The button of one library document: its cover in a square at the left end, title, artist and
// file name to the right, and the command "OpenDocUuid <uuid>" on click. It follows later changes
// of its entry (title, artist, a cover arriving) through a listener that only asks the rendering
// thread for a rebuild; the next `update` rebuilds the texts that differ and, while no cover was
// set, the cover.
//
// Thread safety: made, searched, updated and destroyed on the rendering thread. The entry
// listener runs on the thread that changed the entry, with the entry's mutex held: it posts a
// task to queue 1 that holds the button weakly and touches nothing else. The destructor removes
// the listener under the entry's mutex, so no listener call is running once it has passed.

#include <memory>
#include <string>

#include "library/LibraryControl.h"

namespace brisel {
class Texture;
}

namespace marqo {

class LibraryDatabaseEntry;

class DocLibraryButton : public LibraryButton, public std::enable_shared_from_this<DocLibraryButton> {
  public:
    static std::shared_ptr<DocLibraryButton> create(const std::shared_ptr<AppContext>& ctx,
                                                    const std::shared_ptr<LibraryDatabaseEntry>& entry,
                                                    const std::shared_ptr<brisel::Node>& parent);
    ~DocLibraryButton() override;

    // Shows or hides the button by the upper-case search text (empty shows all); rebuilds when
    // that changed or the button is not built.
    void applySearch(const std::wstring& searchText);
    // Rebuilds from the entry when needed, then shows the button unless hidden.
    void update() override;
    // Moves the button's centre, keeping its depth.
    void setPosition(float x, float y);

    void onDBEntryUpdate(const std::shared_ptr<LibraryDatabaseEntry>& entry);

    std::shared_ptr<LibraryDatabaseEntry> getEntry() const { return entry.lock(); }
    bool isHidden() const { return hidden; }
    bool isBuilt() const { return built; }
    bool isCoverSet() const { return coverSet; }
    const std::string& getName() const { return name; }
    const std::string& getArtist() const { return artist; }
    const std::string& getFileName() const { return fileName; }
    std::shared_ptr<brisel::Node> getNameNode() const { return nameNode.lock(); }
    std::shared_ptr<brisel::Node> getArtistNode() const { return artistNode.lock(); }
    std::shared_ptr<brisel::Node> getCoverNode() const { return coverNode.lock(); }

  private:
    DocLibraryButton(std::shared_ptr<AppContext> ctx, const std::shared_ptr<LibraryDatabaseEntry>& entry);

    void buildNameText();
    void buildArtistText();
    void buildFileText();
    // One text of the button, left-aligned right of the cover square, squeezed to the room.
    void buildText(std::weak_ptr<brisel::Node>& slot, const std::string& text, const std::string& material,
                   float textHeight, float y);
    void setCover(const std::shared_ptr<brisel::Texture>& texture);

    std::weak_ptr<LibraryDatabaseEntry> entry;
    std::weak_ptr<brisel::Node> nameNode;
    std::weak_ptr<brisel::Node> artistNode;
    std::weak_ptr<brisel::Node> fileNode;
    std::weak_ptr<brisel::Node> coverNode;
    std::string name;
    std::string artist;
    std::string fileName;
    // `name` and `artist` as the search compares them (wide, ASCII letters upper case): made when
    // they change, not at every frame's search.
    std::wstring searchedName;
    std::wstring searchedArtist;
    bool built = false;
    bool coverSet = false;
    bool hidden = true;
    int listenerId = 0;
};

}  // namespace marqo
