/*
 * Builds lyric lines, verses and beats and finds the verse that belongs to a moment. Time queries
 * lock a beat's weak event link and read the time from the event, so no times are stored here and
 * a lost event reads as 0. setLine links a line to its Lyrics; the parents of verses and beats are
 * left to whoever adds them.
 */
#include "document/model/Lyrics.h"

#include <algorithm>

#include "document/model/Event.h"

namespace marqo {

namespace {
std::shared_ptr<Event> eventOf(const std::weak_ptr<Object>& object) {
    return std::dynamic_pointer_cast<Event>(object.lock());
}
}  // namespace

std::shared_ptr<LyricBeat> LyricBeat::create(const std::shared_ptr<Object>& event, const std::wstring& text,
                                             int32_t ending) {
    auto beat = std::make_shared<LyricBeat>();
    beat->event = event;
    beat->text = text;
    beat->ending = ending;
    return beat;
}

int64_t LyricBeat::getBeginMs() const {
    auto e = eventOf(event);
    return e ? e->getBeginMs() : 0;
}

int64_t LyricBeat::getTiedEndMs() const {
    auto e = eventOf(event);
    return e ? e->getTiedEndMs() : 0;
}

std::shared_ptr<LyricVerse> LyricVerse::create() {
    return std::make_shared<LyricVerse>();
}

int64_t LyricVerse::getBeginMs() const {
    return beats.empty() ? 0 : beats.front()->getBeginMs();
}

int64_t LyricVerse::getEndMs() const {
    if (beats.empty()) return 0;
    auto e = eventOf(beats.back()->event);
    return e ? e->getEndMs() : 0;
}

std::shared_ptr<LyricLine> LyricLine::create() {
    return std::make_shared<LyricLine>();
}

std::shared_ptr<LyricVerse> LyricLine::getVerseAtMs(int64_t ms) const {
    // The first hit is the right one only while verses are in time order. An end equal to ms
    // counts as past: with ends 1000 and 2000, ms 1000 gives the second verse.
    for (const auto& verse : verses) {
        if (verse->getEndMs() > ms) return verse;
    }
    return verses.empty() ? nullptr : verses.back();
}

std::shared_ptr<LyricVerse> LyricLine::getNextVerse(const std::shared_ptr<LyricVerse>& verse) const {
    auto it = std::find(verses.begin(), verses.end(), verse);
    if (it == verses.end() || it + 1 == verses.end()) return nullptr;
    return *(it + 1);
}

std::shared_ptr<Lyrics> Lyrics::create() {
    return std::make_shared<Lyrics>();
}

void Lyrics::setLine(uint64_t index, const std::shared_ptr<LyricLine>& line) {
    if (lines.size() <= index) lines.resize(index + 1);
    lines[index] = line;
    // Unlike shared_from_this, this leaves the parent empty instead of throwing when no shared_ptr
    // holds the Lyrics.
    if (line) line->parent = weak_from_this();
}

}  // namespace marqo
