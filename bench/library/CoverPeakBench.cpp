// The peak resident memory of a library scan whose 30 documents each hold an 8192 x 8192 PNG
// cover (made at run time): every cover decoded and scaled to 256 x 256 while the scan goes on.
// The peak is taken from the scan's start (the pictures' making before it is not counted).
#include <benchmark/benchmark.h>
#include <png.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "foundation/base/Log.h"
#include "library/LibraryDatabase.h"
#include "tests/library/LibraryTestSupport.h"
#include "tests/support/ProcessMemory.h"

namespace {

using namespace marqo;
using namespace marqo::librarytest;

constexpr int kDocuments = 30;
constexpr uint32_t kSide = 8192;

// An RGBA PNG of kSide x kSide, one colour per row, encoded a row at a time so that making it
// never holds the whole picture.
std::vector<uint8_t> largePng() {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t size) {
            auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
            bytes->insert(bytes->end(), data, data + size);
        },
        nullptr);
    png_set_IHDR(png, info, kSide, kSide, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> row(size_t(kSide) * 4);
    for (uint32_t y = 0; y < kSide; ++y) {
        for (uint32_t x = 0; x < kSide; ++x) {
            row[x * 4] = static_cast<uint8_t>(y);
            row[x * 4 + 1] = static_cast<uint8_t>(y >> 8);
            row[x * 4 + 2] = 90;
            row[x * 4 + 3] = 255;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

void BM_ScanWith30LargePngCovers(benchmark::State& state) {
    setLogSink([](std::string_view) {});
    TempDir dir;
    const std::vector<uint8_t> cover = largePng();
    for (int i = 0; i < kDocuments; ++i) {
        char uuid[40];
        std::snprintf(uuid, sizeof uuid, "%08d-4444-4444-8444-444444444444", i);
        writeIndexOnly(dir / ("lib/doc" + std::to_string(i) + ".svd"),
                       R"({"uuid": ")" + std::string(uuid) +
                           R"(", "title": "Song", "cover": "cover.png", )"
                           R"("cover-type": "png"})",
                       cover);
    }
    std::ofstream(dir / "config.json") << R"({"LibraryFolder": ")" + (dir / "lib").string() + R"("})";
    const uint64_t before = marqo::testing::residentBytes();
    for (auto _ : state) {
        auto ctx = makeContext(dir.path());
        LibraryDatabase db;
        marqo::testing::resetPeakResident();
        db.update(ctx);
        size_t covered = 0;
        while (covered < kDocuments) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            covered = 0;
            db.forEachEntry([&covered](const auto& e) { covered += e->getCover() != nullptr; });
        }
    }
    state.counters["coverMiB"] = static_cast<double>(cover.size()) / (1 << 20);
    state.counters["startRssMiB"] = static_cast<double>(before) / (1 << 20);
    state.counters["peakRssMiB"] = static_cast<double>(marqo::testing::peakResidentBytes()) / (1 << 20);
}
BENCHMARK(BM_ScanWith30LargePngCovers)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
