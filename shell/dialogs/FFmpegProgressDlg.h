#pragma once
// Shows what ffmpeg prints while the converter turns a backing track into MP3: every 10 ms the
// new part of the converter's output is appended to "log" and the end kept in view. The dialog
// neither starts nor stops the conversion and never closes by itself.
//
// Thread safety: UI thread only; the converter's output is copied under the converter's lock.

#include <memory>
#include <string>

#include "shell/dialogs/DialogBase.h"
#include "shell/dialogs/ProgressTextFeed.h"

namespace marqo {

class AudioConverter;

class FFmpegProgressDlg : public DialogBase {
  public:
    explicit FFmpegProgressDlg(std::shared_ptr<AppContext> context) : DialogBase(std::move(context)) {}

    std::string definitionPath() const override { return "ui/ffmpeg-progress.json"; }
    void show(const std::shared_ptr<nimbwin::Window>& owner, std::shared_ptr<AudioConverter> running);

    // One timer tick: appends what is new.
    void tick();

  protected:
    void onCreate(nimbui::Dialog& created) override;

  private:
    std::shared_ptr<AudioConverter> converter;
    ProgressTextFeed feed;
};

}  // namespace marqo
