// Reads a generated score-like XML document of about 20 MB with nimbxml: parse() from memory,
// and load() from a file with CR LF line ends. Besides the time it reports the heap the tree
// takes (a counting allocator: the peak of live bytes during one read, above what was live
// before) and the process's peak resident size.
//
// The document is shaped like a "score.gpif": a declaration, CDATA texts, and long flat lists
// of bars, voices, beats, notes and rhythms with id attributes and nested property lists.

#include "foundation/base/TextConversion.h"
#include "foundation/xml/Xml.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <random>
#include <string>

// ---- Counting allocator: live and peak heap bytes of the whole program ----------------------
namespace {
// Counts the usable bytes of blocks handed out by the operators below and not yet freed. Both
// counters are constant-initialized, so allocations made by static initializers before main are
// counted too.
std::atomic<long long> gLive{0};
// Highest value of gLive since a benchmark last set this back to the live count. Without that
// reset, one pass would report the peak of an earlier one.
std::atomic<long long> gPeak{0};

// A request for zero bytes is raised to one because malloc(0) may return null, which would be
// mistaken here for running out of memory.
void* countedAlloc(std::size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    // Adds the block's usable size, not the requested one: a request for 20 bytes may count as 24.
    // countedFree has only the pointer and can ask for the same figure again, so additions and
    // subtractions cancel out.
    long long live = gLive += static_cast<long long>(malloc_usable_size(p));
    long long peak = gPeak.load();
    // A failed exchange reloads peak with the stored value, so the loop ends once this thread's
    // value is in or another thread has stored one at least as high.
    while (live > peak && !gPeak.compare_exchange_weak(peak, live)) {
    }
    return p;
}

void countedFree(void* p) {
    if (!p) return;
    // The size has to be read before the block is released.
    gLive -= static_cast<long long>(malloc_usable_size(p));
    std::free(p);
}
}  // namespace

// These replacements serve the whole program, the benchmark library's C++ allocations included.
// Direct malloc calls and the over-aligned forms of new bypass the counters.
void* operator new(std::size_t size) {
    return countedAlloc(size);
}
void* operator new[](std::size_t size) {
    return countedAlloc(size);
}
void operator delete(void* p) noexcept {
    countedFree(p);
}
void operator delete[](void* p) noexcept {
    countedFree(p);
}
// The size passed in is ignored: it is the requested size, while the usable size was what
// countedAlloc added.
void operator delete(void* p, std::size_t) noexcept {
    countedFree(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    countedFree(p);
}

namespace {

// Compared with the sum of the five lists before each new bar, so the finished text ends up
// slightly larger.
constexpr std::size_t kTargetBytes = 20 * 1000 * 1000;

// Draws string 0 to 5, fret 0 to 23 and midi 40 to 79, then gives about one note in four a
// property with an empty element. Each draw advances the shared generator, so adding or reordering
// one changes the rest of the document.
void appendNote(std::string& out, std::mt19937& random, int id) {
    out += "<Note id=\"" + std::to_string(id) + "\">\n<InstrumentArticulation>0</InstrumentArticulation>\n";
    out += "<Properties>\n";
    out += "<Property name=\"String\">\n<String>" + std::to_string(random() % 6) + "</String>\n</Property>\n";
    out += "<Property name=\"Fret\">\n<Fret>" + std::to_string(random() % 24) + "</Fret>\n</Property>\n";
    out += "<Property name=\"Midi\">\n<Number>" + std::to_string(40 + random() % 40) +
           "</Number>\n</Property>\n";
    out +=
        "<Property "
        "name=\"ConcertPitch\">\n<Pitch><Step>A</Step><Accidental>#</Accidental><Octave>4</Octave></Pitch></"
        "Property>";
    if (random() % 4 == 0) out += "<Property name=\"Bended\">\n<Enable />\n</Property>\n";
    out += "</Properties>\n</Note>\n";
}

const std::string& documentText() {
    // Built once, on the first call. The fixed seed and plain remainders, instead of library
    // distributions, give the same text on every run, so both benchmarks and repeated runs read
    // equal content.
    static const std::string text = [] {
        std::mt19937 random(7);
        std::string out =
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GPIF>\n<GPVersion>7</GPVersion>\n<Score>\n";
        out +=
            "<Title><![CDATA[A generated song & its "
            "<notes>]]></Title>\n<Artist><![CDATA[Nobody]]></Artist>\n";
        out += "<!-- generated for the benchmark -->\n</Score>\n";
        // The five lists grow side by side because one bar adds to several of them, yet each must
        // form a single unbroken section in the output.
        std::string bars = "<Bars>\n", voices = "<Voices>\n", beats = "<Beats>\n", notes = "<Notes>\n",
                    rhythms = "<Rhythms>\n";
        int noteId = 0;
        for (int id = 0;
             bars.size() + voices.size() + beats.size() + notes.size() + rhythms.size() < kTargetBytes;
             ++id) {
            bars += "<Bar id=\"" + std::to_string(id) + "\">\n<Clef>G2</Clef>\n<Voices>" +
                    std::to_string(id) + " -1 -1 -1</Voices>\n</Bar>\n";
            voices += "<Voice id=\"" + std::to_string(id) + "\">\n<Beats>";
            for (int b = 0; b < 4; ++b) {
                // Four beats per bar with no gaps in the ids: bar 3 owns beats 12 to 15. The voice
                // shares its bar's id.
                int beatId = id * 4 + b;
                voices += std::to_string(beatId) + (b < 3 ? " " : "");
                beats += "<Beat id=\"" + std::to_string(beatId) + "\">\n<Rhythm ref=\"" +
                         std::to_string(random() % 8) + "\" />\n<Notes>";
                // One to three notes. The count is drawn once, before appendNote takes its own
                // draws from the same generator.
                for (int n = 0, count = 1 + static_cast<int>(random() % 3); n < count; ++n) {
                    beats += std::to_string(noteId) + (n + 1 < count ? " " : "");
                    appendNote(notes, random, noteId++);
                }
                beats += "</Notes>\n</Beat>\n";
            }
            voices += "</Beats>\n</Voice>\n";
            // Beats refer to rhythms 0 to 7, so just the first eight bars add one and every
            // reference has a target.
            if (id < 8)
                rhythms +=
                    "<Rhythm id=\"" + std::to_string(id) + "\">\n<NoteValue>Quarter</NoteValue>\n</Rhythm>\n";
        }
        out += bars + "</Bars>\n" + voices + "</Voices>\n" + beats + "</Beats>\n" + notes + "</Notes>\n" +
               rhythms + "</Rhythms>\n</GPIF>\n";
        return out;
    }();
    return text;
}

// Linux gives this in KiB. It is a high-water mark of the whole process, so it never falls between
// benchmarks.
long long maxRssKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Counts the node itself plus all its descendants, so a childless node gives 1. The recursion goes
// as deep as the tree.
std::size_t countNodes(const nimbxml::xml& node) {
    std::size_t count = 1;
    for (const nimbxml::xml& child : node.children) count += countNodes(child);
    return count;
}

void report(benchmark::State& state, long long treePeak) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * documentText().size()));
    state.counters["doc_MB"] = static_cast<double>(documentText().size()) / 1e6;
    state.counters["tree_peak_MB"] = static_cast<double>(treePeak) / 1e6;
    state.counters["maxrss_MB"] = static_cast<double>(maxRssKiB()) / 1024.0;
}

void BM_XmlParse(benchmark::State& state) {
    const std::string& text = documentText();
    long long treePeak = 0;
    for (auto _ : state) {
        // The text was built before the loop and is part of this baseline. With 30 MB live here
        // and a peak of 130 MB, the pass counts as 100 MB.
        long long before = gLive.load();
        gPeak = before;
        nimbxml::xml root(nimbxml::xml::kDocument);
        bool ok = root.parse(text);
        benchmark::DoNotOptimize(ok);
        treePeak = std::max(treePeak, gPeak.load() - before);
        state.counters["nodes"] = static_cast<double>(countNodes(root));
    }
    report(state, treePeak);
}
BENCHMARK(BM_XmlParse)->Unit(benchmark::kMillisecond);

// load(): the file read, CR LF turned into LF, and the parse.
void BM_XmlLoadCrLf(benchmark::State& state) {
    std::filesystem::path file = std::filesystem::temp_directory_path() / "bench_xml_score.gpif";
    {
        std::string crlf;
        // Room for one CR per ten characters; the string still grows if there are more line ends.
        crlf.reserve(documentText().size() * 11 / 10);
        for (char c : documentText()) {
            if (c == '\n') crlf += '\r';
            crlf += c;
        }
        // Binary mode keeps the line ends as written. The temporary stream closes at the end of
        // the statement, so the file is complete before load() opens it, and the enclosing block
        // frees the copy before the baseline is taken.
        std::ofstream(file, std::ios::binary) << crlf;
    }
    std::wstring path = marqo::wideFromUtf8(file.string());
    long long treePeak = 0;
    for (auto _ : state) {
        long long before = gLive.load();
        gPeak = before;
        nimbxml::xml root(nimbxml::xml::kDocument);
        bool ok = root.load(path);
        // The rest of this pass still runs before the loop stops, and the file is removed
        // afterwards.
        if (!ok) state.SkipWithError("load failed");
        treePeak = std::max(treePeak, gPeak.load() - before);
    }
    std::filesystem::remove(file);
    report(state, treePeak);
}
BENCHMARK(BM_XmlLoadCrLf)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
