#pragma once
// Reads the XML score "score.gpif" of GPX and zipped GP files into a GPDocument.
//
// The score's flat sections (tracks, bars, voices, beats, notes, rhythms) refer to each other by
// numeric id: a master bar lists bar ids, a bar voice ids, a voice beat ids, a beat note ids and
// a rhythm id. The reader parses the text, indexes the referable elements by id, then walks from
// the master track and the master bars down to the notes. Elements it does not know are ignored.
//
// Errors: std::out_of_range ("invalid map<K, T> key") for an id that names no element and for a
// missing required attribute; CorruptFile when the score is larger than the reader allows (the
// text, its nesting, the song it would build, or the elements it would walk; see marqo::limits).
//
// Thread safety: a reader is used by one thread (the importing worker) alone.

#include <cstdint>
#include <exception>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/base/Limits.h"
#include "foundation/xml/Xml.h"
#include "import/gpdoc/GPDocument.h"

namespace gpdoc {

class GPXmlReader {
  public:
    // Keeps a reference to `data`, which must stay alive while read() runs.
    explicit GPXmlReader(const std::vector<char>& data);

    std::shared_ptr<GPDocument> read();

    // A master bar lists more bars than the song has staves. Caught inside the reader.
    class InvalidMeasureNumberException : public std::exception {
      public:
        const char* what() const noexcept override { return "Invalid Measure Number"; }
    };

  private:
    using Element = nimbxml::xml;
    using IdMap = std::map<int32_t, const Element*>;

    std::shared_ptr<GPDocument> buildDocument();
    void indexElements(const Element& section, const char* itemName, IdMap& map);
    void readGpif(const Element& gpif);
    void readScore(const Element& score);
    void readMasterTrack(const Element& masterTrack);
    void readTempoAutomation(const Element& automation);
    void readTrack(Track& track, const Element& element);
    void readStaffProperties(Staff& staff, const Element& element);
    void readStaffProperty(Staff& staff, const Element& element);
    Lyrics readLyrics(const Element& element);
    void readMasterBar(int32_t index, const Element& element);
    void readMasterBarBars(int32_t index, const Element& element);
    void readBar(Measure& measure, const Element& element);
    void readVoice(Voice& voice, const Element& element);
    void readBeat(Beat& beat, const Element& element);
    void readRhythm(Beat& beat, const Element& rhythm);

    // The note reader (GPXmlReaderNote.cpp).
    Note readNote(const Element& element);
    void readNoteProperties(Note& note, const Element& element);
    void readTie(Note& note, const Element& element);
    void readSlideFlags(Note& note, const Element& property);
    void readHarmonicFret(Note& note, const Element& property);
    void readHarmonicType(Note& note, const Element& property);
    bool isEnabled(const Element& property);
    float floatValue(const Element& property);

    // Growth helpers: every staff that exists keeps one measure per measure header.
    void ensureSize(std::size_t trackCount, std::size_t measureCount);
    Staff& staffAt(Track& track, std::size_t index);

    // Reading helpers that count against the read's budgets.
    const std::list<Element>& walk(const Element& element);
    const std::string& childText(const Element& element, int kind);
    const std::string& text(const Element& element) { return childText(element, Element::kText); }
    std::string cdata(const Element& element);
    int32_t intOf(const Element& element);
    std::vector<int32_t> intListOf(const Element& element);
    std::u8string storedText(const std::string& bytes);
    // A text the song shows (information, track names), cut to the shown-text limit.
    std::u8string shownStoredText(const std::string& bytes,
                                  std::size_t maxChars = marqo::limits::kShownTextMaxChars);
    void chargeBytes(std::size_t bytes);
    void chargeVisits(std::size_t visits);

    const std::vector<char>& source_;
    std::shared_ptr<nimbxml::xml> root_;
    std::shared_ptr<GPDocument> document_;
    IdMap tracksById_;
    IdMap barsById_;
    IdMap voicesById_;
    IdMap notesById_;
    IdMap rhythmsById_;
    IdMap beatsById_;

    int32_t masterBarCount_ = 0;     // "MasterBar" elements of the score, for the tempo bounds
    std::size_t songBytesLeft_ = 0;  // budget of the song being built
    std::size_t visitsLeft_ = 0;     // budget of elements and list items walked
    // Items skipped because they name no measure or no string; logged once per read.
    std::size_t tempoAutomationsSkipped_ = 0;
    std::size_t stringsDropped_ = 0;
};

}  // namespace gpdoc
