#pragma once
// The twelve sharp-only pitch-class names (index 0 is "C") and the operations that turn note
// numbers into names and tuning texts into note numbers.
//
// Thread safety: the tables are built during static initialisation and only read afterwards.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace marqo {

// "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B".
extern const std::vector<std::string>& noteNames;
// The same twelve names to their index.
extern const std::map<std::string, int32_t>& noteNameIndex;
// The names as wide text, for the views.
extern const std::vector<std::wstring>& noteNamesWide;

// The pitch class 0..11 of a note number; negative numbers count down from C (-1 is B).
size_t noteIndexOf(int64_t noteNumber);

// One note number per upper-case letter A..G; each "#" adds 1 to the last one (not reduced, so
// B# gives 12); every other byte is skipped. "EADGBE" gives 4, 9, 2, 7, 11, 4.
std::vector<int32_t> parseTuningNotes(const std::string& text);

// The name of the note sounding on `string` at `fret`; empty for a string the tuning lacks.
const std::string& noteNameAt(const std::vector<int32_t>& tuning, int32_t string, int32_t fret);

// The empty names returned for strings a tuning does not have.
const std::string& emptyNoteName();
const std::wstring& emptyWideNoteName();

}  // namespace marqo
