#pragma once
// The sung text in time with playback: the verse at the position on a first row and the verse
// that follows on a second row, each syllable lit while its note sounds. A verse appears
// "hud/lyricsAheadTimeMs" before its first syllable; when the verse changes the first row slides
// up and fades out, the waiting verse is rebuilt in the first row and the next one fades in below
// (slides and fades run on the view's animator and set the float "alpha" over a row's subtree).
// The widget follows the document's selected lyric line; its "visibility" picks the screens it
// shows on. Each row lies on a dark plate (material "hud.lyrics.background") that slides and
// fades with it.
//
// Thread safety: rendering thread only (constructed where the HUD is built); the animations run
// from the view's animator on that thread.

#include <cstdint>
#include <memory>
#include <vector>

#include "hud/HudWidget.h"

namespace brisel {
class Animator;
class Node;
}  // namespace brisel

namespace marqo {

class LyricBeat;
class LyricVerse;

// One syllable of a row.
class HudLyricBeatView {
  public:
    static std::shared_ptr<HudLyricBeatView> Create(const std::shared_ptr<AppContext>& appContext,
                                                    const std::shared_ptr<LyricBeat>& beat,
                                                    const std::shared_ptr<brisel::Node>& parent);

    std::shared_ptr<AppContext> appContext;
    std::weak_ptr<LyricBeat> beat;
    std::weak_ptr<brisel::Node> node;
    bool highlighted = false;
    // Room the syllable takes in its row: its width, plus a third of the text height when it
    // ends a word (hyphenated parts of a word touch).
    float advance = 0;
    // Width of the syllable's text alone.
    float width = 0;
};

// One verse on one row.
class HudLyricVerseView {
  public:
    // Builds the row one row below `y` and slides it up to `y`, fading it in when asked.
    static std::shared_ptr<HudLyricVerseView> Create(const std::shared_ptr<AppContext>& appContext,
                                                     const std::shared_ptr<LyricVerse>& verse,
                                                     const std::shared_ptr<brisel::Node>& parent, float y,
                                                     const std::shared_ptr<brisel::Animator>& animator,
                                                     bool fadeIn);

    // Slides the row up one row fading it out and then removes it; at once without an animator.
    void remove(const std::shared_ptr<brisel::Animator>& animator);
    // Lights the syllables sounding at the position (both ends included).
    void highlight(int64_t positionMs);

    std::shared_ptr<AppContext> appContext;
    std::weak_ptr<LyricVerse> verse;
    std::vector<std::shared_ptr<HudLyricBeatView>> beats;
    std::weak_ptr<brisel::Node> node;
};

class HudLyricsView : public HudWidget {
  public:
    using HudWidget::HudWidget;
    void update(const HudContext& context) override;

    std::shared_ptr<Lyrics> lyrics;
    std::shared_ptr<HudLyricVerseView> currentVerse;
    std::shared_ptr<HudLyricVerseView> nextVerse;
};

}  // namespace marqo
