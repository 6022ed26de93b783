#pragma once
// The song document: tracks, the measure headers that carry all timing, sections, backing
// track, cover, song information, lyrics, the imported tablature file's bytes and its identity.
//
// Thread rule of the document model (every class under document/model follows it):
//  1. One thread builds a document (the importer's or loader's worker) and ends with
//     prepareForSharing(), which fills every lazy cache (measure begin times, the events' tie
//     caches, the notes' vibrato along their tie) and resolves pending slide links. Only then
//     is the document handed to others.
//  2. After that the structure never changes: tracks, headers, measures, events, notes, their
//     links, sections, the lyrics tree and a backing track's samples are read on any thread
//     without a lock, and no query writes anything.
//  3. Later writers change only these, each safe against concurrent readers:
//     - atomics: header lengths, end locks, time signatures and begin times, tabBegOffsetMs,
//       version, savedVersion, PcmTrack::offsetFrames, the lyrics' selectedLine, a measure's
//       fret range, an event's strokeRepeat and chordNameRepeated;
//     - under the document's mutex: the backing track, cover, song information and uuid
//       (use the get/set functions below once the document is shared);
//     - under the event's mutex: the chord name (Event::setChordName / getChordName).
//     Edits are serialised by the document's undo history; post-processors write only the
//     fret ranges, chord names and stroke repeats. A reader may see a time change reach some
//     headers before others for one frame; it never sees a torn value.
//  4. path and importPath belong to the UI thread once the document is shared.
//  Lock order: a track's mutex before one of its measures'; the event and document mutexes are
//  leaves (nothing is locked while one is held).

#include <atomic>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/model/CoverImg.h"
#include "document/model/DocInfo.h"
#include "document/model/Lyrics.h"
#include "document/model/MeasureHeader.h"
#include "document/model/Object.h"
#include "document/model/PcmTrack.h"
#include "document/model/Section.h"
#include "document/model/Track.h"

namespace marqo {

class Document : public Object {
  public:
    // A new empty document with a random uuid. Throws boost::uuids::entropy_error when the
    // system's random source fails.
    static std::shared_ptr<Document> create();

    // Appends a header (and a measure for it to every track); returns its index.
    uint64_t addMeasureHeader();
    // Appends a track with one measure per header.
    std::shared_ptr<Track> addTrack();

    // The document, then the backing track, the tracks (deep) and the headers.
    std::shared_ptr<Object> findById(uint64_t id) override;

    // Calls f for each track in order, without locking; an empty f throws std::bad_function_call.
    void forEachTrack(const std::function<void(const std::shared_ptr<Track>&)>& f);

    // The later of the tablature's end (the last header's end; tabBegOffsetMs without headers)
    // and the backing track's end.
    int64_t getDurationMs();
    // Index of the first header with ms before its begin or before its end: 0 before the first
    // measure, the last index after the end, -1 without headers.
    int64_t getMeasureHeaderIndexAt(int64_t ms);
    // Fills the begins from header fromIndex on (earlier empty ones first); returns the end of
    // the last header.
    int64_t updateMeasureHeaderTimes(int32_t fromIndex);
    // Position of the track in tracks (by identity), or -1.
    int32_t indexOfTrack(const std::shared_ptr<Track>& track) const;

    // The lyrics' selected line, or 0 without lyrics.
    uint64_t getSelectedLyricLine() const;
    // Lyrics exist, index is below their line count and that line is set.
    bool hasLyricLine(uint64_t index) const;
    // Stores index as the selected line without a range check; throws
    // NoLyricInDocumentException without lyrics.
    void selectLyricLine(uint64_t index);

    // Replaces uuid with a new random one (keeps the old one when the random source fails).
    void generateNewUuid();

    // Completes the lazy state before the document is handed to other threads (rule 1 above).
    void prepareForSharing();

    // Guarded access to the values that are swapped after the document is shared (rule 3).
    std::shared_ptr<PcmTrack> getPcmTrack() const;
    void setPcmTrack(std::shared_ptr<PcmTrack> track);
    std::shared_ptr<CoverImg> getCoverImg() const;
    void setCoverImg(std::shared_ptr<CoverImg> cover);
    DocInfo getDocInfo() const;
    void setDocInfo(const DocInfo& info);
    std::string getUuid() const;
    // Puts a uuid back (a "save as" whose write failed returns to the uuid it had).
    void setUuid(std::string value);

    std::shared_ptr<CoverImg> cover;
    std::shared_ptr<PcmTrack> pcmTrack;
    std::vector<std::shared_ptr<Track>> tracks;
    // One per measure of the song in play order; header i has index i.
    std::vector<std::shared_ptr<MeasureHeader>> measureHeaders;
    std::vector<std::shared_ptr<Section>> sections;
    // Timeline position (ms) of the first measure's begin. Whoever changes it calls
    // updateMeasureHeaderTimes(0) afterwards.
    std::atomic<int64_t> tabBegOffsetMs{0};
    // The imported tablature file's bytes, stored in the container.
    std::vector<uint8_t> tabFileData;
    // "gp5" (any binary file), "gpx" or "gp".
    std::string tabFileType;
    // The container last saved to or loaded from; empty for a new import.
    std::filesystem::path path;
    // The tablature file the document was imported from.
    std::filesystem::path importPath;
    // Identity across runs: lower-case 8-4-4-4-12 hexadecimal.
    std::string uuid;
    // Raised by each finished undoable step; the document is modified while it differs from
    // savedVersion.
    std::atomic<uint64_t> version{0};
    std::atomic<uint64_t> savedVersion{0};
    DocInfo docInfo;
    std::shared_ptr<Lyrics> lyrics;
};

}  // namespace marqo
