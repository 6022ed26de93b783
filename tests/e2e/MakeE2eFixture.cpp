// Makes the document the end-to-end test opens, by the program's own import and save: a GP5
// song of one guitar track, eight 4/4 measures at 120 (16 s), sections "Intro" (measure 1) and
// "Verse" (measure 5) and one lyric line of eight syllables from measure 1, imported, given the
// backing track `backing.mp3` and saved as `e2e.svd`. Also writes the GP5 file (`e2e.gp5`, for
// the import flows) and the document's uuid (`e2e.uuid`). Run through make_e2e_fixture.sh.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "audio/AudioLoader.h"
#include "document/model/Document.h"
#include "document/storage/DocumentWriter.h"
#include "engine/assets/AssetManager.h"
#include "foundation/config/Config.h"
#include "import/gpdoc/GPDocument.h"
#include "import/tab/TabImporter.h"
#include "tests/import/gpdoc/GPTestWriter.h"

namespace {

namespace fs = std::filesystem;

constexpr int kMeasures = 8;
// Used both to build the song and to write it, so the two steps agree on the format version.
constexpr int kVersion = 500;

// Builds the song in memory only; main writes it out and imports it again. The sections are
// markers on measure headers, while the notes sit in the staff's measures, so both lists must have
// kMeasures items.
gpdoc::GPDocument song() {
    gpdoc::GPDocument doc = gptest::emptySong(kVersion);
    doc.title = u8"Two Sections";
    doc.artist = u8"Fixture Band";
    doc.album = u8"";
    doc.subtitle = doc.words = doc.music = doc.copyright = doc.tabber = doc.instructions = u8"";
    doc.tempo = 120;
    // Sized before the headers are filled by index. The "Verse" marker at index 4, which is
    // measure 5, needs at least five measures.
    doc.measureHeaders.resize(kMeasures);
    doc.measureHeaders[0].numerator = 4;
    doc.measureHeaders[0].denominator = 4;
    doc.measureHeaders[0].markerName = u8"Intro";
    doc.measureHeaders[0].markerColor = 0xFF0000;
    doc.measureHeaders[4].markerName = u8"Verse";
    doc.measureHeaders[4].markerColor = 0x00FF00;

    gpdoc::Track track = gptest::guitarTrack();
    // A reference into the local track, so the measures have to be added before the track is moved
    // into the document below.
    gpdoc::Staff& staff = track.staves[0];
    for (int m = 0; m < kMeasures; ++m) {
        std::vector<gpdoc::Beat> beats;
        // Four beats of equal duration fill one 4/4 measure.
        for (int b = 0; b < 4; ++b) {
            gpdoc::Beat beat;
            beat.status = 1;
            beat.duration = 0;
            beat.displayFlags = 0;
            gpdoc::Note note;
            note.string = b % 6;
            // The fret depends on measure and beat, so neighbouring measures differ: measure index
            // 3 gets frets 3, 4, 0, 1 on strings 0 to 3.
            note.fret = (m + b) % 5;
            beat.notes.push_back(note);
            beats.push_back(beat);
        }
        staff.measures.push_back(gpdoc::Measure{beats});
    }
    gpdoc::Lyrics lyrics;
    lyrics.trackNumber = 1;
    // The 0 is the starting measure counted from zero, that is measure 1.
    lyrics.lines.push_back({0, u8"one two three four five six seven eight"});
    track.lyrics = lyrics;
    doc.tracks.push_back(std::move(track));
    return doc;
}

void writeFile(const fs::path& path, const std::vector<char>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open leaves the stream in an error state and the write keeps it there, so this one
    // check covers opening and writing.
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
    // Wrong usage exits with 2 and a failed step with 1, so the calling script can tell them
    // apart.
    if (argc != 3) {
        std::cerr << "usage: make_e2e_fixture <assets folder> <fixture folder holding backing.mp3>\n";
        return 2;
    }
    const fs::path assets = argv[1];
    const fs::path out = argv[2];
    try {
        // Has to come first, because the importer reads the song back from this file.
        writeFile(out / "e2e.gp5", gptest::writeSong(song(), kVersion));
        marqo::TabImporter importer;
        std::shared_ptr<marqo::Document> document = importer.importFromFile(out / "e2e.gp5");
        // A null result is turned into an exception, so that it takes the same way out as other
        // failures.
        if (!document) throw std::runtime_error("the importer did not take e2e.gp5");
        std::shared_ptr<marqo::PcmTrack> backing = marqo::AudioLoader::loadFromFile(out / "backing.mp3");
        if (!backing) throw std::runtime_error("cannot load backing.mp3");
        document->setPcmTrack(backing);
        // The configuration needed for saving gets its own file in the temporary folder, which is
        // removed after the save.
        const fs::path scratch = fs::temp_directory_path() / "sv_e2e_fixture_config.json";
        // A relative assets argument is resolved against the current folder here.
        marqo::Config config(std::make_shared<brisel::AssetManager>(fs::absolute(assets).wstring()), scratch);
        marqo::saveDocument(*document, config, out / "e2e.svd");
        fs::remove(scratch);
        // Reached only once the save has returned, so a run that fails earlier writes no uuid.
        std::ofstream(out / "e2e.uuid") << document->getUuid() << "\n";
        std::cout << "e2e.svd " << document->getUuid() << "\n";
    } catch (const std::exception& error) {
        std::cerr << "make_e2e_fixture: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
