// Entry points, reader choice and the song-level steps of the conversion: song information,
// string counts, tracks and tunings, time signatures, and the measure headers with their tempi
// and sections. Beats and notes are in TabImporterBeats.cpp, lyrics in TabImporterLyrics.cpp.

#include "import/tab/TabImporter.h"

#include "document/model/Measure.h"
#include "document/model/MeasureHeader.h"
#include "document/model/Section.h"
#include "document/model/Tempo.h"
#include "document/model/TimeMath.h"
#include "document/model/Track.h"
#include "document/playorder/RepeatExpander.h"
#include "foundation/base/Limits.h"
#include "foundation/base/ShownText.h"
#include "foundation/base/TextConversion.h"
#include "import/gpdoc/GPBinaryReader.h"
#include "import/gpdoc/GPByteReader.h"
#include "import/gpdoc/GPContainerReader.h"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>

namespace marqo {

namespace {

// Used when a song gives no tempo for its first measure: Guitar Pro's default.
constexpr int32_t kDefaultTempo = 120;

// Copies byte for byte into the element type the readers take; the document keeps uint8_t. Values
// above 127 may turn negative here, but the bit pattern stays, so asBytes gives back the same
// bytes.
std::vector<char> asChars(const std::vector<uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}
std::vector<uint8_t> asBytes(const std::vector<char>& chars) {
    return {chars.begin(), chars.end()};
}

std::string asString(const std::u8string& text) {
    return fromU8String(text);
}

}  // namespace

// Only the last extension counts, and a name that is nothing but ".gp" has none by the rules of
// std::filesystem, so it gives None. "song.GP5" gives None as well.
TabImporter::FileKind TabImporter::fileKindOf(const std::filesystem::path& path) {
    const std::string ext = path.extension().string();
    if (ext == ".gp") return FileKind::Gp;
    if (ext == ".gpx") return FileKind::Gpx;
    if (ext == ".gp3" || ext == ".gp4" || ext == ".gp5") return FileKind::Binary;
    return FileKind::None;
}

// Each name returned, with a dot before it, is an extension that fileKindOf maps back to the same
// kind. That keeps a stored entry importable: a ".gp3" file is kept as "gp5", which again selects
// the binary reader.
std::string TabImporter::tabFileTypeOf(FileKind kind) {
    switch (kind) {
        case FileKind::Binary:
            return "gp5";
        case FileKind::Gpx:
            return "gpx";
        case FileKind::Gp:
            return "gp";
        case FileKind::None:
            break;
    }
    return {};
}

// The reader is a temporary that ends with the call, so `data` has to live only that long. The
// import methods turn None away first, as convert() uses the song without a null check.
std::shared_ptr<gpdoc::GPDocument> TabImporter::readSong(FileKind kind, const std::vector<char>& data) {
    switch (kind) {
        case FileKind::Binary:
            return gpdoc::GPBinaryReader(data).read();
        case FileKind::Gpx:
            return gpdoc::GPContainerReader(data).readGpx();
        case FileKind::Gp:
            return gpdoc::GPContainerReader(data).readGp7();
        case FileKind::None:
            break;
    }
    return nullptr;
}

std::shared_ptr<Document> TabImporter::importFromFile(const std::filesystem::path& path) {
    const FileKind kind = fileKindOf(path);
    // Tested before the file is opened: a path with an unknown extension costs no read and leaves
    // the members as they were.
    if (kind == FileKind::None) return nullptr;

    document_ = Document::create();
    document_->importPath = path;
    const std::vector<char> loaded = gpdoc::loadGpFile(path);
    song_ = readSong(kind, loaded);
    document_->tabFileType = tabFileTypeOf(kind);
    document_->tabFileData = asBytes(loaded);
    convert();
    // A member is not moved implicitly on return; without std::move the importer would keep a
    // second owner of the finished document.
    return std::move(document_);
}

std::shared_ptr<Document> TabImporter::importFromMemory(const std::filesystem::path& path,
                                                        const std::vector<uint8_t>& bytes) {
    const FileKind kind = fileKindOf(path);
    if (kind == FileKind::None) return nullptr;

    document_ = Document::create();
    // The song is built from a copy, and conversion changes only that song, so the bytes stored
    // below are the ones passed in.
    song_ = readSong(kind, asChars(bytes));
    document_->tabFileType = tabFileTypeOf(kind);
    document_->tabFileData = bytes;
    convert();
    return std::move(document_);
}

std::shared_ptr<Document> TabImporter::convertSong(std::shared_ptr<gpdoc::GPDocument> song) {
    document_ = Document::create();
    song_ = std::move(song);
    convert();
    return std::move(document_);
}

// The order of the steps matters. Lyrics must be on the beats before convertBeats reads them, and
// string counts settled before the tracks are sized. Tracks must exist before measures are added
// to them, and both parts of a time signature must be filled in before convertMeasureHeader
// dereferences them. Lyrics are grouped once all events exist, and the mends are logged when
// nothing can add to them any more.
void TabImporter::convert() {
    mends_ = ImportMends{};
    runningTicksPerSecond_ = 0;
    // The play order depends only on the repeat marks, which no step changes; it is taken first
    // so that the size of the document can be checked before anything is built.
    const std::vector<int32_t> playOrder = RepeatExpander(song_).buildPlayOrder();
    checkLimits(playOrder);
    splitTrackLyrics();
    convertSongInfo();
    updateStringCounts();
    convertTracks();
    carryTimeSignaturesForward();
    convertMeasures(playOrder);
    postprocessLyrics();
    mends_.log();
    document_->prepareForSharing();
}

void TabImporter::convertSongInfo() {
    DocInfo& info = document_->docInfo;
    info.title = asString(song_->title);
    info.subtitle = asString(song_->subtitle);
    info.artist = asString(song_->artist);
    info.album = asString(song_->album);
    info.words = asString(song_->words);
    info.music = asString(song_->music);
    info.wordsAndMusic = asString(song_->wordsAndMusic);
    info.copyright = asString(song_->copyright);
    info.tabber = asString(song_->tabber);
    info.instructions = asString(song_->instructions);
    // Every notice ends with a line break, the last one too: "a" and "b" become "a\nb\n".
    info.notices.clear();
    for (const auto& line : song_->notices) info.notices += asString(line) + "\n";
    // Each line is bounded by the reader; all of them together are one text of the dialog.
    boundShownText(info.notices, "Guitar Pro song text", limits::kShownLongTextMaxChars);
    // Imported information is not written to the container's "doc.json".
    info.isSet = false;
}

// A stringCount that is present wins even when it is 0 or negative; updateStringCounts brings such
// values into range. The size is capped before the cast because a larger one would not fit into 32
// bits.
int32_t TabImporter::stringCountOf(const gpdoc::Staff& staff) {
    if (staff.stringCount) return *staff.stringCount;
    return static_cast<int32_t>(std::min<size_t>(staff.tuning.size(), std::numeric_limits<int32_t>::max()));
}

// Afterwards stringCountOf gives 1..kImportMaxStrings for every staff, which convertTracks and
// convertBeats rely on. Note strings count from 0, so a staff of 6 with a note on string 6 grows
// to 7. All staves and voices are searched, though only the first of each is converted.
void TabImporter::updateStringCounts() {
    for (auto& track : song_->tracks) {
        for (auto& staff : track.staves) {
            const int32_t given = stringCountOf(staff);
            int32_t wanted = std::max(given, 1);
            for (const auto& measure : staff.measures) {
                for (const auto& voice : measure) {
                    for (const auto& beat : voice) {
                        for (const auto& note : beat.notes) {
                            // Notes beyond the string limit are skipped when converted; they
                            // must not make the track grow to them.
                            if (note.string && *note.string >= 0 &&
                                *note.string < limits::kImportMaxStrings) {
                                wanted = std::max(wanted, *note.string + 1);
                            }
                        }
                    }
                }
            }
            // Only the count given by the song can lead here, since the notes looked at above
            // raise `wanted` to the limit at most.
            if (wanted > limits::kImportMaxStrings) {
                wanted = limits::kImportMaxStrings;
                ++mends_.stringCountsClamped;
            }
            // An absent count that already equals the tuning's size stays absent; stringCountOf
            // keeps deriving the same number from the tuning.
            if (wanted != given) staff.stringCount = wanted;
        }
    }
}

void TabImporter::convertTracks() {
    for (const auto& songTrack : song_->tracks) {
        auto track = document_->addTrack();
        track->name = asString(songTrack.name);
        // The track is kept although it has nothing to play: convertMeasure pairs song tracks and
        // document tracks by index, and leaving one out would shift all that follow.
        if (songTrack.staves.empty()) {
            ++mends_.tracksWithoutStaff;
            track->setStringCount(1);
            continue;
        }
        const gpdoc::Staff& staff = songTrack.staves.front();
        const int32_t count = stringCountOf(staff);
        track->setStringCount(count);
        // The tuning may be shorter than the count, for instance 6 entries after a note raised the
        // count to 7. The seventh string then keeps the value the track already holds.
        const size_t copied = std::min(static_cast<size_t>(count), staff.tuning.size());
        for (size_t s = 0; s < copied; ++s) {
            const int32_t note = staff.tuning[s];
            const int32_t clamped = std::clamp(note, 0, 127);
            if (clamped != note) ++mends_.tuningNotesClamped;
            track->tuning[s] = clamped;
        }
    }
}

// Runs in written order, not play order, so a repeated measure has the same signature on each
// pass. The two parts carry separately: after 3/4, a header with only numerator 6 becomes 6/4, and
// a following one with only denominator 8 becomes 6/8. Before any value is given, 4/4 holds.
void TabImporter::carryTimeSignaturesForward() {
    uint8_t numerator = 4;
    uint8_t denominator = 4;
    for (auto& header : song_->measureHeaders) {
        // A 0 would give the measure no length; the value before it carries on instead.
        if (header.numerator == uint8_t{0}) {
            ++mends_.timeSignatureZeros;
            header.numerator.reset();
        }
        // An empty optional does not equal 0, so an absent value is not counted as a mend.
        if (header.denominator == uint8_t{0}) {
            ++mends_.timeSignatureZeros;
            header.denominator.reset();
        }
        if (header.numerator)
            numerator = *header.numerator;
        else
            header.numerator = numerator;
        if (header.denominator)
            denominator = *header.denominator;
        else
            header.denominator = denominator;
    }
}

// An order of 0, 1, 0, 1 makes four headers from two source measures. They must be built in
// sequence because tempo and section carry over from the header before.
void TabImporter::convertMeasures(const std::vector<int32_t>& playOrder) {
    for (const int32_t sourceIndex : playOrder) convertMeasure(sourceIndex);
}

void TabImporter::convertMeasure(int32_t sourceIndex) {
    const uint64_t headerIndex = document_->addMeasureHeader();
    const auto& header = document_->measureHeaders[headerIndex];
    header->sourceMeasureIndex = sourceIndex;
    // Must come before the beats: convertBeats reads the measure's ticks from this header, and a
    // tempo change on a beat sets its length anew. The header is shared by all tracks, so the last
    // such change in track order decides the length and the tempo the next header takes over.
    convertMeasureHeader(headerIndex, sourceIndex);

    for (size_t i = 0; i < song_->tracks.size(); ++i) {
        const auto& songTrack = song_->tracks[i];
        const auto& measure = document_->tracks[i]->measures[headerIndex];
        // The measure itself exists already and simply stays without events.
        if (songTrack.staves.empty()) continue;
        const gpdoc::Staff& staff = songTrack.staves.front();
        convertBeats(&staff, sourceIndex, measure, stringCountOf(staff));
    }
}

// For the first header in play order the song's tempo comes before the measure's own, then the
// default. Later headers take their own tempo or carry on the previous one. A mend is counted on
// each call, so a bad tempo in a measure played twice counts twice.
Tempo TabImporter::headerTempo(uint64_t headerIndex, const gpdoc::MeasureHeader& source) {
    // A tempo of 0 or less names no tempo; one above the limit is held at it.
    auto usable = [this](const std::optional<int32_t>& bpm) -> std::optional<int32_t> {
        if (!bpm) return std::nullopt;
        if (*bpm <= 0) {
            ++mends_.temposIgnored;
            return std::nullopt;
        }
        if (*bpm > limits::kImportMaxTempo) {
            ++mends_.temposClamped;
            return limits::kImportMaxTempo;
        }
        return *bpm;
    };
    if (headerIndex == 0) {
        if (auto bpm = usable(song_->tempo)) return Tempo::fromBpm(*bpm);
    }
    if (auto bpm = usable(source.tempo)) return Tempo::fromBpm(*bpm);
    if (headerIndex == 0) {
        ++mends_.firstTempoMissing;
        return Tempo::fromBpm(kDefaultTempo);
    }

    // The previous measure's tempo carries on, taken from its ticks and length.
    const auto& previous = document_->measureHeaders[headerIndex - 1];
    const int32_t ticks = previous->getMeasureTicks();
    const int64_t lenMs = previous->lenMs.load();
    if (ticks > 0 && lenMs > 0) {
        // A 4/4 measure of 262144 ticks lasting 2000 ms gives 131072 ticks per second, which is
        // 120 bpm. The product needs 64 bits, as a 255/1 measure times 1000 exceeds 32. The range
        // test rejects a rate that rounds down to 0 or does not fit the 32-bit tempo.
        const int64_t perSecond = int64_t{ticks} * 1000 / lenMs;
        if (perSecond > 0 && perSecond <= std::numeric_limits<int32_t>::max()) {
            return Tempo::fromMeasure(ticks, lenMs);
        }
    }
    // A previous measure too short to hold a tempo: the one it was given carries on.
    return Tempo{runningTicksPerSecond_};
}

// Needs the time signature to be set, since the length comes from the measure's ticks: 3/4 has
// 196608 ticks and lasts 2000 ms at 90 bpm. The tempo is remembered as given, before rounding to
// milliseconds can lose it.
void TabImporter::setLengthAtTempo(const std::shared_ptr<MeasureHeader>& header, const Tempo& tempo) {
    runningTicksPerSecond_ = tempo.ticksPerSecond;
    header->setLenMs(tempo.ticksToMs(header->getMeasureTicks()));
}

void TabImporter::convertMeasureHeader(uint64_t headerIndex, int32_t sourceIndex) {
    const gpdoc::MeasureHeader& source = song_->measureHeaders[static_cast<size_t>(sourceIndex)];
    const auto& header = document_->measureHeaders[headerIndex];
    header->setTimeSignature(*source.numerator, *source.denominator);

    setLengthAtTempo(header, headerTempo(headerIndex, source));

    std::shared_ptr<Section> current;
    // Headers hold their section weakly; the document's list owns it, so a new section must be
    // added there to outlive this call.
    if (headerIndex > 0) current = document_->measureHeaders[headerIndex - 1]->section.lock();
    if (source.markerName) {
        const std::string marker = asString(*source.markerName);
        // A marker equal to the running section continues it. With "A" and "B" on two measures,
        // the order 0, 1, 0, 1 gives four sections, while "A" played twice in a row gives one. A
        // measure without a marker stays in the section played just before it.
        if (!current || current->name != marker) {
            current = Section::create(marker, headerIndex, 0);
            document_->sections.push_back(current);
        }
    }
    header->setSection(current);
}

void TabImporter::checkLimits(const std::vector<int32_t>& playOrder) {
    // Counted before anything is built, so a hostile song cannot make the document huge.
    if (static_cast<int64_t>(song_->tracks.size()) * static_cast<int64_t>(playOrder.size()) >
        limits::kImportMaxMeasures) {
        throw ImportTooLarge("song has more than " + std::to_string(limits::kImportMaxMeasures) +
                             " measures in all its tracks with repeats written out");
    }
    // Totals are kept per source measure, so a repeat costs one addition instead of another walk
    // through its beats.
    std::vector<int64_t> eventsPerSource(song_->measureHeaders.size(), 0);
    std::vector<int64_t> notesPerSource(song_->measureHeaders.size(), 0);
    for (const auto& track : song_->tracks) {
        // Counts what convertBeats reads, the first staff and first voice. Beats and notes it
        // later skips are included, so the totals are upper bounds.
        if (track.staves.empty()) continue;
        const auto& measures = track.staves.front().measures;
        // Staff measures beyond the last header are never played, and a staff that is too short
        // adds nothing for the rest.
        const size_t count = std::min(measures.size(), eventsPerSource.size());
        for (size_t m = 0; m < count; ++m) {
            if (measures[m].empty()) continue;
            const auto& voice = measures[m].front();
            eventsPerSource[m] += static_cast<int64_t>(voice.size());
            for (const auto& beat : voice) notesPerSource[m] += static_cast<int64_t>(beat.notes.size());
        }
    }
    int64_t events = 0;
    int64_t notes = 0;
    // A measure with 300 events played four times adds 1200. Testing after each measure stops the
    // sums soon after a limit is passed. Each entry must be a valid header index, as it is used
    // unchecked.
    for (const int32_t m : playOrder) {
        events += eventsPerSource[static_cast<size_t>(m)];
        notes += notesPerSource[static_cast<size_t>(m)];
        if (events > limits::kImportMaxEvents) {
            throw ImportTooLarge("song has more than " + std::to_string(limits::kImportMaxEvents) +
                                 " events with repeats written out");
        }
        if (notes > limits::kImportMaxNotes) {
            throw ImportTooLarge("song has more than " + std::to_string(limits::kImportMaxNotes) +
                                 " notes with repeats written out");
        }
    }
}

}  // namespace marqo
