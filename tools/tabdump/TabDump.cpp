/*
 * Writes a document as text into one growing string. dumpDocument sets the order: file type, song
 * information, tracks, measure headers, sections, then a second walk over the tracks for the
 * events, and the lyrics last. The helpers append to the string they are given and end their own
 * lines, so the order of the calls is the layout of the dump. Song fields, names and lyric text go
 * through quotedText, so a line break inside one cannot split a line; values go through number.
 */
#include "tools/tabdump/TabDump.h"

#include "document/model/Event.h"
#include "document/model/Lyrics.h"
#include "document/model/Measure.h"
#include "document/model/MeasureHeader.h"
#include "document/model/Note.h"
#include "document/model/Section.h"
#include "document/model/Track.h"
#include "foundation/base/TextConversion.h"

#include <charconv>
#include <cstdio>
#include <string_view>

namespace marqo {

namespace {

// Double quotes around the text; quotes, backslashes and control bytes escaped.
std::string quotedText(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                // The cast matters where char is signed: byte 0xC3 of a UTF-8 letter would be -61,
                // below 0x20, and be escaped. As 195 it is copied unchanged, so text beyond ASCII
                // stays readable.
                if (static_cast<unsigned char>(c) < 0x20) {
                    // An escape such as \x1f takes four characters and the terminator, so 8 bytes
                    // are enough.
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned char>(c));
                    out += buf;
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

// The shortest text that reads back as the same value: stable and free of the locale.
template <class T>
std::string number(T value) {
    // to_chars writes no terminator, so the string is made from the range up to result.ptr. A
    // 64-bit integer needs at most 20 characters and the shortest form of a double 24, so 64 leave
    // room.
    char buf[64];
    const auto result = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, result.ptr);
}

// Appends every part in order (kept free of temporaries made by chained "+").
template <class... Parts>
void put(std::string& out, const Parts&... parts) {
    (out.append(std::string_view(parts)), ...);
}

// The mark directly follows the quoted syllable, as in "la"-. Any ending without a case of its own
// gives a dot, so an unknown value still shows in the dump.
const char* endingMark(int32_t ending) {
    switch (ending) {
        case LyricBeat::kEndingHyphen:
            return "-";
        case LyricBeat::kEndingSpace:
            return "_";
        case LyricBeat::kEndingLineBreak:
            return "/";
        default:
            return ".";
    }
}

void dumpInfo(std::string& out, const DocInfo& info) {
    // The table holds pointers, so no text is copied, and its order is the order of the output
    // lines.
    const std::pair<const char*, const std::string*> fields[] = {
        {"title", &info.title},
        {"subtitle", &info.subtitle},
        {"artist", &info.artist},
        {"album", &info.album},
        {"words", &info.words},
        {"music", &info.music},
        {"wordsAndMusic", &info.wordsAndMusic},
        {"copyright", &info.copyright},
        {"tabber", &info.tabber},
        {"instructions", &info.instructions},
        {"notices", &info.notices},
    };
    for (const auto& [name, value] : fields) {
        if (!value->empty()) put(out, "info ", name, " ", quotedText(*value), "\n");
    }
}

// Flags are written only when set, so a plain note on string 2, fret 3 gives just "note s2 f3".
void dumpNote(std::string& out, Note& note) {
    put(out, "    note s", number(note.string), " f", number(note.fret));
    if (note.dead) out += " dead";
    if (note.hammerOn) out += " hammerOn";
    if (note.pullOff) out += " pullOff";
    if (note.vibrato) out += " vibrato";
    if (note.tremoloPicking) out += " tremolo";
    // The test is for presence, not for the value: a slide from fret 0 still prints "slideIn 0".
    if (note.slideInFret) put(out, " slideIn ", number(*note.slideInFret));
    if (note.slideOutFret) put(out, " slideOut ", number(*note.slideOutFret));
    if (note.harmonicType != 0) {
        put(out, " harmonic ", number(note.harmonicType));
        // Only type 2 prints its harmonicFret: with a value of 12 the text is "harmonic 2@12".
        if (note.harmonicType == 2) put(out, "@", number(note.harmonicFret));
    }
    // The links are weak, so a partner that no longer exists counts as no link. Only the direction
    // is written: the middle note of three tied ones shows both "tie<" and "tie>".
    if (!note.tiePrevious.expired()) out += " tie<";
    if (!note.tieNext.expired()) out += " tie>";
    if (!note.legatoPrevious.expired()) out += " legato<";
    if (!note.legatoNext.expired()) out += " legato>";
    if (!note.slideOrigin.expired()) out += " slide<";
    if (!note.slideTarget.expired()) out += " slide>";
    if (note.slidePending) out += " slidePending";
    // A bend without points still prints the word "bend".
    if (note.bend) {
        out += " bend";
        for (const auto& p : *note.bend) {
            put(out, " (", number(p.position), ",", number(p.value), p.vibrato ? ",v" : "", ")");
        }
    }
    out += "\n";
}

void dumpEvent(std::string& out, Event& event) {
    put(out, "  event @", number(event.positionTicks), " +", number(event.durationTicks));
    if (event.palmMute) out += " palmMute";
    for (size_t i = 0; i < event.lyricBeats.size(); ++i) {
        const auto& beat = event.lyricBeats[i];
        // Empty slots are skipped but keep their index, so "lyric1" can appear without a "lyric0".
        if (!beat) continue;
        put(out, " lyric", number(i), " ", quotedText(utf8FromWide(beat->text)), endingMark(beat->ending));
    }
    out += "\n";
    for (const auto& note : event.notes) dumpNote(out, *note);
}

void dumpLyrics(std::string& out, const Lyrics& lyrics) {
    for (size_t i = 0; i < lyrics.lines.size(); ++i) {
        const auto& line = lyrics.lines[i];
        if (!line) continue;
        put(out, "lyrics line ", number(i), "\n");
        // Each verse gets its own line, even one without beats.
        for (const auto& verse : line->verses) {
            out += "  verse";
            for (const auto& beat : verse->beats) {
                put(out, " ", quotedText(utf8FromWide(beat->text)), endingMark(beat->ending));
            }
            out += "\n";
        }
    }
}

}  // namespace

std::string dumpDocument(Document& document) {
    std::string out;
    put(out, "type ", quotedText(document.tabFileType), "\n");
    dumpInfo(out, document.docInfo);

    for (size_t t = 0; t < document.tracks.size(); ++t) {
        const Track& track = *document.tracks[t];
        put(out, "track ", number(t), " ", quotedText(track.name), " strings ", number(track.tuning.size()),
            " tuning");
        for (const int32_t note : track.tuning) put(out, " ", number(note));
        put(out, " ", track.getTuningName(), "\n");
    }

    for (const auto& header : document.measureHeaders) {
        // The time signature and the length are loaded one by one, so they belong together only if
        // nothing changes the header during the dump.
        put(out, "header ", number(header->index), " source ", number(header->sourceMeasureIndex), " time ",
            number(header->numerator.load()), "/", number(header->denominator.load()), " len ",
            number(header->lenMs.load()), " begin ", number(header->getBeginMs()));
        // The lock keeps the section alive while its name is read; a header without a living
        // section gets no section text.
        if (auto section = header->section.lock()) put(out, " section ", quotedText(section->name));
        out += "\n";
    }

    for (const auto& section : document.sections) {
        put(out, "section ", quotedText(section->name), " measures ", number(section->firstMeasure), "..",
            number(section->lastMeasure), "\n");
    }

    for (size_t t = 0; t < document.tracks.size(); ++t) {
        const Track& track = *document.tracks[t];
        for (size_t m = 0; m < track.measures.size(); ++m) {
            const Measure& measure = *track.measures[m];
            // Measures without events are left out, but m still counts them, so the printed
            // measure numbers are real indexes and may jump.
            if (measure.events.empty()) continue;
            put(out, "track ", number(t), " measure ", number(m), "\n");
            for (const auto& event : measure.events) dumpEvent(out, *event);
        }
    }

    if (document.lyrics) dumpLyrics(out, *document.lyrics);
    return out;
}

}  // namespace marqo
