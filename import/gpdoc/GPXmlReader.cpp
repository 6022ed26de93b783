/*
 * Turns the XML text of a score into a GPDocument. read() parses the text into a tree held by
 * root_, and buildDocument() walks it from the "GPIF" element down. The XML keeps its bars,
 * voices, beats, notes and rhythms in flat lists that refer to one another by id, so a first pass
 * indexes those lists and a second follows the ids from each master bar down to the notes.
 * ensureSize() keeps tracks, staves and headers in step while the document grows. Two budgets,
 * stored bytes and visited elements, are shared by the whole read, and spending more than is left
 * ends it with CorruptFile.
 */
#include "import/gpdoc/GPXmlReader.h"

#include <string_view>

#include "foundation/base/Limits.h"
#include "foundation/base/Log.h"
#include "foundation/base/ShownText.h"
#include "foundation/base/TextConversion.h"
#include "import/gpdoc/GPExceptions.h"
#include "import/gpdoc/GPXmlReaderValues.h"

namespace gpdoc {

using marqo::limits::kScoreMaxElementVisits;
using marqo::limits::kScoreMaxSongBytes;
using marqo::limits::kScoreMaxTempoBarsPastEnd;
using xmlvalues::isElement;
using xmlvalues::missingKey;
using xmlvalues::toInt;
using xmlvalues::toIntList;

namespace {

// Resolves an id that must exist. The code relies on missingKey() not returning, since the next
// line would otherwise dereference end(). The returned reference points into the parsed tree and
// is good for as long as root_ holds that tree.
const nimbxml::xml& lookup(const std::map<int32_t, const nimbxml::xml*>& map, int32_t id) {
    const auto found = map.find(id);
    if (found == map.end()) missingKey();
    return *found->second;
}

// For attributes an element cannot do without, such as the "ref" of a beat's rhythm. Optional
// attributes are looked up in place by the callers instead, so that their absence can leave a
// default standing.
const std::string& requiredAttribute(const nimbxml::xml& element, const char* name) {
    const auto found = element.attributes.find(name);
    if (found == element.attributes.end()) missingKey();
    return found->second;
}

// A boolean field set from an attribute: true exactly for "true"; an absent attribute leaves it.
void readTrueAttribute(const nimbxml::xml& element, const char* name, bool& field) {
    const auto found = element.attributes.find(name);
    if (found != element.attributes.end()) field = found->second == "true";
}

}  // namespace

GPXmlReader::GPXmlReader(const std::vector<char>& data) : source_(data) {}

std::shared_ptr<GPDocument> GPXmlReader::read() {
    // Checked before the parse, because the text is copied and a whole tree is built from it
    // before either budget below is charged for anything.
    if (source_.size() > marqo::limits::kScoreMaxXmlBytes)
        throw CorruptFile("score text larger than the limit");
    // Both budgets start afresh here, so a second read() on the same reader gets the full
    // allowance. Nothing is given back during a read: they bound the total work, not the peak.
    songBytesLeft_ = kScoreMaxSongBytes;
    visitsLeft_ = kScoreMaxElementVisits;
    // The maps point into the tree they were built from; none may outlive it.
    for (IdMap* map : {&tracksById_, &barsById_, &voicesById_, &notesById_, &rhythmsById_, &beatsById_}) {
        map->clear();
    }
    // The tree must stay in a member, not a local: the id maps filled later hold plain pointers to
    // its elements.
    root_ = std::make_shared<nimbxml::xml>(nimbxml::xml::kDocument);
    // The parse result is not examined: whatever tree the parser built is walked. Nesting
    // deeper than any score is no song, and says so.
    try {
        root_->parse(std::string(source_.begin(), source_.end()));
    } catch (const nimbxml::NestingTooDeep&) {
        // Translated so that callers meet a GPError here and need not know the parser's own
        // exception type.
        throw CorruptFile("score nests deeper than the limit");
    }
    return buildDocument();
}

// Expects root_ to be parsed and the budgets to be set. The per-song counters are reset here, and
// the problems they count are reported after the walk in one warning each, so a song with hundreds
// of them does not flood the log.
std::shared_ptr<GPDocument> GPXmlReader::buildDocument() {
    document_ = std::make_shared<GPDocument>();
    masterBarCount_ = 0;
    tempoAutomationsSkipped_ = 0;
    stringsDropped_ = 0;
    for (const Element& child : walk(*root_)) {
        if (isElement(child, "GPIF")) readGpif(child);
    }
    // Staves made after a header was added (automations before the track list, master bars
    // before the master track) end short; the importer needs one measure per header.
    ensureSize(document_->tracks.size(), document_->measureHeaders.size());
    if (tempoAutomationsSkipped_ > 0) {
        marqo::logWarning("score: " + std::to_string(tempoAutomationsSkipped_) +
                          " tempo automation(s) without a bar inside the song or a tempo skipped");
    }
    if (stringsDropped_ > 0) {
        marqo::logWarning("score: " + std::to_string(stringsDropped_) +
                          " note(s) on a string number outside 0.." +
                          std::to_string(marqo::limits::kScoreMaxStrings - 1) + " kept without their string");
    }
    return document_;
}

// Maps each item's id to its element. The index is built aside and then replaces the old one, so
// if a section name occurs twice the later section's index stands alone; the two are not merged.
// Items without an id are left out, as nothing could refer to them.
void GPXmlReader::indexElements(const Element& section, const char* itemName, IdMap& map) {
    IdMap indexed;
    for (const Element& child : walk(section)) {
        if (!isElement(child, itemName)) continue;
        const auto id = child.attributes.find("id");
        if (id != child.attributes.end()) indexed.emplace(toInt(id->second), &child);  // the first id wins
    }
    map = std::move(indexed);
}

// Two passes are needed because sections may come in any order: a master bar can refer to bars,
// voices or beats listed further down, and the tempo automations need the number of master bars,
// which may follow them.
void GPXmlReader::readGpif(const Element& gpif) {
    // Pass 1: index the sections. Only direct children of "GPIF" are sections; elements of the
    // same names deeper down are id lists.
    for (const Element& child : walk(gpif)) {
        if (child.kind != Element::kElement) continue;
        if (child.name == "Tracks")
            indexElements(child, "Track", tracksById_);
        else if (child.name == "Bars")
            indexElements(child, "Bar", barsById_);
        else if (child.name == "Voices")
            indexElements(child, "Voice", voicesById_);
        else if (child.name == "Notes")
            indexElements(child, "Note", notesById_);
        else if (child.name == "Rhythms")
            indexElements(child, "Rhythm", rhythmsById_);
        else if (child.name == "Beats")
            indexElements(child, "Beat", beatsById_);
        else if (child.name == "MasterBars") {
            int32_t count = 0;
            for (const Element& bar : walk(child)) count += isElement(bar, "MasterBar") ? 1 : 0;
            // The longest section counts, not the sum, because pass 2 starts each "MasterBars"
            // section again at index 0. Two sections of 10 and 4 bars thus give 10.
            masterBarCount_ = std::max(masterBarCount_, count);
        }
    }
    // Pass 2: read in document order.
    for (const Element& child : walk(gpif)) {
        if (child.kind != Element::kElement) continue;
        if (child.name == "GPVersion") {
            for (const Element& node : walk(child)) {
                if (node.kind != Element::kText) continue;
                document_->versionText = storedText(node.name);
                // Maps the major version to the document's three-digit form, so 7 becomes 700. Any
                // other number leaves the version as it was, while the text just stored is kept
                // either way.
                switch (toInt(node.name)) {
                    case 6:
                        document_->version = 600;
                        break;
                    case 7:
                        document_->version = 700;
                        break;
                    case 8:
                        document_->version = 800;
                        break;
                    default:
                        break;
                }
            }
        } else if (child.name == "Encoding") {
            for (const Element& description : walk(child)) {
                if (!isElement(description, "EncodingDescription")) continue;
                for (const Element& node : walk(description)) {
                    // Writes the same field as "GPVersion" does, so when both elements are present
                    // the one later in the document decides the version text.
                    if (node.kind == Element::kText) document_->versionText = storedText(node.name);
                }
            }
        } else if (child.name == "Score") {
            readScore(child);
        } else if (child.name == "MasterTrack") {
            readMasterTrack(child);
        } else if (child.name == "MasterBars") {
            int32_t index = 0;
            for (const Element& bar : walk(child)) {
                if (isElement(bar, "MasterBar")) readMasterBar(index++, bar);
            }
        }
    }
}

// Each text goes through shownStoredText(), which limits its length and charges it to the byte
// budget. An element that occurs twice overwrites the earlier value, except notices, which
// accumulate.
void GPXmlReader::readScore(const Element& score) {
    GPDocument& doc = *document_;
    for (const Element& child : walk(score)) {
        if (child.kind != Element::kElement) continue;
        const std::string_view name = child.name;
        if (name == "Title")
            doc.title = shownStoredText(cdata(child));
        else if (name == "SubTitle")
            doc.subtitle = shownStoredText(cdata(child));
        else if (name == "Artist")
            doc.artist = shownStoredText(cdata(child));
        else if (name == "Album")
            doc.album = shownStoredText(cdata(child));
        else if (name == "Words")
            doc.words = shownStoredText(cdata(child));
        else if (name == "Music")
            doc.music = shownStoredText(cdata(child));
        else if (name == "WordsAndMusic")
            doc.wordsAndMusic = shownStoredText(cdata(child));
        else if (name == "Copyright")
            doc.copyright = shownStoredText(cdata(child));
        else if (name == "Tabber")
            doc.tabber = shownStoredText(cdata(child));
        else if (name == "Instructions")
            doc.instructions = shownStoredText(cdata(child), marqo::limits::kShownLongTextMaxChars);
        else if (name == "Notices") {
            // cdata() returns by value; binding the result to a const reference keeps the
            // temporary alive to the end of this block.
            const std::string& notice = cdata(child);
            if (!notice.empty()) {
                // Pays for the string object in the list; shownStoredText() charges the characters
                // separately. Without this, a great many tiny notices would cost almost nothing.
                chargeBytes(sizeof(std::u8string));
                doc.notices.push_back(shownStoredText(notice));
            }
        }
    }
}

void GPXmlReader::readMasterTrack(const Element& masterTrack) {
    for (const Element& child : walk(masterTrack)) {
        if (isElement(child, "Tracks")) {
            // The tracks in song order; an id listed twice gives two tracks read from one element.
            std::size_t k = 0;
            for (int32_t id : intListOf(child)) {
                const auto found = tracksById_.find(id);
                if (found == tracksById_.end()) continue;  // an unknown track id is skipped
                // k counts the tracks found, not the ids listed, so an unknown id leaves no gap:
                // with ids "0 9 1" and no track 9, the elements 0 and 1 fill tracks[0] and
                // tracks[1]. Passing 0 measures leaves the header list alone.
                ensureSize(k + 1, 0);
                readTrack(document_->tracks[k], *found->second);
                ++k;
            }
        } else if (isElement(child, "Automations")) {
            for (const Element& automation : walk(child)) {
                if (!isElement(automation, "Automation")) continue;
                for (const Element& type : walk(automation)) {
                    if (isElement(type, "Type") && text(type) == "Tempo") readTempoAutomation(automation);
                }
            }
        }
    }
}

// Collects the bar and the tempo first and applies them after the loop, because the two children
// may come in either order. Without a "Bar" the tempo goes to bar 0; without a "Value" it is 120.
void GPXmlReader::readTempoAutomation(const Element& automation) {
    int32_t bar = 0;
    int32_t tempo = 120;
    bool valueHoldsNoTempo = false;
    for (const Element& child : walk(automation)) {
        if (isElement(child, "Bar")) {
            bar = intOf(child);
        } else if (isElement(child, "Value")) {
            // "120 2": the tempo and the beat unit it counts in; the first integer is the tempo.
            const std::vector<int32_t> values = intListOf(child);
            valueHoldsNoTempo = values.empty();
            if (!values.empty()) tempo = values.front();
        }
    }
    // A bar past the song extends it (real files stay inside); one far past it, or a negative
    // one, names no measure; a value without an integer names no tempo. Either is skipped.
    if (valueHoldsNoTempo || bar < 0 || bar > masterBarCount_ + kScoreMaxTempoBarsPastEnd) {
        ++tempoAutomationsSkipped_;
        return;
    }
    // Bars count from 0, so a tempo at bar 4 needs five headers. The header may be created here
    // before its master bar is read; that is harmless to the tempo, since readMasterBar() fills in
    // other fields and leaves this one alone.
    ensureSize(0, static_cast<std::size_t>(bar) + 1);
    document_->measureHeaders[static_cast<std::size_t>(bar)].tempo = tempo;
}

void GPXmlReader::readTrack(Track& track, const Element& element) {
    for (const Element& child : walk(element)) {
        if (child.kind != Element::kElement) continue;
        if (child.name == "Name") {
            track.name = shownStoredText(cdata(child));
        } else if (child.name == "ShortName") {
            track.shortName = storedText(cdata(child));
        } else if (child.name == "Staves") {
            std::size_t s = 0;
            for (const Element& staffElement : walk(child)) {
                if (!isElement(staffElement, "Staff")) continue;
                // The reference is used up before the next staffAt() call, which may grow the
                // vector and move the staves.
                Staff& staff = staffAt(track, s++);
                for (const Element& properties : walk(staffElement)) {
                    if (isElement(properties, "Properties")) readStaffProperties(staff, properties);
                }
            }
        } else if (child.name == "Properties") {
            // Properties placed directly under the track, not inside "Staves", describe its first
            // staff, which is created if it does not exist yet. If both forms are present, the
            // later one overwrites the fields it sets.
            readStaffProperties(staffAt(track, 0), child);
        } else if (child.name == "Lyrics") {
            track.lyrics = readLyrics(child);
        }
    }
}

void GPXmlReader::readStaffProperties(Staff& staff, const Element& element) {
    for (const Element& child : walk(element)) {
        if (isElement(child, "Property"))
            readStaffProperty(staff, child);
        else if (isElement(child, "Name"))
            staff.name = storedText(cdata(child));
    }
}

// The "name" attribute says what the property means and which child holds its value, so both must
// match: a "Fret" counts under "CapoFret" but is ignored under any other name.
void GPXmlReader::readStaffProperty(Staff& staff, const Element& element) {
    const auto name = element.attributes.find("name");
    if (name == element.attributes.end()) return;  // a staff property without a name is ignored
    const std::string& kind = name->second;
    for (const Element& child : walk(element)) {
        if (kind == "CapoFret" && isElement(child, "Fret")) {
            staff.capo = intOf(child);
        } else if (kind == "FretCount" && isElement(child, "Number")) {
            staff.fretCount = intOf(child);
        } else if (kind == "Tuning" && isElement(child, "Pitches")) {
            // Lowest string first, as the file lists them.
            std::vector<int32_t> pitches = intListOf(child);
            // The list is charged because the staff keeps it. Capo and fret count are plain fields
            // already paid for with the staff itself.
            chargeBytes(pitches.size() * sizeof(int32_t));
            staff.tuning = std::move(pitches);
        }
    }
}

// Serves both the lyrics of a track and those of a single beat. Each "Line" gives one entry, even
// when it has no text, so the position of a line in the list matches its position in the file.
Lyrics GPXmlReader::readLyrics(const Element& element) {
    Lyrics lyrics;
    readTrueAttribute(element, "dispatched", lyrics.dispatched);
    for (const Element& lineElement : walk(element)) {
        if (!isElement(lineElement, "Line")) continue;
        LyricLine line;
        for (const Element& child : walk(lineElement)) {
            if (isElement(child, "Text"))
                line.text = storedText(cdata(child));
            else if (isElement(child, "Offset"))
                line.startMeasure = intOf(child);
        }
        chargeBytes(sizeof(LyricLine));
        lyrics.lines.push_back(std::move(line));
    }
    return lyrics;
}

void GPXmlReader::readMasterBar(int32_t index, const Element& element) {
    // Makes the header and, in every staff, the measure for this bar before any child is read, so
    // the indexing below stays in range even for a bar that lists nothing.
    ensureSize(0, static_cast<std::size_t>(index) + 1);
    for (const Element& child : walk(element)) {
        if (child.kind != Element::kElement) continue;
        // Re-fetched for every child: reading the bars may grow the header list.
        MeasureHeader& header = document_->measureHeaders[static_cast<std::size_t>(index)];
        if (child.name == "Time") {
            // "3/4": an integer, one separator character of any kind, an integer.
            const std::string& time = text(child);
            std::size_t pos = 0;
            int32_t numerator = 0;
            int32_t denominator = 0;
            if (xmlvalues::readInt(time, pos, numerator)) {
                // Traced for "3/4": the first number leaves pos at 1, no blanks follow, the "/" is
                // stepped over to 2, and the 4 is read from there. Blanks before the separator are
                // skipped so that they are not taken for it. A text of just "3" ends here and the
                // denominator stays 0.
                while (pos < time.size() &&
                       std::string_view(" \t\n\r\v\f").find(time[pos]) != std::string_view::npos) {
                    ++pos;
                }
                if (pos < time.size()) {
                    ++pos;
                    xmlvalues::readInt(time, pos, denominator);
                }
            }
            header.numerator = static_cast<uint8_t>(numerator);
            header.denominator = static_cast<uint8_t>(denominator);
        } else if (child.name == "Bars") {
            readMasterBarBars(index, child);
        } else if (child.name == "Repeat") {
            readTrueAttribute(child, "start", header.repeatOpen);
            readTrueAttribute(child, "end", header.repeatClose);
            const auto count = child.attributes.find("count");
            if (count != child.attributes.end())
                header.repeatCount = static_cast<uint8_t>(toInt(count->second));
        } else if (child.name == "AlternateEndings") {
            for (const Element& node : walk(child)) {
                if (node.kind != Element::kText) continue;
                const std::vector<int32_t> passes = toIntList(node.name);
                // toIntList() is called directly on the text node, not through intListOf(), so the
                // cost of the values has to be charged by hand.
                chargeVisits(passes.size());
                for (int32_t pass : passes) header.alternateEndings.insert(static_cast<uint8_t>(pass));
            }
        } else if (child.name == "Section") {
            for (const Element& sectionText : walk(child)) {
                if (!isElement(sectionText, "Text")) continue;
                const std::string& marker = cdata(sectionText);
                if (!marker.empty()) header.markerName = storedText(marker);
            }
        }
    }
}

// The list is flat, with one bar id per staff of the whole song. The id is resolved before its
// staff is sought, so an unknown id is handled by missingKey() even when it stands beyond the last
// staff.
void GPXmlReader::readMasterBarBars(int32_t index, const Element& element) {
    const std::vector<int32_t> barIds = intListOf(element);
    try {
        for (std::size_t k = 0; k < barIds.size(); ++k) {
            const Element& bar = lookup(barsById_, barIds[k]);
            ensureSize(document_->tracks.size(), static_cast<std::size_t>(index) + 1);
            // The k-th bar belongs to the k-th staff, counting through the tracks in order.
            Staff* staff = nullptr;
            // With two staves in the first track and one in the second, k = 2 is not below 2, so 2
            // is taken off and the remaining 0 picks the first staff of the second track.
            std::size_t left = k;
            for (Track& track : document_->tracks) {
                if (left < track.staves.size()) {
                    staff = &track.staves[left];
                    break;
                }
                left -= track.staves.size();
            }
            // Used as a way out of the loop and caught just below; the bars already read into
            // their staves are kept.
            if (!staff) throw InvalidMeasureNumberException();
            readBar(staff->measures[static_cast<std::size_t>(index)], bar);
        }
    } catch (const InvalidMeasureNumberException&) {
        // More bars than staves: this bar and the rest of the list are ignored.
    }
}

// Empty slots are dropped, not stored as empty voices, so voices close up: the list "5 -1 8 -1"
// gives a measure of two voices, read from the elements 5 and 8.
void GPXmlReader::readBar(Measure& measure, const Element& element) {
    for (const Element& child : walk(element)) {
        if (!isElement(child, "Voices")) continue;
        for (int32_t id : intListOf(child)) {
            if (id < 0) continue;  // an empty voice slot (-1)
            chargeBytes(sizeof(Voice));
            measure.emplace_back();
            readVoice(measure.back(), lookup(voicesById_, id));
        }
    }
}

// Beats are expanded by value: a beat id used in several places is read again each time and yields
// a separate Beat. The charge comes before the element is added, so the budget stops the growth
// before the memory is taken.
void GPXmlReader::readVoice(Voice& voice, const Element& element) {
    for (const Element& child : walk(element)) {
        if (!isElement(child, "Beats")) continue;
        for (int32_t id : intListOf(child)) {
            if (id < 0) continue;
            chargeBytes(sizeof(Beat));
            voice.emplace_back();
            readBeat(voice.back(), lookup(beatsById_, id));
        }
    }
}

void GPXmlReader::readBeat(Beat& beat, const Element& element) {
    for (const Element& child : walk(element)) {
        if (child.kind != Element::kElement) continue;
        if (child.name == "Rhythm") {
            // Rhythms are shared elements as well. The beat holds just a "ref", and the values
            // behind it are copied into the beat, so the finished document needs no rhythm table.
            readRhythm(beat, lookup(rhythmsById_, toInt(requiredAttribute(child, "ref"))));
        } else if (child.name == "Notes") {
            for (int32_t id : intListOf(child)) {  // negative ids too: each must name a note
                const Element& note = lookup(notesById_, id);
                chargeBytes(sizeof(Note));
                beat.notes.push_back(readNote(note));
            }
        } else if (child.name == "Lyrics") {
            beat.lyrics = readLyrics(child);
        } else if (child.name == "Properties") {
            // Vibrato played with the tremolo bar: the binary formats' wide vibrato of the beat.
            for (const Element& property : walk(child)) {
                if (!isElement(property, "Property")) continue;
                const auto name = property.attributes.find("name");
                if (name != property.attributes.end() && name->second == "VibratoWTremBar")
                    beat.wideVibrato = true;
            }
        }
    }
}

void GPXmlReader::readRhythm(Beat& beat, const Element& rhythm) {
    for (const Element& child : walk(rhythm)) {
        if (child.kind != Element::kElement) continue;
        if (child.name == "NoteValue") {
            // Powers of two relative to the quarter note: a note lasts a quarter divided by 2 to
            // this number. "Whole" is -2, giving four quarters, and "16th" is 2, giving a fourth
            // of one. A name not listed leaves the beat's duration unchanged.
            static const std::map<std::string, int32_t, std::less<>> kDurations = {
                {"Whole", -2}, {"Half", -1}, {"Quarter", 0}, {"Eighth", 1},
                {"16th", 2},   {"32nd", 3},  {"64th", 4},    {"128th", 5}};
            const auto found = kDurations.find(text(child));
            if (found != kDurations.end()) beat.duration = found->second;
        } else if (child.name == "AugmentationDot") {
            beat.dots = toInt(requiredAttribute(child, "count"));
        } else if (child.name == "PrimaryTuplet") {
            // A triplet has num 3 and den 2: three notes in the time of two. The tuplet is
            // assigned to the beat after both numbers have been read, so a half-filled one is
            // never stored.
            Tuplet tuplet;
            tuplet.enters = toInt(requiredAttribute(child, "num"));
            tuplet.times = toInt(requiredAttribute(child, "den"));
            beat.tuplet = tuplet;
        }
    }
}

// Grows the document to at least the given sizes and never shrinks it, so passing 0 leaves that
// dimension alone. On return every track has at least one staff and every staff has at least
// measureCount measures. Growing may move tracks, headers, staves and measures, so references to
// them must be fetched again after a call.
void GPXmlReader::ensureSize(std::size_t trackCount, std::size_t measureCount) {
    GPDocument& doc = *document_;
    while (doc.tracks.size() < trackCount) {
        chargeBytes(sizeof(Track));
        doc.tracks.emplace_back();
    }
    while (doc.measureHeaders.size() < measureCount) {
        chargeBytes(sizeof(MeasureHeader));
        doc.measureHeaders.emplace_back();
    }
    // Called for every bar of every master bar: the walk over the staves counts as work too.
    chargeVisits(doc.tracks.size());
    for (Track& track : doc.tracks) {
        chargeVisits(track.staves.size());
        if (track.staves.empty()) staffAt(track, 0);
        for (Staff& staff : track.staves) {
            if (staff.measures.size() >= measureCount) continue;
            // The subtraction cannot wrap, because longer or equal staves were skipped above. A
            // staff going from 3 to 8 measures is charged for 5.
            chargeBytes((measureCount - staff.measures.size()) * sizeof(Measure));
            staff.measures.resize(measureCount);
        }
    }
}

// Creates the missing staves up to the index. New staves start without measures; the next
// ensureSize() call brings them up to length. The returned reference holds until the track's staff
// list grows again.
Staff& GPXmlReader::staffAt(Track& track, std::size_t index) {
    while (track.staves.size() <= index) {
        chargeBytes(sizeof(Staff));
        track.staves.emplace_back();
    }
    return track.staves[index];
}

// Nearly every loop over children goes through here, so the visit budget is charged for the full
// list before the first child is looked at. Looping over element.children directly would bypass
// that count.
const std::list<nimbxml::xml>& GPXmlReader::walk(const Element& element) {
    chargeVisits(element.children.size());
    return element.children;
}

// The text of the first child that is a text node (or a CDATA section); empty when there is none.
const std::string& GPXmlReader::childText(const Element& element, int kind) {
    // Static, because the function returns a reference and must have a lasting empty string to
    // refer to.
    static const std::string kEmpty;
    std::size_t visited = 0;
    for (const Element& child : element.children) {
        ++visited;
        if (child.kind == kind) {
            // Charges the children actually passed over, not the whole list as walk() does, since
            // the search stops at the first match.
            chargeVisits(visited);
            return child.name;
        }
    }
    chargeVisits(visited);
    return kEmpty;
}

// The CDATA text: the content of the element's CDATA sections. Files split a text over several
// sections now and then ("<![CDATA[]]><![CDATA[Marooned]]>"); taking only the first would lose it.
std::string GPXmlReader::cdata(const Element& element) {
    std::string joined;
    for (const Element& child : walk(element)) {
        if (child.kind == Element::kCData) joined += child.name;
    }
    return joined;
}

int32_t GPXmlReader::intOf(const Element& element) {
    return toInt(text(element));
}

std::vector<int32_t> GPXmlReader::intListOf(const Element& element) {
    const std::string& listText = text(element);
    // Parsing costs time in proportion to the text, whatever it yields.
    chargeVisits(listText.size() / 16);
    std::vector<int32_t> values = toIntList(listText);
    chargeVisits(values.size());
    return values;
}

// The charge is in bytes of the source text and is made before the conversion, so an oversized
// text is refused before another copy of it is made.
std::u8string GPXmlReader::storedText(const std::string& bytes) {
    chargeBytes(bytes.size());
    return marqo::toU8String(bytes);
}

// The text is cut to maxChars first, so the budget pays for what is kept and not for the full
// length in the file.
std::u8string GPXmlReader::shownStoredText(const std::string& bytes, std::size_t maxChars) {
    return storedText(marqo::shownText(bytes, "Guitar Pro song text", maxChars));
}

void GPXmlReader::chargeBytes(std::size_t bytes) {
    // Compared before subtracting because the counter is unsigned and would wrap to a huge
    // allowance. Spending exactly what is left is allowed.
    if (bytes > songBytesLeft_) throw CorruptFile("score describes a song larger than the limit");
    songBytesLeft_ -= bytes;
}

// Bounds the work where the byte budget cannot: one short element can be referred to many times
// over, and walking it costs time even when nothing is stored.
void GPXmlReader::chargeVisits(std::size_t visits) {
    if (visits > visitsLeft_) throw CorruptFile("score refers to more elements than the limit");
    visitsLeft_ -= visits;
}

}  // namespace gpdoc
