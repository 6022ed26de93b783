#pragma once
// Limits on what files from outside may make the program read, allocate or walk.
// Guitar Pro files, ".svd" containers, MP3/WAV, images, JSON, XML and zip archives are hostile:
// every size and count taken from them is checked against a number here. Each number says
// where it comes from; raise one only with a reason.

#include <cstddef>
#include <cstdint>

namespace marqo::limits {

// ---- Text formats ------------------------------------------------------------------------------
// Nesting of JSON arrays/objects: real configuration and documents nest fewer than 20 levels;
// 512 keeps a recursive reader far from the stack's end.
inline constexpr int kJsonMaxDepth = 512;
// Nesting of XML elements: a "score.gpif" nests about 10 levels.
inline constexpr int kXmlMaxDepth = 256;
// Size of an XML file read from disk: the largest real "score.gpif" we have is under 2 MB and
// SVG icons are a few KB; 64 MiB leaves ample room while keeping its tree within memory.
inline constexpr std::int64_t kXmlMaxFileBytes = 64LL * 1024 * 1024;
// Chain of widgets whose anchors refer to one another (a to b to c ...): a HUD or dialog
// layout holds a few dozen widgets; 256 keeps the recursive layout far from the stack's end.
inline constexpr int kLayoutMaxReferenceChain = 256;

// ---- Texts shown to the user -------------------------------------------------------------------
// Characters of a one-line text that a document, a Guitar Pro file or the configuration hands to
// the library, the HUD, the title bar or a dialog (titles, artists, album, track names): real ones
// stay under 200; each shown character costs a scene node of about 2 KB, so a longer text is cut
// where it is read.
inline constexpr std::size_t kShownTextMaxChars = 1024;
// Characters of the song's multi-line texts shown in the song information dialog (instructions,
// notices): a real one is a few paragraphs.
inline constexpr std::size_t kShownLongTextMaxChars = 64 * 1024;

// ---- Configuration store -----------------------------------------------------------------------
// References ("@name") followed while reading one setting: the shipped files chain at most two;
// anything longer (or a cycle) is a broken file and reads as a missing value.
inline constexpr int kConfigMaxReferenceDepth = 8;
// References followed in all while reading one setting. A reference's path may step through
// further references, so depth alone allows levels^steps of them from a few hundred bytes; a read
// of the shipped files follows at most two.
inline constexpr int kConfigMaxReferencesPerRead = 64;
// Size of the user file "config.json": a few hundred bytes per known document, so even 10,000
// documents stay below 10 MiB; a larger file is not a configuration file.
inline constexpr std::size_t kConfigMaxUserFileBytes = 64u * 1024u * 1024u;

// ---- Guitar Pro files (binary GP3/GP4/GP5 reader, shared with the GPX/GP readers) --------------
// Every count read from a file is also checked against the bytes still left (each item needs at
// least a few bytes), so no count can make a reader allocate more than the file could describe.
// Whole file held in memory: the largest real GP3-GP5 files are a few MiB (embedded sound-bank
// data aside); 256 MiB is far above any song and far below what a desktop can hold.
inline constexpr std::size_t kGpMaxFileBytes = 256u * 1024 * 1024;
// Measures of a song: long real songs stay below 1,000; sixteen times that leaves ample room.
inline constexpr std::int32_t kGpMaxMeasures = 16384;
// Tracks of a song: real songs hold a few dozen at most.
inline constexpr std::int32_t kGpMaxTracks = 256;
// Strings of a track: the format stores seven tunings, so 1..7 are the only valid counts.
inline constexpr std::int32_t kGpMinStrings = 1;
inline constexpr std::int32_t kGpMaxStrings = 7;
// Beats in one voice of one measure: 128 sixty-fourths fill a 32/4 bar; ten times that is ample.
inline constexpr std::int32_t kGpMaxBeatsPerVoice = 1280;
// Points of a bend or tremolo-bar curve: real curves hold at most 13 (one per twelfth and the end).
inline constexpr std::int32_t kGpMaxBendPoints = 128;
// Notice lines of a song: real files hold a handful.
inline constexpr std::int32_t kGpMaxNotices = 4096;
// Bytes of one stored text (titles, markers, lyrics lines): lyrics of a long song are a few KiB.
inline constexpr std::int32_t kGpMaxStringBytes = 1024 * 1024;
// Approximate bytes of the beats and notes a binary file builds (each takes a few hundred bytes for
// a few file bytes): the largest corpus song builds 8.5 MiB; thirty times that, as for the score.
inline constexpr std::size_t kGpMaxSongBytes = std::size_t(256) << 20;
// Length of a song's play order with repeats written out: a repeat plays at most 127 times, so a
// hostile file could ask for 127 x the measure count; real songs play fewer than 5,000 measures.
inline constexpr std::int32_t kPlayOrderMaxMeasures = 100000;

// ---- GPX containers and the score XML ("score.gpif") -------------------------------------------
// Bytes a BCFZ stream may decompress to. The BCFS image of a real GPX file is well under 1 MiB
// (the score and a few small files); one back reference of 31 bits can add 32 KiB, so without a
// cap a 1 MiB file could ask for gigabytes.
inline constexpr std::size_t kGpxMaxImageBytes = std::size_t(64) << 20;
// Bytes of score text handed to the score reader: the XML reader's own file limit.
inline constexpr std::size_t kScoreMaxXmlBytes = std::size_t(kXmlMaxFileBytes);
// Elements in a score refer to each other by id, and one element (a rhythm, a beat, a bar) may be
// named from many places, so a small text can describe a huge song. Two budgets bound a read:
// the approximate bytes of the records built (the largest corpus score builds about 8 MiB;
// thirty times that leaves room for long many-track songs) ...
inline constexpr std::size_t kScoreMaxSongBytes = std::size_t(256) << 20;
// ... and the elements and list items walked (the largest corpus score walks about 250,000;
// a hundred million take about a second).
inline constexpr std::size_t kScoreMaxElementVisits = 100'000'000;
// A tempo automation may name a bar past the last master bar (the song is then extended to it),
// but not further than this: real files name bars inside the song.
inline constexpr std::int32_t kScoreMaxTempoBarsPastEnd = 64;
// String numbers of a note: Guitar Pro instruments have at most 10 strings; a note on a string
// outside 0..kScoreMaxStrings-1 is kept without its string (the importer drops such notes).
inline constexpr std::int32_t kScoreMaxStrings = 32;

// ---- Tablature import (a Guitar Pro song converted into a document) ----------------------------
// Strings of a track in the document: binary files hold at most 7 and score files offer 8-string
// guitars; 12 leaves room for rarer instruments while a hostile string number cannot make a
// track allocate a huge tuning.
inline constexpr std::int32_t kImportMaxStrings = 12;
// Length of one beat in ticks (65536 per quarter note): the longest plain beat, a double-dotted
// whole, lasts 458752; tuplets stretch a note a few times at most; 16 whole notes is ample.
inline constexpr std::int32_t kImportMaxBeatTicks = 16 * 262144;
// Tempo in quarter notes per minute: Guitar Pro's tempo field stops below 1000.
inline constexpr std::int32_t kImportMaxTempo = 1000;
// Frets of a note and the offset of a harmonic above it: real necks stop below 36 frets; every
// document the views see holds 0..99, so no view needs a guard of its own.
inline constexpr std::int32_t kImportMaxFret = 99;
// Lyric lines: Guitar Pro songs have five.
inline constexpr std::int32_t kImportMaxLyricLines = 5;
// Events and notes of one document, counted before anything is built (repeats written out, every
// track): a long song with many tracks makes about a million events; an event with its notes
// takes a few hundred bytes, so these keep a document under about 2 GiB.
inline constexpr std::int64_t kImportMaxEvents = 4'000'000;
inline constexpr std::int64_t kImportMaxNotes = 8'000'000;
// Measures of a document: one per track for every measure played; empty ones cost about as much as
// an event, and a small song of many tracks with a long repeat would otherwise make billions.
inline constexpr std::int64_t kImportMaxMeasures = 4'000'000;

// ---- Zip archives (".svd" containers, zipped ".gp" files) --------------------------------------
// An entry is read whole into one vector sized from the central directory, so every use caps the
// size an archive may declare before anything is allocated.
// "index.json" and "doc.json" of a ".svd": a long song with dense tablature is a few MiB of JSON.
inline constexpr std::uint64_t kZipMaxJsonEntryBytes = std::uint64_t(64) << 20;
// "Content/score.gpif" of a zipped ".gp": real scores are a few MiB of XML.
inline constexpr std::uint64_t kZipMaxScoreEntryBytes = std::uint64_t(64) << 20;
// The Guitar Pro file kept in a ".svd": the same cap as reading one from disk.
inline constexpr std::uint64_t kZipMaxTabEntryBytes = kGpMaxFileBytes;
// A cover picture kept in a ".svd": a 64 Mpixel JPEG rarely exceeds 32 MiB.
inline constexpr std::uint64_t kZipMaxImageEntryBytes = std::uint64_t(64) << 20;
// A backing track kept in a ".svd": a 20-minute 48 kHz 24-bit stereo WAV is about 330 MiB.
inline constexpr std::uint64_t kZipMaxAudioEntryBytes = std::uint64_t(512) << 20;
// Any other entry (and readEntry without a cap): the largest of the caps above.
inline constexpr std::uint64_t kZipMaxEntryBytes = kZipMaxAudioEntryBytes;
// Memory the LZMA decoder of a method-14 entry may take: its dictionary never needs to exceed the
// entry's size, so it is clamped to that; 64 MiB is the largest dictionary of the standard presets.
inline constexpr std::uint64_t kZipMaxLzmaMemoryBytes = std::uint64_t(80) << 20;

// ---- Images ------------------------------------------------------------------------------------
// Pixels an image header may declare before it is refused, checked before decoding allocates:
// 64 Mpixel (8192 x 8192, 256 MiB as RGBA) is far beyond any cover or atlas we draw.
inline constexpr std::uint64_t kImageMaxPixels = std::uint64_t(1) << 26;
// Memory the library's cover decodes may hold together before they are scaled to 256 x 256: one
// picture of the largest size allowed (256 MiB as RGBA) or many ordinary ones at once. A scan of
// a library whatever its covers hold then stays a few hundred MiB above the program's own size.
inline constexpr std::uint64_t kCoverDecodeBudgetBytes = kImageMaxPixels * 4;

// ---- SVG icons (the toolbar icons and the logo) ------------------------------------------------
// Side and pixel count of a rendered image: icons are drawn at their viewBox size (a few dozen
// pixels) and the logo at a few hundred; a larger image is a broken or hostile file and renders 0x0.
inline constexpr std::int64_t kSvgMaxImageSide = 4096;
inline constexpr std::int64_t kSvgMaxImagePixels = std::int64_t(1) << 22;
// Halvings of one cubic curve: each level halves the control polygon, so ten levels bring a curve
// 4096 pixels long (the largest image side) below the 4-pixel flatness; huge coordinates stop here.
inline constexpr int kSvgMaxCurveDepth = 10;
// Points of all polylines of one rendering: real icons hold a few hundred; the fill walks every
// edge on every row, so this bounds its work at 4096 rows by 65536 edges.
inline constexpr std::size_t kSvgMaxPoints = std::size_t(1) << 16;

// ---- HTTP replies (the update check) -----------------------------------------------------------
// Body of one reply, held in memory whole: the update description is a few hundred bytes.
inline constexpr std::size_t kHttpMaxBodyBytes = std::size_t(1) << 20;
// A server that does not answer must not pin a worker that audio refills share: setting up the
// connection (TLS included) gets 10 s, the whole exchange with its redirects 30 s.
inline constexpr int kHttpConnectTimeoutMs = 10000;
inline constexpr int kHttpExchangeTimeoutMs = 30000;
// Redirects followed for one request: the desktop HTTP stack's own default.
inline constexpr int kHttpMaxRedirects = 10;

// ---- Engine mesh files (".mesh" and Wavefront ".obj" models among the assets) ------------------
// Bytes of one mesh file, checked before it is read: the 3D view's models are a few KiB each;
// 64 MiB (about two million vertices in either format) is far beyond any model it draws.
inline constexpr std::uint64_t kMeshMaxFileBytes = std::uint64_t(64) << 20;

// ---- Audio (backing tracks) --------------------------------------------------------------------
// An MP3 file is read into memory whole (and kept with the document): a 2-hour MP3 at 320 kbit/s
// is about 290 MB; 512 MiB is above any backing track and far below what a desktop can hold.
inline constexpr std::uint64_t kAudioMaxFileBytes = 512ull * 1024 * 1024;
// Decoded 16-bit samples of one track: 2^29 is about 93 minutes of 48 kHz stereo (1 GiB). It
// keeps every sample index of the track far inside the 32-bit index its sample lookup takes.
inline constexpr std::uint64_t kAudioMaxSamples = std::uint64_t(1) << 29;
// Channels of a WAV track: 8 is 7.1 surround, the widest layout an audio file is written with.
inline constexpr std::uint32_t kAudioMaxChannels = 8;
// Sample rate of a track: 768 kHz is the highest rate audio interfaces offer; a higher or zero
// rate is refused before the player divides by it.
inline constexpr std::uint32_t kAudioMaxSampleRate = 768000;
// Frames of one ID3v2 tag kept while the cover picture is looked for: real tags hold a few dozen.
inline constexpr std::size_t kId3MaxFrames = 4096;

// ---- Audio playback ----------------------------------------------------------------------------
// "pcmPlayback/bufferTime" of the user's configuration, in milliseconds: below 10 ms the refills
// would have to outrun any sound device's own period; above 2 s a speed or position change
// already takes 4 s to be heard (two buffers in flight). Values outside are taken to the bound.
inline constexpr std::int32_t kMixerMinBufferTimeMs = 10;
inline constexpr std::int32_t kMixerMaxBufferTimeMs = 2000;

// ---- Overview waveform -------------------------------------------------------------------------
// Peak columns the overview keeps per channel of the backing track (4 bytes each): 2^22 columns
// hold 174 minutes at its largest shipped zoom of 400 pixels per second. A track whose offset or
// rate puts its end further out still draws: columns past this are computed but not kept.
inline constexpr std::int64_t kPcmPeakMaxColumns = std::int64_t(1) << 22;

// ---- Debug console -----------------------------------------------------------------------------
// One line read from standard input: a command line is a few dozen bytes; a longer line (a file
// piped in by mistake) is dropped whole rather than kept growing.
inline constexpr std::size_t kConsoleMaxLineBytes = 64 * 1024;

}  // namespace marqo::limits
