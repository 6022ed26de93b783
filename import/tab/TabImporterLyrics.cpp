// Lyrics: the text kept per track is cut into syllables placed on the beats before conversion;
// each beat's syllables become lyric beats of its event; afterwards the lyric beats are grouped
// into verses and lines.

#include "import/tab/TabImporter.h"

#include "document/model/Event.h"
#include "document/model/Lyrics.h"
#include "document/model/Measure.h"
#include "document/model/Track.h"
#include "foundation/base/Limits.h"
#include "foundation/base/ShownText.h"
#include "foundation/base/TextConversion.h"
#include "import/tab/LyricsText.h"

#include <algorithm>
#include <string>

namespace marqo {

namespace {

// Score files (version 600 and above) put a syllable on any beat with notes; binary files skip
// beats whose notes are all tied.
constexpr int32_t kFirstScoreVersion = 600;

struct LyricCursor {
    size_t measure = 0;
    size_t beat = 0;
};

bool takesSyllable(const gpdoc::Beat& beat, bool scoreFile) {
    if (beat.notes.empty()) return false;
    if (scoreFile) return true;
    return std::any_of(beat.notes.begin(), beat.notes.end(), [](const gpdoc::Note& n) { return !n.tied; });
}

// Puts the syllable on the next beat from the cursor that takes one; false when the measures
// run out first.
bool placeSyllable(gpdoc::Staff& staff, LyricCursor& cursor, size_t line, const std::string& syllable,
                   bool scoreFile) {
    while (cursor.measure < staff.measures.size()) {
        auto& voices = staff.measures[cursor.measure];
        if (voices.empty() || cursor.beat >= voices.front().size()) {
            ++cursor.measure;
            cursor.beat = 0;
            continue;
        }
        gpdoc::Beat& beat = voices.front()[cursor.beat];
        ++cursor.beat;
        if (!takesSyllable(beat, scoreFile)) continue;
        if (!beat.lyrics) beat.lyrics.emplace();
        if (beat.lyrics->lines.size() < line + 1) beat.lyrics->lines.resize(line + 1);
        beat.lyrics->lines[line].text = toU8String(syllable);
        return true;
    }
    return false;
}

int32_t endingOf(char last) {
    switch (last) {
        case '-':
            return LyricBeat::kEndingHyphen;
        case ' ':
            return LyricBeat::kEndingSpace;
        case '\n':
            return LyricBeat::kEndingLineBreak;
        default:
            return LyricBeat::kEndingOther;
    }
}

}  // namespace

void TabImporter::splitTrackLyrics() {
    const bool scoreFile = song_->version >= kFirstScoreVersion;
    for (auto& track : song_->tracks) {
        if (!track.lyrics || track.staves.empty()) continue;
        gpdoc::Staff& staff = track.staves.front();
        const auto& lines = track.lyrics->lines;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].text.empty()) continue;
            if (i >= static_cast<size_t>(limits::kImportMaxLyricLines) || lines[i].startMeasure < 0) {
                ++mends_.lyricLinesSkipped;
                continue;
            }
            const std::string text = cleanLyricsText(fromU8String(lines[i].text)) + "\n";
            LyricCursor cursor{static_cast<size_t>(lines[i].startMeasure), 0};
            for (const std::string& syllable : splitSyllables(text)) {
                // A syllable that finds no beat ends the line: the rest is dropped.
                if (!placeSyllable(staff, cursor, i, syllable, scoreFile)) break;
            }
        }
    }
}

void TabImporter::convertBeatLyrics(const gpdoc::Beat& beat, const std::shared_ptr<Event>& event) {
    if (!beat.lyrics) return;
    const auto& lines = beat.lyrics->lines;
    for (size_t i = 0; i < lines.size(); ++i) {
        // The HUD shows a beat's syllable as one text: bounded like the song's other texts.
        const std::string text = shownText(fromU8String(lines[i].text), "lyrics syllable");
        if (text.empty()) continue;
        if (i >= static_cast<size_t>(limits::kImportMaxLyricLines)) {
            ++mends_.lyricLinesSkipped;
            continue;
        }
        const size_t cut = lastCharacterStart(text);
        const int32_t ending = cut == text.size() - 1 ? endingOf(text.back()) : LyricBeat::kEndingOther;
        event->setLyricBeat(
            i, LyricBeat::create(event, wideFromUtf8(std::string_view(text).substr(0, cut)), ending));
    }
}

void TabImporter::postprocessLyrics() {
    size_t lineCount = 0;
    for (const auto& track : document_->tracks) {
        for (const auto& measure : track->measures) {
            for (const auto& event : measure->events)
                lineCount = std::max(lineCount, event->lyricBeats.size());
        }
    }
    if (lineCount == 0) return;

    auto lyrics = Lyrics::create();
    for (size_t i = 0; i < lineCount; ++i) {
        auto line = LyricLine::create();
        auto verse = LyricVerse::create();
        auto closeVerse = [&] {
            verse->parent = line;
            line->verses.push_back(verse);
            verse = LyricVerse::create();
        };
        for (const auto& track : document_->tracks) {
            for (const auto& measure : track->measures) {
                for (const auto& event : measure->events) {
                    auto beat = event->getLyricBeat(i);
                    if (!beat) continue;
                    beat->parent = verse;
                    verse->beats.push_back(beat);
                    if (beat->ending == LyricBeat::kEndingLineBreak) closeVerse();
                }
            }
        }
        if (!verse->beats.empty()) closeVerse();
        if (!line->verses.empty()) lyrics->setLine(i, line);
    }
    document_->lyrics = lyrics;
}

}  // namespace marqo
