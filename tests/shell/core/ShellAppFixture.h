#pragma once
// The windowed application as the shell's tests use it: over the repository's assets and a
// user configuration in a temporary folder of its own, the mixer on the null sound device. The
// test thread is the UI thread; the main window is made on demand.
//
// Thread safety: construct, pump and read on the test thread.

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "foundation/base/TextConversion.h"
#include "platform/system/AudioDevice.h"
#include "shell/core/WinApplication.h"
#include "shell/rendering/RenderingGLThread.h"
#include "tests/support/DisplayTest.h"
#include "tests/support/app/TestApplication.h"

namespace marqo::testing {

class ShellApp : public TestAppFolder, public WinApplication {
  public:
    explicit ShellApp(const std::string& userConfig = {})
        : TestAppFolder(userConfig, false),
          WinApplication(std::make_shared<brisel::AssetManager>(wideFromUtf8(SV_SOURCE_DIR "/assets")),
                         TestAppFolder::userConfigPath,
                         [](const platform::AudioFormat& format, platform::AudioDevice::DoneCallback done) {
                             return platform::openNullAudioDevice(format, std::move(done));
                         }) {}

    ~ShellApp() override {
        guard->close();
        if (mainWindow.window && mainWindow.window->handle != nullptr) mainWindow.window->destroy();
    }

    // The rendering thread `run` would make, for createMainWindow to attach.
    void attachRenderThread() { renderThread = RenderingGLThread::create(context); }

    // Runs GTK's loop (timers, posted messages) and both queues until `done` holds.
    bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 3000) {
        return ::marqo::testing::pumpUntil(
            [&] {
                context->scheduler.pump(1);
                return done();
            },
            timeoutMs);
    }
};

}  // namespace marqo::testing
