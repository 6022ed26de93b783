#pragma once
// Edits the two settings the audio converter runs ffmpeg with: the program's path
// ("ffmpeg/path") and its argument line ("ffmpeg/args", where "${input}" and "${output}" stand
// for the files). OK stores both only when the line holds both placeholders (else an error box,
// and the dialog stays); the path is stored as typed, also empty. "Reset" puts back the shipped
// argument line and stores nothing. "Search" looks for a trusted "ffmpeg" (FFmpegSearch.h) on a
// worker and puts its path into the edit.
//
// The search task never holds the dialog object: it reaches the stop flag and the path edit of
// the showing it belongs to through the shared state, so closing the dialog stops it and a path
// found after the close (or after the program ended) goes nowhere.
//
// Thread safety: the dialog object lives on the UI thread; `Search` is shared with the search
// tasks (atomic stop flag; its mutex guards the rest).

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "shell/dialogs/DialogBase.h"

namespace nimbwin {
class Edit;
}
namespace nimbtask {
class Scheduler;
}

namespace marqo {

class FFmpegSettingsDlg : public DialogBase {
  public:
    struct Search {
        std::atomic<bool> stop{false};
        std::mutex lock;
        uint64_t showing = 0;               // guarded by lock
        std::weak_ptr<nimbwin::Edit> path;  // guarded by lock; read on the UI thread
    };

    explicit FFmpegSettingsDlg(std::shared_ptr<AppContext> context) : DialogBase(std::move(context)) {}
    // Closes: a running search stops and its result goes nowhere.
    ~FFmpegSettingsDlg() override { close(); }

    std::string definitionPath() const override { return "ui/ffmpeg-settings.json"; }
    void show(const std::shared_ptr<nimbwin::Window>& owner);
    void close() override;

    void onOk();
    void onSearch();
    void onResetParameters();

    // Any thread: hands the path to the UI thread, where it fills the path edit of the showing
    // when that showing is still open.
    static void ffmpegFound(nimbtask::Scheduler& scheduler, const std::shared_ptr<Search>& search,
                            uint64_t showing, const std::filesystem::path& path);

  protected:
    void onCreate(nimbui::Dialog& created) override;

  private:
    std::shared_ptr<Search> search = std::make_shared<Search>();
};

}  // namespace marqo
