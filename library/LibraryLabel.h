#pragma once
// A left-panel text of the library screen (a heading, the version). It takes no mouse input,
// and its nodes stay in the scene when it goes.
//
// Thread safety: rendering thread only, as every library control.

#include <memory>
#include <string>

#include "library/LibraryControl.h"

namespace marqo {

class LibraryLabel : public LibraryControl {
  public:
    using LibraryControl::LibraryControl;

    static std::shared_ptr<LibraryLabel> create(const std::shared_ptr<AppContext>& ctx,
                                                const std::shared_ptr<brisel::Node>& parent,
                                                const std::string& text, float x, float y);

    const std::wstring& getText() const { return text; }
    std::shared_ptr<brisel::Node> getNode() const { return node.lock(); }

  private:
    void buildText();

    std::weak_ptr<brisel::Node> node;
    std::weak_ptr<brisel::Node> textNode;
    std::wstring text;
};

}  // namespace marqo
