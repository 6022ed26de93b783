#pragma once
// The lyrics of a song: lines of verses of syllables (beats), each syllable sung on one stroke.
// Lyric objects are not model Objects: they have no id, and their times come from their events.
//
// Thread safety: built on the import worker before the document is shared and only read
// afterwards, except selectedLine, which is atomic.

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace marqo {

class Object;
class LyricLine;
class LyricVerse;

// Selecting a lyric line of a document without lyrics.
class NoLyricInDocumentException : public std::exception {
  public:
    const char* what() const noexcept override { return "No lyrics in document"; }
};

// One syllable sung on one stroke.
class LyricBeat {
  public:
    // What followed the syllable in the file.
    static constexpr int32_t kEndingHyphen = 0;
    static constexpr int32_t kEndingSpace = 1;
    static constexpr int32_t kEndingLineBreak = 2;
    static constexpr int32_t kEndingOther = 3;

    // A beat with an empty parent.
    static std::shared_ptr<LyricBeat> create(const std::shared_ptr<Object>& event, const std::wstring& text,
                                             int32_t ending);

    // The event's begin; 0 when it is gone or not an Event.
    int64_t getBeginMs() const;
    // The end of the event's longest tied note; 0 when it is gone or not an Event.
    int64_t getTiedEndMs() const;

    // The stroke on which the syllable is sung (an Event).
    std::weak_ptr<Object> event;
    std::weak_ptr<LyricVerse> parent;
    // The syllable, without the separator that followed it.
    std::wstring text;
    int32_t ending = kEndingOther;
};

class LyricVerse : public std::enable_shared_from_this<LyricVerse> {
  public:
    static std::shared_ptr<LyricVerse> create();

    // The first beat's begin; 0 without beats.
    int64_t getBeginMs() const;
    // The end of the last beat's event; 0 without beats or when that event is gone.
    int64_t getEndMs() const;

    std::weak_ptr<LyricLine> parent;
    std::vector<std::shared_ptr<LyricBeat>> beats;
};

class Lyrics;

class LyricLine : public std::enable_shared_from_this<LyricLine> {
  public:
    static std::shared_ptr<LyricLine> create();

    // The first verse ending after ms; else the last verse; null without verses.
    std::shared_ptr<LyricVerse> getVerseAtMs(int64_t ms) const;
    // The verse after `verse` (by identity); null when it is the last or absent.
    std::shared_ptr<LyricVerse> getNextVerse(const std::shared_ptr<LyricVerse>& verse) const;

    std::weak_ptr<Lyrics> parent;
    std::vector<std::shared_ptr<LyricVerse>> verses;
};

class Lyrics : public std::enable_shared_from_this<Lyrics> {
  public:
    static std::shared_ptr<Lyrics> create();

    // Grows lines with empty slots to hold index, stores the line there and sets its parent.
    void setLine(uint64_t index, const std::shared_ptr<LyricLine>& line);

    // By line index; a slot may be empty.
    std::vector<std::shared_ptr<LyricLine>> lines;
    // The line the user selected; may point past lines or at an empty slot.
    std::atomic<uint64_t> selectedLine{0};
};

}  // namespace marqo
