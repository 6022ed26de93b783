// Song-level layout of GP3, GP4 and GP5 files: version, song information, MIDI channels,
// measure headers and tracks. The music (voices, beats, notes) is in GPBinaryMusicReader.cpp.

#include "import/gpdoc/GPBinaryReader.h"

#include "foundation/base/Limits.h"
#include "foundation/base/Log.h"
#include "foundation/base/ShownText.h"
#include "import/gpdoc/GPExceptions.h"

#include <array>
#include <cstdint>
#include <utility>

namespace gpdoc {

namespace lim = marqo::limits;

namespace {

// Smallest number of bytes a track record takes (GP3: flags, name field, string count, seven
// tunings, port, channel, effect channel, frets, capo, colour).
constexpr size_t kMinTrackBytes = 1 + 41 + 4 + 7 * 4 + 3 * 4 + 2 * 4 + 4;

}  // namespace

GPBinaryReader::GPBinaryReader(const std::vector<char>& data) : data_(data), in_(data_) {}

GPBinaryReader::GPBinaryReader(const std::filesystem::path& path)
    : owned_(loadGpFile(path)), data_(owned_), in_(data_) {}

int GPBinaryReader::readVersion(const std::u8string& versionText) {
    static const std::array<std::pair<std::u8string_view, int>, 6> kVersions{{
        {u8"FICHIER GUITAR PRO v5.20", 520},
        {u8"FICHIER GUITAR PRO v5.10", 510},
        {u8"FICHIER GUITAR PRO v5.00", 500},
        {u8"FICHIER GUITAR PRO v4.06", 406},
        {u8"FICHIER GUITAR PRO v4.00", 400},
        {u8"FICHIER GUITAR PRO v3.00", 300},
    }};
    for (const auto& [text, number] : kVersions) {
        if (versionText == text) return number;
    }
    throw UnsupportedFileVersion(versionText);
}

std::shared_ptr<GPDocument> GPBinaryReader::read() {
    in_.seek(0);
    version_ = 0;
    alternateEndingCounter_ = 0;
    droppedNotes_ = 0;
    songBytesLeft_ = lim::kGpMaxSongBytes;

    auto doc = std::make_shared<GPDocument>();
    // A 30-byte field after its length byte.
    doc->versionText = in_.readByteSizeString(30);
    version_ = readVersion(doc->versionText);
    doc->version = version_;

    readSongInfo(*doc);

    std::optional<Lyrics> lyrics;
    if (v4()) lyrics = readLyrics();  // given to the track it names once the tracks are read

    readSongAttributes(*doc);
    readMidiChannels(*doc);

    if (v5()) {
        std::array<int16_t, 19> directions{};  // coda, segno, D.C., D.S., ... bar numbers
        for (auto& d : directions) d = in_.readShort();
        doc->directions = directions;
        doc->masterReverb = in_.readInt();
    }

    const int32_t measureCount = in_.readCount("measure count", lim::kGpMaxMeasures, 1);
    const int32_t trackCount = in_.readCount("track count", lim::kGpMaxTracks, kMinTrackBytes);
    // Every measure header takes at least its flags byte, every track at least kMinTrackBytes.
    in_.checkCount("bytes of measure headers and tracks",
                   measureCount + static_cast<int64_t>(trackCount) * kMinTrackBytes, INT64_MAX, 1);

    doc->measureHeaders.reserve(static_cast<size_t>(measureCount));
    for (int32_t k = 0; k < measureCount; ++k) doc->measureHeaders.push_back(readMeasureHeader(k));

    doc->tracks.reserve(static_cast<size_t>(trackCount));
    for (int32_t i = 0; i < trackCount; ++i) {
        doc->tracks.push_back(readTrack(i));
        if (lyrics && lyrics->trackNumber == i + 1) doc->tracks.back().lyrics = lyrics;
    }

    // Unused bytes between the tracks and the music.
    if (v50()) {
        in_.skip(2);
    } else if (v51()) {
        in_.skip(1);
    }

    readMusic(*doc);

    if (droppedNotes_ > 0) {
        marqo::logWarning("Guitar Pro reader: dropped " + std::to_string(droppedNotes_) +
                          " notes on strings their track does not have");
    }
    return doc;
}

void GPBinaryReader::readSongInfo(GPDocument& doc) {
    doc.title = in_.readIntByteSizeString();
    doc.subtitle = in_.readIntByteSizeString();
    doc.artist = in_.readIntByteSizeString();
    doc.album = in_.readIntByteSizeString();
    doc.words = in_.readIntByteSizeString();
    if (v5()) doc.music = in_.readIntByteSizeString();  // GP5 splits words and music
    doc.copyright = in_.readIntByteSizeString();
    doc.tabber = in_.readIntByteSizeString();
    doc.instructions = in_.readIntByteSizeString();

    // A count of zero or less means no notices; each line takes at least 5 bytes.
    const int32_t notices = in_.readInt();
    if (notices > 0) {
        in_.checkCount("notice count", notices, lim::kGpMaxNotices, 5);
        doc.notices.reserve(static_cast<size_t>(notices));
        for (int32_t i = 0; i < notices; ++i) doc.notices.push_back(in_.readIntByteSizeString());
    }

    // Shown in the song information dialog and handed to the library: bounded here.
    for (std::u8string* text : {&doc.title, &doc.subtitle, &doc.artist, &doc.album, &doc.words, &doc.music,
                                &doc.copyright, &doc.tabber})
        marqo::boundShownText(*text, "Guitar Pro song text");
    marqo::boundShownText(doc.instructions, "Guitar Pro song text", lim::kShownLongTextMaxChars);
    for (std::u8string& line : doc.notices) marqo::boundShownText(line, "Guitar Pro song text");

    if (!v5()) doc.tripletFeel = in_.readBool();  // GP5 stores triplet feel per measure
}

Lyrics GPBinaryReader::readLyrics() {
    Lyrics lyrics;
    lyrics.trackNumber = in_.readInt();
    // Always five lines: the measure where the line starts (1-based), then the text.
    for (int line = 0; line < 5; ++line) {
        LyricLine l;
        l.startMeasure = static_cast<int32_t>(static_cast<int64_t>(in_.readInt()) - 1);
        l.text = in_.readIntSizeString();
        lyrics.lines.push_back(std::move(l));
    }
    return lyrics;
}

void GPBinaryReader::readSongAttributes(GPDocument& doc) {
    if (v51()) {
        MasterEffect effect;
        effect.volume = in_.readInt();
        effect.reverb = in_.readInt();
        // 10 equaliser bands and the gain, one signed byte each.
        effect.equalizer.reserve(11);
        for (int i = 0; i < 11; ++i) effect.equalizer.push_back(in_.readSignedByte());
        doc.masterEffect = std::move(effect);
    }
    if (v5()) {
        PageSetup page;
        page.pageWidth = in_.readInt();
        page.pageHeight = in_.readInt();
        page.marginLeft = in_.readInt();
        page.marginRight = in_.readInt();
        page.marginTop = in_.readInt();
        page.marginBottom = in_.readInt();
        page.scoreSizePercent = in_.readInt();
        page.headerFooterFlags = in_.readShort();
        for (auto& t : page.templates) t = in_.readIntByteSizeString();
        doc.pageSetup = std::move(page);
        doc.tempoName = in_.readIntByteSizeString();
    }
    doc.tempo = in_.readInt();
    if (v51()) doc.hideTempo = in_.readBool();
    doc.key = v5() ? in_.readSignedByte() : in_.readInt();
    if (v5()) {
        doc.octave = in_.readInt();
    } else if (v4()) {
        doc.octave = in_.readSignedByte();
    }
}

void GPBinaryReader::readMidiChannels(GPDocument& doc) {
    // 4 ports x 16 channels; each a 32-bit program and 8 bytes (768 bytes in all).
    for (auto& port : doc.midiChannels) {
        for (auto& ch : port) {
            ch.instrument = static_cast<int8_t>(in_.readInt() & 0xff);
            ch.volume = in_.readByte();
            ch.balance = in_.readByte();
            ch.chorus = in_.readByte();
            ch.reverb = in_.readByte();
            ch.phaser = in_.readByte();
            ch.tremolo = in_.readByte();
            ch.unused1 = in_.readByte();
            ch.unused2 = in_.readByte();
        }
    }
}

MeasureHeader GPBinaryReader::readMeasureHeader(int index) {
    MeasureHeader h;
    if (v5() && index > 0) in_.skip(1);  // GP5: a padding byte between headers
    const uint8_t flags = in_.readByte();
    if (flags & 0x01) h.numerator = in_.readByte();
    if (flags & 0x02) h.denominator = in_.readByte();
    if (flags & 0x04) {
        h.repeatOpen = true;
        alternateEndingCounter_ = 0;
    }
    if (flags & 0x08) {
        h.repeatClose = true;
        // GP5 stores the number of plays; GP3 and GP4 the number of repeats.
        const uint8_t stored = in_.readByte();
        h.repeatCount = v5() ? stored : static_cast<uint8_t>(stored + 1);
    }
    // GP3 and GP4 store the alternate endings here, before the marker and the key; GP5 keeps
    // their byte after the beams (below).
    if ((flags & 0x10) && !v5()) readAlternateEndings(h);
    if (flags & 0x20) {
        h.markerName = in_.readIntByteSizeString();
        h.markerColor = in_.readInt();
    }
    if (flags & 0x40) {
        h.keyRoot = in_.readSignedByte();
        h.keyType = in_.readSignedByte();
    }
    if (flags & 0x80) h.doubleBar = true;
    if (v5()) {
        if (flags & 0x03) {
            std::vector<uint32_t> beams(4);
            for (auto& b : beams) b = in_.readByte();
            h.beams = std::move(beams);
        }
        // The alternate-endings bit set; a measure without endings keeps the byte empty.
        if (flags & 0x10) {
            readAlternateEndings(h);
        } else {
            in_.skip(1);
        }
        h.tripletFeel = in_.readByte();
    }
    return h;
}

void GPBinaryReader::readAlternateEndings(MeasureHeader& header) {
    const uint8_t stored = in_.readByte();
    if (v5()) {
        // A bit set: bit i names pass i + 1.
        for (int i = 0; i < 8; ++i) {
            if (stored & (1u << i)) header.alternateEndings.insert(static_cast<uint8_t>(i + 1));
        }
        return;
    }
    // GP3/GP4: the number of the last pass this ending serves; it serves every pass after the
    // previous ending of the same repeat. A number not above the previous one starts from pass 1.
    const int32_t last = stored;
    if (alternateEndingCounter_ >= last) alternateEndingCounter_ = 0;
    for (int32_t pass = alternateEndingCounter_ + 1; pass <= last; ++pass) {
        header.alternateEndings.insert(static_cast<uint8_t>(pass));
    }
    alternateEndingCounter_ = last;
}

Track GPBinaryReader::readTrack(int index) {
    Track t;
    // GP5.00 pads every track with one byte; GP5.10 only the first.
    if (v50() || (v51() && index == 0)) in_.skip(1);
    t.flags = in_.readByte();
    t.name = in_.readByteSizeString(40);

    Staff& staff = t.staves.emplace_back();
    const int32_t strings = in_.readInt();
    if (strings < lim::kGpMinStrings || strings > lim::kGpMaxStrings) {
        in_.fail("track " + std::to_string(index) + " has " + std::to_string(strings) + " strings");
    }
    staff.stringCount = strings;
    staff.tuning.assign(static_cast<size_t>(strings), 0);
    // Seven tunings, highest string first; those beyond the string count are unused.
    for (int32_t j = 0; j < 7; ++j) {
        const int32_t note = in_.readInt();
        if (j < strings) staff.tuning[static_cast<size_t>(strings - 1 - j)] = note;
    }
    t.port = in_.readInt();
    t.channel = in_.readInt();
    t.effectChannel = in_.readInt();
    staff.fretCount = in_.readInt();
    staff.capo = in_.readInt();
    t.color = in_.readInt();

    if (v5()) {
        t.settings = in_.readShort();
        t.autoAccentuation = in_.readByte();
        t.midiBank = in_.readByte();
        t.humanize = in_.readByte();
        in_.skip(12);  // sound-engine settings not used
        in_.skip(12);  // sound-engine settings not used
        t.rseInstrument = in_.readInt();
        in_.skip(4);  // unknown
        t.rseSoundBank = in_.readInt();
        if (v50()) {
            t.rseEffectNumber = in_.readShort();
            in_.skip(1);
        } else {
            t.rseEffectNumber = in_.readInt();
        }
    }
    if (v51()) {
        in_.skip(4);  // unknown
        t.rseEffectName = in_.readIntByteSizeString();
        t.rseEffectCategory = in_.readIntByteSizeString();
    }
    return t;
}

void GPBinaryReader::readMusic(GPDocument& doc) {
    const int voices = v5() ? 2 : 1;
    // Each voice of each measure of each track starts with a 4-byte beat count.
    in_.checkCount("measure x track voices",
                   static_cast<int64_t>(doc.measureHeaders.size()) * static_cast<int64_t>(doc.tracks.size()),
                   static_cast<int64_t>(lim::kGpMaxMeasures) * lim::kGpMaxTracks, 4u * voices);
    for (auto& track : doc.tracks) track.staves.front().measures.reserve(doc.measureHeaders.size());

    for (size_t m = 0; m < doc.measureHeaders.size(); ++m) {
        for (auto& track : doc.tracks) {
            Staff& staff = track.staves.front();
            Measure measure;
            measure.reserve(static_cast<size_t>(voices));
            for (int v = 0; v < voices; ++v) measure.push_back(readVoice(*staff.stringCount));
            // GP5: a line-break marker byte, not used. Writers leave out the last one of the
            // song, so it may be missing at the very end of the data.
            if (v5() && in_.remaining() > 0) in_.skip(1);
            staff.measures.push_back(std::move(measure));
        }
    }
}

}  // namespace gpdoc
