#pragma once
// The application: the platform-neutral heart of the program. It builds the shared context
// that every screen and long task receives; everything that needs the operating system (here:
// showing the progress of an audio conversion) is a virtual operation that the platform's
// application implements. One exists per process.
//
// Thread safety: built and destroyed on the UI thread; `context` does not change afterwards
// and may be read from any thread. Each operation says where it may be called.

#include <filesystem>
#include <memory>

#include "app/context/AppContext.h"

namespace marqo {

class AudioConverter;

class Application {
  public:
    // Builds the context from the asset folder and the user's "config.json".
    Application(std::shared_ptr<brisel::AssetManager> assets, const std::filesystem::path& userConfigPath);
    virtual ~Application() = default;

    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Opens the progress dialog of a running conversion, which polls the converter's progress
    // text. UI thread; also called when starting the conversion failed (the text then holds the
    // error message).
    virtual void showFFmpegProgress(const std::shared_ptr<AudioConverter>& converter) = 0;

    std::shared_ptr<AppContext> context;
};

}  // namespace marqo
