#pragma once
// The controls of the library screen: `LibraryControl`, the base of everything the view offers
// mouse input to, and `LibraryButton`, a control with a nine-patch face that grows to 110 % under
// the pointer, shrinks to 90 % while pressed and runs its command line when a press is released
// over it. Each control owns a small subtree of scene nodes below a parent node the view gives it;
// the nodes belong to the scene, the control holds them weakly.
//
// Thread safety: made, laid out, updated, fed with mouse input and destroyed on the rendering
// thread. A click's command line runs later on the UI thread (posted with copies of the line and
// the context, so it needs nothing of the button).

#include <memory>
#include <string>

namespace brisel {
class Node;
struct TextSize;
}  // namespace brisel

namespace marqo {

struct AppContext;

class LibraryControl {
  public:
    explicit LibraryControl(std::shared_ptr<AppContext> ctx) : context(std::move(ctx)) {}
    virtual ~LibraryControl() = default;
    LibraryControl(const LibraryControl&) = delete;
    LibraryControl& operator=(const LibraryControl&) = delete;

    // Pixels of the view, x to the right, y downwards. The base does nothing.
    virtual void onMouseMove(int, int) {}
    virtual void onMouseDown(int, int) {}
    virtual void onMouseUp(int, int) {}

  protected:
    const std::shared_ptr<AppContext> context;
};

class LibraryButton : public LibraryControl {
  public:
    enum State { kNormal = 0, kHover = 1, kPressed = 2 };

    using LibraryControl::LibraryControl;
    // Takes the button's nodes out of the scene (on the rendering thread).
    ~LibraryButton() override;

    void onMouseMove(int x, int y) override;
    void onMouseDown(int x, int y) override;
    void onMouseUp(int x, int y) override;
    // The hover or press scale.
    virtual void update();

    // Makes the nodes and the face, centred at (x, y) under `parent`. A face material that is
    // missing or has no texture leaves the face out (logged once).
    void build(const std::shared_ptr<brisel::Node>& parent, float x, float y, float width, float height);
    // Within half the size (whole pixels, integer halves) of the face's centre, ends included.
    bool hitTest(int x, int y);
    void setCommand(const std::string& line) { command = line; }

    int getState() const { return state; }
    const std::string& getCommand() const { return command; }
    std::shared_ptr<brisel::Node> getPositionNode() const { return positionNode.lock(); }
    std::shared_ptr<brisel::Node> getScaleNode() const { return scaleNode.lock(); }
    std::shared_ptr<brisel::Node> getFaceNode() const { return faceNode.lock(); }

  protected:
    std::weak_ptr<brisel::Node> positionNode;
    std::weak_ptr<brisel::Node> scaleNode;
    std::weak_ptr<brisel::Node> faceNode;
    std::string command;
    float width = 0;
    float height = 0;
    int state = kNormal;
};

// A text centred on a node of the caller's choice (the buttons' and labels' shared piece). With
// `maxLineWidth` above 0 only the leading characters whose lines stay within it are built.
std::shared_ptr<brisel::Node> makeLibraryText(AppContext& ctx, const std::shared_ptr<brisel::Node>& parent,
                                              const std::string& material, const std::wstring& text,
                                              int hAlign, int vAlign, float height, float x, float y, float z,
                                              brisel::TextSize* size = nullptr, float maxLineWidth = 0);

}  // namespace marqo
