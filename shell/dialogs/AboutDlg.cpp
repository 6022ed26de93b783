/*
 * Fills the about dialog with its text and paints its splash and logo, which are loaded and scaled
 * in scheduler tasks so that painting does not wait for them. Creating the dialog starts a
 * numbered showing and asks for the splash; painting asks for whatever size of picture it lacks.
 * The tasks put their results in a shared block under its lock and invalidate the window, and the
 * next paint draws them. A result whose showing number is no longer current is dropped, so tasks
 * need the shared block but never the dialog itself.
 */
#include "shell/dialogs/AboutDlg.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "app/context/AppContext.h"
#include "foundation/base/ProductStrings.h"
#include "foundation/base/TextConversion.h"
#include "win32/dialogs/BitmapLoaders.h"
#include "win32/dialogs/Dialog.h"
#include "win32/window/Bitmap.h"
#include "win32/window/Controls.h"
#include "win32/window/PaintDC.h"
#include "win32/window/Window.h"

namespace marqo {

namespace {

const char* const kSeparator = " ----------------------------------- ";

// Appends the file with every line ended by CR LF, whatever endings it has; a file that cannot be
// opened adds nothing.
void appendFileLines(std::string& text, const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) return;
    std::string line;
    while (std::getline(in, line)) {
        // Without this a CR LF file would come out with a doubled carriage return on each line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        text += line + "\r\n";
    }
    // A final line break yields one more, empty line (as the text-mode reading of the file).
    in.clear();
    // The seek works only because the state was cleared first: the loop ends with the fail bit
    // set. A file "a" gives one line break, "a" with a final line break gives two; an empty file
    // has position 0 and skips the step back.
    in.seekg(0, std::ios::end);
    if (in.tellg() > 0) {
        in.seekg(-1, std::ios::end);
        char last = 0;
        if (in.get(last) && last == '\n') text += "\r\n";
    }
}

void appendSeparatorBlock(std::string& text) {
    text += "\r\n";
    text += kSeparator;
    text += "\r\n\r\n";
}

// The area of a control of the dialog, in whole pixels.
AboutDlg::Size areaSize(const nimblayout::Widget& widget) {
    // The difference is truncated, not the edges: from 10.6 to 110.5 is 99.9 and gives 99, where
    // truncated edges would give 100.
    return {static_cast<int>(std::trunc(widget.right - widget.left)),
            static_cast<int>(std::trunc(widget.bottom - widget.top))};
}

// Invalidates the window of the showing, on the UI thread, when that showing is still open.
void invalidateLater(nimbtask::Scheduler& scheduler, const std::shared_ptr<AboutDlg::Pictures>& shared,
                     uint64_t showing) {
    scheduler.postTo(
        0,
        [shared, showing] {
            std::shared_ptr<nimbwin::Window> window;
            {
                std::lock_guard lock(shared->lock);
                // Tested again here because the dialog may have been closed, or opened anew,
                // between the posting and the running of this task.
                if (!shared->shown || shared->showing != showing) return;
                window = shared->window.lock();
            }
            // Called after the lock is released, since painting takes the same lock.
            if (window) window->invalidate();
        },
        0);
}

// Crops the splash to the target's aspect (centred vertically, from the left edge) and scales
// it so that it covers the target.
std::shared_ptr<nimbwin::Bitmap> coverScaled(nimbwin::Bitmap& splash, double targetWidth,
                                             double targetHeight) {
    const double w = splash.width(), h = splash.height();
    if (w <= 0 || h <= 0 || targetWidth <= 0 || targetHeight <= 0) return nullptr;
    // The larger ratio makes both sides reach the target. A splash of 800 x 600 for a target of
    // 400 x 200 has ratios 0.5 and 0.33, so the scale is 0.5; the crop runs from row 100 to row
    // 500 over the full width, and 800 x 400 scales to 400 x 200.
    const double scale = std::max(targetWidth / w, targetHeight / h);
    nimbwin::Rect crop{0, static_cast<int>(std::trunc((h * scale / 2 - targetHeight / 2) / scale)),
                       static_cast<int>(std::trunc(targetWidth / scale)),
                       static_cast<int>(std::trunc((targetHeight / 2 + h * scale / 2) / scale))};
    auto cropped = splash.crop(crop);
    return cropped ? cropped->scaled(static_cast<float>(scale)) : nullptr;
}

}  // namespace

AboutDlg::AboutDlg(std::shared_ptr<AppContext> context) : DialogBase(std::move(context)) {}

AboutDlg::~AboutDlg() {
    // Ends the showing, so tasks still queued find it out of date; they hold the shared block,
    // which outlives the dialog for them.
    close();
}

std::string AboutDlg::aboutText(const std::filesystem::path& folder) {
    std::string text;
    appendFileLines(text, folder / "LICENSE");
    appendSeparatorBlock(text);
    text += getProductName() + " is written by The Strumvane authors.\r\n";
    if (!kHomePageUrl.empty()) text += "Home page: " + std::string(kHomePageUrl) + "\r\n";
    appendSeparatorBlock(text);
    appendFileLines(text, folder / "3rdParty");
    return text;
}

void AboutDlg::onCreate(nimbui::Dialog& created) {
    created.getButton("ok-button")->setOnClick([this] { close(); });
    created.getStaticText("appname-text")->setTextW(getProductNameW());
    created.getStaticText("appversion-text")->setText("version: " + getVersionStringWithDate());
    created.getEdit("info-text")->setText(aboutText());

    uint64_t showing = 0;
    {
        std::lock_guard lock(shared->lock);
        // The number is raised and the old pictures dropped before any task is posted, so what an
        // earlier showing asked for cannot end up in this one.
        showing = ++shared->showing;
        shared->shown = true;
        shared->window = created.window;
        shared->splash.reset();
        shared->scaledSplash.reset();
        shared->logo.reset();
        // The wanted sizes must be reset with the pictures: a dialog reopened at the same size
        // would otherwise seem to have asked already and stay without them.
        shared->splashWanted = {};
        shared->logoWanted = 0;
    }
    created.window->setOnBufferedDraw([this](std::shared_ptr<nimbwin::PaintDC>& dc) { onDraw(*dc); });

    nimbtask::Scheduler* scheduler = &context->scheduler;
    std::shared_ptr<Pictures> pictures = shared;
    // The scheduler outlives every task it runs, so the task may post through it.
    scheduler->post(
        [scheduler, pictures, showing] {
            auto splash = nimbui::loadPngBitmap("assets/splash.png");
            scheduler->postTo(
                0,
                [pictures, showing, splash] {
                    std::shared_ptr<nimbwin::Window> window;
                    {
                        std::lock_guard lock(pictures->lock);
                        if (!pictures->shown || pictures->showing != showing) return;
                        // Only the unscaled splash is stored here; the paint that follows finds it
                        // and asks for the scaled copy.
                        pictures->splash = splash;
                        window = pictures->window.lock();
                    }
                    if (window) window->invalidate();
                },
                0);
        },
        0);
}

void AboutDlg::close() {
    DialogBase::close();
    {
        std::lock_guard lock(shared->lock);
        shared->shown = false;
        // Raised here as well as on creation because the first check of the scaling task looks at
        // the number alone; after a close it then skips the scaling.
        ++shared->showing;
        shared->window.reset();
        shared->splash.reset();
        shared->scaledSplash.reset();
        shared->logo.reset();
    }
}

void AboutDlg::onDraw(nimbwin::PaintDC& dc) {
    if (!dialog || !dialog->window) return;
    nimbtask::Scheduler* scheduler = &context->scheduler;
    // Held for the whole paint, so the pictures cannot change while they are drawn. Tasks
    // therefore do their loading and scaling outside the lock.
    std::lock_guard lock(shared->lock);
    if (!shared->shown) return;
    ++shared->paintCount;

    const nimbwin::Rect client = dialog->window->getClientRect();
    const nimbwin::COLORREF face = nimbwin::systemColor(nimbwin::SystemColor::ButtonFace);
    // Pen and brush get the same colour, so the background has no visible outline.
    dc.setDCBrushColor(face);
    dc.setDCPenColor(face);
    dc.selectDCBrush();
    dc.selectDCPen();
    dc.rectangle({0, 0, client.width(), client.height()});

    const uint64_t showing = shared->showing;
    if (auto splashArea = dialog->getControl("splash-image")) {
        const Size area = areaSize(*splashArea);
        const double w = splashArea->right - splashArea->left, h = splashArea->bottom - splashArea->top;
        // A copy is asked for once per area size: the copy's own size comes out of truncating
        // arithmetic and need not equal the target, so the area it was made for is what counts.
        if (shared->splash && shared->splashWanted != area) {
            shared->splashWanted = area;
            std::shared_ptr<nimbwin::Bitmap> splash = shared->splash;
            std::shared_ptr<Pictures> pictures = shared;
            // The copy is made a fifth wider than the area: an area 500 wide asks for 600.
            const double tw = w + w / 5, th = h;
            scheduler->post(
                [scheduler, pictures, showing, splash, area, tw, th] {
                    {
                        std::lock_guard lock(pictures->lock);
                        // Saves the scaling when the dialog was closed or the area changed while
                        // the task waited.
                        if (pictures->showing != showing || pictures->splashWanted != area) return;
                    }
                    auto scaled = coverScaled(*splash, tw, th);
                    bool current = false;
                    {
                        std::lock_guard lock(pictures->lock);
                        if (!pictures->shown || pictures->showing != showing) return;
                        pictures->scaledSplash = scaled;
                        // Out of date when the area changed meanwhile: stored, painted by the
                        // next paint, while the newer copy is made.
                        current = pictures->splashWanted == area;
                    }
                    if (current) invalidateLater(*scheduler, pictures, showing);
                },
                0);
        }
        if (auto scaled = shared->scaledSplash) {
            const int left = static_cast<int>(std::trunc(splashArea->left));
            const int top = static_cast<int>(std::trunc(splashArea->top));
            // Centred on the area, so a wider copy sticks out equally on both sides: 600 over 500
            // starts 50 pixels left of it. After a size change the previous copy is drawn until
            // the new one arrives.
            dc.drawBitmap(left + (area.width - scaled->width()) / 2,
                          top + (area.height - scaled->height()) / 2, scaled);
        }
    }

    if (auto logoArea = dialog->getControl("logo-image")) {
        const int width = areaSize(*logoArea).width;
        // Unlike the splash, a logo of another width is not drawn; its place stays empty until one
        // of the right width is loaded.
        if (shared->logo && shared->logo->width() == width) {
            dc.alphaBlend(static_cast<int>(std::trunc(logoArea->left)),
                          static_cast<int>(std::trunc(logoArea->top)), shared->logo, 255);
        } else if (shared->logoWanted != width && width > 0) {
            // Noted before posting, so further paints at this width do not ask for the same logo
            // again.
            shared->logoWanted = width;
            std::shared_ptr<Pictures> pictures = shared;
            scheduler->post(
                [scheduler, pictures, showing, width] {
                    auto logo = nimbui::loadSvgBitmap("assets/icon.svg", width);
                    {
                        std::lock_guard lock(pictures->lock);
                        if (!pictures->shown || pictures->showing != showing) return;
                        pictures->logo = logo;
                    }
                    invalidateLater(*scheduler, pictures, showing);
                },
                0);
        }
    }
}

}  // namespace marqo
