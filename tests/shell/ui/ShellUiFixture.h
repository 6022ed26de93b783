#pragma once
// A context for the shell's controls over a temporary asset folder: the test's own
// configuration and texts, the shipped icons, and test commands with scripted states that
// count their runs; and the image a toolbar button shows, to compare with its icons.
//
// Thread safety: a test command's state and run count carry their own mutex, since menus and
// toolbars query states from any thread.

#include <gtk/gtk.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/context/AppContext.h"
#include "app/context/Command.h"
#include "shell/ui/ToolbarButton.h"
#include "win32/window/Bitmap.h"
#include "win32/window/Controls.h"

namespace marqo::testing {

// The bytes of an image surface, row by row without padding.
inline std::vector<uint8_t> surfaceBytes(cairo_surface_t* surface) {
    std::vector<uint8_t> bytes;
    if (surface == nullptr || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) return bytes;
    cairo_surface_flush(surface);
    const int rowBytes = cairo_image_surface_get_width(surface) * 4;
    const unsigned char* pixels = cairo_image_surface_get_data(surface);
    for (int row = 0; row < cairo_image_surface_get_height(surface); ++row) {
        const unsigned char* start = pixels + row * cairo_image_surface_get_stride(surface);
        bytes.insert(bytes.end(), start, start + rowBytes);
    }
    return bytes;
}

// The image a toolbar button shows, as the bytes of its surface.
inline std::vector<uint8_t> toolbarImage(const ToolbarButton& button) {
    GtkWidget* image = gtk_button_get_image(GTK_BUTTON(button.nativeButton()->handle));
    if (image == nullptr || gtk_image_get_storage_type(GTK_IMAGE(image)) != GTK_IMAGE_SURFACE) return {};
    cairo_surface_t* surface = nullptr;
    g_object_get(image, "surface", &surface, nullptr);
    auto bytes = surfaceBytes(surface);
    if (surface != nullptr) cairo_surface_destroy(surface);
    return bytes;
}

inline std::vector<uint8_t> bitmapImage(const std::shared_ptr<nimbwin::Bitmap>& bitmap) {
    cairo_surface_t* surface = bitmap->makeSurface();
    auto bytes = surfaceBytes(surface);
    cairo_surface_destroy(surface);
    return bytes;
}

class ScriptedCommand final : public Command {
  public:
    explicit ScriptedCommand(std::string name) : names_{std::move(name)} {}

    const std::vector<std::string>& names() const override { return names_; }
    const std::string& help() const override { return help_; }
    void execute(Application*, const std::vector<std::string>& words) const override {
        std::lock_guard lock(mutex_);
        lastWords_ = words;
        ++runs_;
    }
    CommandState state(Application*, const std::vector<std::string>&) const override {
        std::lock_guard lock(mutex_);
        ++queries_;
        return state_;
    }

    void setState(const CommandState& state) {
        std::lock_guard lock(mutex_);
        state_ = state;
    }
    int runs() const {
        std::lock_guard lock(mutex_);
        return runs_;
    }
    int queries() const {
        std::lock_guard lock(mutex_);
        return queries_;
    }
    std::vector<std::string> lastWords() const {
        std::lock_guard lock(mutex_);
        return lastWords_;
    }

  private:
    std::vector<std::string> names_;
    std::string help_ = "- a test command";
    mutable std::mutex mutex_;
    CommandState state_{true, false, 0, true, {}};
    mutable int runs_ = 0;
    mutable int queries_ = 0;
    mutable std::vector<std::string> lastWords_;
};

// A temporary asset folder with "config/test.json" and "i18n/en.json" as given (and the shipped
// icons), removed again at the end.
class ShellAssets {
  public:
    ShellAssets(const std::string& configJson, const std::string& textsJson) {
        static std::atomic<int> counter{0};
        base_ = std::filesystem::temp_directory_path() /
                ("sv_shellui_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::remove_all(base_);
        std::filesystem::create_directories(base_ / "assets/config");
        std::filesystem::create_directories(base_ / "assets/i18n");
        std::ofstream(base_ / "assets/config/test.json") << configJson;
        std::ofstream(base_ / "assets/i18n/en.json") << textsJson;
        std::filesystem::copy(std::filesystem::path(SV_SOURCE_DIR) / "assets/icons", base_ / "assets/icons");
        auto assets = std::make_shared<brisel::AssetManager>((base_ / "assets").wstring());
        context = std::make_shared<AppContext>(assets, std::filesystem::path());
    }
    ~ShellAssets() {
        context.reset();
        std::filesystem::remove_all(base_);
    }
    ShellAssets(const ShellAssets&) = delete;
    ShellAssets& operator=(const ShellAssets&) = delete;

    std::shared_ptr<ScriptedCommand> addCommand(const std::string& name) {
        auto command = std::make_shared<ScriptedCommand>(name);
        context->commands->add(command);
        return command;
    }

    std::shared_ptr<AppContext> context;

  private:
    std::filesystem::path base_;
};

}  // namespace marqo::testing
