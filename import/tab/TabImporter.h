#pragma once
// Turns a Guitar Pro file into a new Document: picks the reader by the file's extension, lets it
// build a gpdoc::GPDocument and converts that song: song information, tracks with their tunings,
// one measure header per measure in play order (repeats written out), the events and notes of
// every measure with their effects, sections from markers, and the lyrics. The document keeps
// the file's bytes and type so that a container can store them and import them again.
//
// Units: 65536 ticks per quarter note; a measure of n/d lasts (n << 18) / d ticks.
//
// The song is hostile input. What the importer does with values it cannot use (each counted and
// logged once per import as a "Strumvane W: " line) is described in ImportMends.h; a song that
// would make a document beyond the import limits is refused with ImportTooLarge.
//
// Errors: the readers' exceptions (gpdoc::GPError and its kin, the zip layer's, PlayOrderTooLong)
// pass through unchanged, and no document is returned. An extension outside the table gives an
// empty pointer, not an exception.
//
// Thread safety: an importer serves one import on one thread (a worker of the task scheduler)
// and is dropped afterwards. It touches only objects it created; the document it returns is
// finished with Document::prepareForSharing and may then be handed to other threads.

#include "document/model/Document.h"
#include "import/gpdoc/GPDocument.h"
#include "import/tab/ImportMends.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace marqo {

class Event;
class Measure;
class Track;
struct Tempo;

// The song would make a document with more events, notes or measures than the import limits allow.
class ImportTooLarge : public std::runtime_error {
  public:
    explicit ImportTooLarge(const std::string& what) : std::runtime_error(what) {}
};

class TabImporter {
  public:
    // Reads the file at `path` (the reader loads it whole) and converts it; the document's
    // importPath is `path`. Empty pointer for an extension the importer does not read.
    std::shared_ptr<Document> importFromFile(const std::filesystem::path& path);

    // Reads the tablature from `bytes`; `path` serves only for its extension (such as the
    // container entry "tab.gp5"). The document's importPath stays empty.
    std::shared_ptr<Document> importFromMemory(const std::filesystem::path& path,
                                               const std::vector<uint8_t>& bytes);

    // Converts a song that was read already into a new document (no file bytes, no type).
    // The song is changed on the way: time signatures filled in, string counts raised, lyric
    // syllables written into its beats.
    std::shared_ptr<Document> convertSong(std::shared_ptr<gpdoc::GPDocument> song);

    // Which reader serves a path, by its extension compared exactly and with case.
    enum class FileKind { None, Binary, Gpx, Gp };
    static FileKind fileKindOf(const std::filesystem::path& path);
    // The document's tabFileType for a kind: "gp5" for any binary file, "gpx", "gp"; empty for None.
    static std::string tabFileTypeOf(FileKind kind);

  private:
    // The song of a file of `kind` held in `data`; empty for FileKind::None.
    static std::shared_ptr<gpdoc::GPDocument> readSong(FileKind kind, const std::vector<char>& data);

    void convert();
    void checkLimits(const std::vector<int32_t>& playOrder);
    void splitTrackLyrics();
    void convertSongInfo();
    void updateStringCounts();
    void convertTracks();
    void carryTimeSignaturesForward();
    void convertMeasures(const std::vector<int32_t>& playOrder);
    void convertMeasure(int32_t sourceIndex);
    void convertMeasureHeader(uint64_t headerIndex, int32_t sourceIndex);
    void convertBeats(const gpdoc::Staff* staff, int32_t sourceIndex, const std::shared_ptr<Measure>& measure,
                      int32_t stringCount);
    void convertNote(const gpdoc::Note& note, const gpdoc::Beat& beat, const std::shared_ptr<Event>& event,
                     std::vector<uint8_t>& hopoPending);
    void applyMixTableTempo(const gpdoc::Beat& beat, const std::shared_ptr<Measure>& measure);
    void convertBeatLyrics(const gpdoc::Beat& beat, const std::shared_ptr<Event>& event);
    void postprocessLyrics();

    // The string count of a staff as the importer uses it: stringCount, else the tuning's size.
    static int32_t stringCountOf(const gpdoc::Staff& staff);
    // The tempo a header gets its length from; sets the running tempo.
    Tempo headerTempo(uint64_t headerIndex, const gpdoc::MeasureHeader& source);
    void setLengthAtTempo(const std::shared_ptr<MeasureHeader>& header, const Tempo& tempo);

    std::shared_ptr<gpdoc::GPDocument> song_;
    std::shared_ptr<Document> document_;
    ImportMends mends_;
    // The tempo in ticks per second of the last header given a length, for a header that cannot
    // take its tempo from a previous measure of no length.
    int32_t runningTicksPerSecond_ = 0;
};

}  // namespace marqo
