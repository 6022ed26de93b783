#pragma once
// The corpus songs that benchmarks pick by size. Empty paths when the corpus folder
// (SV_TESTDATA_DIR) is missing.

#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/json/Parser.h"

namespace marqo::testing {

// The corpus file with the most measures x tracks, from "reference-summary.jsonl".
inline std::filesystem::path busiestCorpusSong() {
    const std::filesystem::path gp = std::filesystem::path(SV_TESTDATA_DIR) / "gp";
    std::ifstream in(gp / "reference-summary.jsonl");
    std::string line, best;
    int64_t bestSize = -1;
    while (std::getline(in, line)) {
        try {
            nimbjson::Parser parser(line);
            const nimbjson::json entry = parser.parse();
            const int64_t size = int64_t{entry.at("masterBars").asInt()} *
                                 static_cast<int64_t>(entry.at("tracks").asArray().size());
            if (size > bestSize) {
                bestSize = size;
                best = entry.at("file").asString();
            }
        } catch (const std::exception&) {
            continue;
        }
    }
    return best.empty() ? std::filesystem::path() : gp / best;
}

// The Guitar Pro file of the corpus with the most bytes.
inline std::filesystem::path largestCorpusFile() {
    std::filesystem::path best;
    uintmax_t bestSize = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(
             std::filesystem::path(SV_TESTDATA_DIR) / "gp", error)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".gp" && ext != ".gpx" && ext != ".gp3" && ext != ".gp4" && ext != ".gp5") continue;
        if (entry.is_regular_file(error) && entry.file_size(error) > bestSize) {
            bestSize = entry.file_size(error);
            best = entry.path();
        }
    }
    return best;
}

}  // namespace marqo::testing
