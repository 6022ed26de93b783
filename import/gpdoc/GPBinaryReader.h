#pragma once
// Reads a GP3, GP4 or GP5 file, held whole in memory, into a new gpdoc::GPDocument.
// The file is one little-endian stream without a table of contents: every field is read in order,
// and which fields exist depends on the version taken from the first bytes and on flag bytes in
// the stream. One reader reads one file; it is used by one thread at a time.
//
// Errors: gpdoc::UnsupportedFileVersion for an unknown version text, gpdoc::FileNotFound when the
// file cannot be opened, gpdoc::CorruptFile for a read past the end or an impossible count.
// The first failure ends the read; no document is returned.

#include "import/gpdoc/GPByteReader.h"
#include "import/gpdoc/GPDocument.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gpdoc {

class GPBinaryReader {
  public:
    // Reads from the caller's buffer, which must outlive the reader.
    explicit GPBinaryReader(const std::vector<char>& data);
    // A temporary buffer would be gone before read() runs.
    explicit GPBinaryReader(std::vector<char>&&) = delete;
    // Loads the whole file first; gpdoc::FileNotFound when it cannot be opened.
    explicit GPBinaryReader(const std::filesystem::path& path);

    GPBinaryReader(const GPBinaryReader&) = delete;
    GPBinaryReader& operator=(const GPBinaryReader&) = delete;

    std::shared_ptr<GPDocument> read();

    // The version number of a header text ("FICHIER GUITAR PRO v5.10" gives 510);
    // gpdoc::UnsupportedFileVersion for any other text.
    static int readVersion(const std::u8string& versionText);

    // The bytes the reader reads (the caller's buffer or the loaded file).
    const std::vector<char>& data() const { return data_; }

  private:
    bool v4() const { return version_ >= 400; }
    bool v5() const { return version_ >= 500; }
    bool v50() const { return version_ == 500; }
    bool v51() const { return version_ >= 510; }

    void readSongInfo(GPDocument& doc);
    Lyrics readLyrics();
    void readSongAttributes(GPDocument& doc);
    void readMidiChannels(GPDocument& doc);
    MeasureHeader readMeasureHeader(int index);
    void readAlternateEndings(MeasureHeader& header);
    Track readTrack(int index);
    void readMusic(GPDocument& doc);

    Voice readVoice(int stringCount);
    Beat readBeat(int stringCount);
    void readBeatEffects(Beat& beat);
    Chord readChord();
    void readChordV4(Chord& chord);
    MixTableChange readMixTableChange();
    Note readNote();
    void readNoteEffects(Note& note);
    Bend readBend();

    std::vector<char> owned_;  // filled only by the path constructor
    const std::vector<char>& data_;
    GPByteReader in_;
    int32_t version_ = 0;
    int32_t alternateEndingCounter_ = 0;  // GP3/GP4 endings: the last pass served so far
    int64_t droppedNotes_ = 0;            // notes on strings the staff does not have
    // Bytes of beats and notes still allowed: a beat or note takes far more memory than its bytes
    // in the file, so the file size alone does not bound what a hostile file builds.
    size_t songBytesLeft_ = 0;
    void chargeRecords(size_t count, size_t bytesEach);
};

}  // namespace gpdoc
