#pragma once
// Converts a backing track in any format other than MP3 into "converted.mp3" in the per-user
// folder, through the ffmpeg program the user configured ("ffmpeg/path", "ffmpeg/args").
// Everything ffmpeg writes is collected into the progress text that the progress dialog shows.
//
// Thread safety: convert runs on the UI thread; the reader task runs on a worker and calls
// `done` there; the progress text is guarded by `mutex` and may be read from any thread.
// The application may be gone when ffmpeg ends (the workers belong to the context, which outlives
// it): `app` is used only inside convert and nothing of it is kept, so the end of a conversion
// reaches the application only through `done`, which must go through the application's guard.

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace marqo {

class ApplicationBase;
struct AppContext;

class AudioConverter : public std::enable_shared_from_this<AudioConverter> {
  public:
    using Done = std::function<void(const std::filesystem::path&)>;

    // The process-wide converter, made on first use.
    static std::shared_ptr<AudioConverter> instance();

    virtual ~AudioConverter() = default;

    // Starts converting `input`; true when ffmpeg was started. False when no ffmpeg is configured
    // (the caller then opens the ffmpeg settings), when it could not be started, or when a
    // conversion is already running. `done` gets the converted file once ffmpeg has ended with
    // success and written it; after a failure it is not called and the progress text says why.
    virtual bool convert(ApplicationBase* app, const std::filesystem::path& input, Done done) = 0;

    std::string getProgressText();

  protected:
    std::mutex mutex;
    std::string progressText;
};

class WinAudioConverter final : public AudioConverter {
  public:
    bool convert(ApplicationBase* app, const std::filesystem::path& input, Done done) override;

    // The steps of convert with its surroundings passed in, so tests can drive them.
    bool start(AppContext& context, const std::string& program, const std::wstring& argsTemplate,
               const std::filesystem::path& input, const std::filesystem::path& output, Done done,
               const std::function<void()>& showProgress);

    bool isRunning() const { return running.load(); }

  private:
    void appendProgress(const std::string& text);

    std::atomic<bool> running{false};
};

// Splits the argument template into words once: blanks separate words, double quotes group
// (and are removed). Then the first "${input}" and the first "${output}" are replaced inside
// their words, so each path reaches ffmpeg as (part of) one argument and can never add options.
std::vector<std::wstring> buildConverterArguments(const std::wstring& argsTemplate, const std::wstring& input,
                                                  const std::wstring& output);

}  // namespace marqo
