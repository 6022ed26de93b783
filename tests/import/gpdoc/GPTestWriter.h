#pragma once
// Test-side writer of GP3/GP4/GP5 files: serialises a gpdoc::GPDocument in the layout of a given
// version, field by field in the order a file holds them. Tests write a song, read it back and
// compare. Hand-assembled byte fixtures in the tests guard against writer and reader sharing a
// mistake.

#include "import/gpdoc/GPDocument.h"

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace gptest {

// Little-endian byte building.
struct Bytes {
    std::vector<char> data;

    void byte(int v) { data.push_back(static_cast<char>(static_cast<uint8_t>(v))); }
    void boolean(bool v) { byte(v ? 1 : 0); }
    void zeros(size_t n) { data.insert(data.end(), n, '\0'); }
    void shortv(int v) {
        byte(v & 0xff);
        byte((v >> 8) & 0xff);
    }
    void intv(int64_t v) {
        for (int i = 0; i < 4; ++i) byte(static_cast<int>((v >> (8 * i)) & 0xff));
    }
    void dbl(double v) {
        const auto bits = std::bit_cast<uint64_t>(v);
        for (int i = 0; i < 8; ++i) byte(static_cast<int>((bits >> (8 * i)) & 0xff));
    }
    // Text given as ISO 8859-1 bytes.
    void raw(const std::string& s) { data.insert(data.end(), s.begin(), s.end()); }
    void byteSizeString(const std::string& s, size_t fieldSize) {
        byte(static_cast<int>(s.size()));
        raw(s);
        if (s.size() < fieldSize) zeros(fieldSize - s.size());
    }
    void intByteSizeString(const std::string& s) {
        intv(static_cast<int64_t>(s.size()) + 1);
        byteSizeString(s, s.size());
    }
    void intSizeString(const std::string& s) {
        intv(static_cast<int64_t>(s.size()));
        raw(s);
    }
};

// The header text of a version number (300, 400, 406, 500, 510, 520).
std::string versionText(int version);

// Writes `doc` as a file of `version`. Text fields must hold ASCII only.
std::vector<char> writeSong(const gpdoc::GPDocument& doc, int version);

// The start of every song the tests write: an empty document of `version` with its header text.
gpdoc::GPDocument emptySong(int version);

// A six-string "Guitar" in standard tuning on port 1, channel 1 (effect channel 2), one staff
// and no measures yet.
gpdoc::Track guitarTrack();

}  // namespace gptest
