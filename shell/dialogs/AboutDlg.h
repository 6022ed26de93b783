#pragma once
// The about dialog: the product name, the version with its date, a scrolling text (the licence
// from "LICENSE", the authors, the notices of "3rdParty"), a splash picture scaled to cover its
// area and the logo rendered from its SVG at its area's width. Files are read relative to the
// working directory (the installation folder).
//
// The pictures are made on workers. Those tasks never hold the dialog object: they reach the
// bitmaps, the lock and the mark of the showing they belong to through the shared state, and
// hand their result to the UI queue, so a task ending after the dialog closed, was shown anew
// or the program ended finds its showing gone and does nothing.
//
// Thread safety: the dialog object lives on the UI thread; `Pictures` is shared with the
// worker tasks, its mutex guards every field but the paint count.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "shell/dialogs/DialogBase.h"

namespace nimbwin {
class Bitmap;
class PaintDC;
class Window;
}  // namespace nimbwin
namespace nimbtask {
class Scheduler;
}

namespace marqo {

class AboutDlg : public DialogBase {
  public:
    // A pixel size of an area, or of the area a copy was made for.
    struct Size {
        int width = 0;
        int height = 0;
        bool operator==(const Size&) const = default;
    };

    // What the worker tasks of a showing share with the dialog.
    struct Pictures {
        std::mutex lock;
        uint64_t showing = 0;  // raised by every showing and close: older tasks see it changed
        bool shown = false;
        std::weak_ptr<nimbwin::Window> window;
        std::shared_ptr<nimbwin::Bitmap> splash;
        std::shared_ptr<nimbwin::Bitmap> scaledSplash;
        std::shared_ptr<nimbwin::Bitmap> logo;
        Size splashWanted;  // the splash area a copy was last asked for (0 x 0: none asked)
        int logoWanted = 0;
        std::atomic<int64_t> paintCount{0};
    };

    explicit AboutDlg(std::shared_ptr<AppContext> context);
    // Closes: tasks still running find their showing gone.
    ~AboutDlg() override;

    std::string definitionPath() const override { return "ui/about.json"; }
    void close() override;

    // The text of "info-text": the lines of `folder`/"LICENSE", a separator block, the authors,
    // a separator block, the lines of `folder`/"3rdParty"; every line ends in CR LF. A file
    // that cannot be read adds no lines.
    static std::string aboutText(const std::filesystem::path& folder = ".");

    const std::shared_ptr<Pictures>& pictures() const { return shared; }

  protected:
    void onCreate(nimbui::Dialog& created) override;

  private:
    void onDraw(nimbwin::PaintDC& dc);

    std::shared_ptr<Pictures> shared = std::make_shared<Pictures>();
};

}  // namespace marqo
