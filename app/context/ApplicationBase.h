#pragma once
// The part of the application that the lower layers (audio, storage, post-processing) need:
// the shared context and the two operating-system operations they call. The application of
// app/core derives from it and adds the rest; the platform's application implements them.
//
// Thread safety: built and destroyed on the UI thread; `context` does not change afterwards and
// may be read from any thread. Each operation says where it may be called.

#include <filesystem>
#include <memory>

#include "app/context/AppContext.h"

namespace marqo {

class AudioConverter;

class ApplicationBase {
  public:
    // Builds the context from the asset folder and the user's "config.json".
    ApplicationBase(std::shared_ptr<brisel::AssetManager> assets,
                    const std::filesystem::path& userConfigPath);
    virtual ~ApplicationBase() = default;

    ApplicationBase(const ApplicationBase&) = delete;
    ApplicationBase& operator=(const ApplicationBase&) = delete;

    // Opens the progress dialog of a running conversion, which polls the converter's progress
    // text. UI thread; also called when starting the conversion failed (the text then holds the
    // error message).
    virtual void showFFmpegProgress(const std::shared_ptr<AudioConverter>& converter) = 0;
    // Makes the UI thread pump its queue 0 soon. Any thread.
    virtual void wakeUpUiThread() = 0;

    std::shared_ptr<AppContext> context;
};

}  // namespace marqo
