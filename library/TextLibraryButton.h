#pragma once
// A left-panel button of the library screen: one centred text on the face.
//
// Thread safety: rendering thread only, as every library control.

#include <memory>
#include <string>

#include "library/LibraryControl.h"

namespace brisel {
class Animator;
}

namespace marqo {

class TextLibraryButton : public LibraryButton {
  public:
    using LibraryButton::LibraryButton;

    // The animator is accepted for the panel's sake and not used.
    static std::shared_ptr<TextLibraryButton> create(const std::shared_ptr<AppContext>& ctx,
                                                     const std::shared_ptr<brisel::Animator>& animator,
                                                     const std::shared_ptr<brisel::Node>& parent,
                                                     const std::string& text, const std::string& command,
                                                     float x, float y, float width, float height);

    const std::string& getText() const { return text; }

  private:
    void buildText();

    std::weak_ptr<brisel::Node> textNode;
    std::string text;
};

}  // namespace marqo
