/*
 * Converts between note numbers, names and tuning texts. A tuning text becomes one number per
 * string through parseTuningNotes; noteNameAt adds a fret to such a number, reduces the sum to a
 * pitch class and looks up its name. Names are returned by reference, with a shared empty string
 * standing in where there is none.
 */
#include "document/model/NoteNames.h"

namespace marqo {

// The tables are never destroyed: a worker still naming chords while the process exits must not
// read freed names.
const std::vector<std::string>& noteNames =
    *new const std::vector<std::string>{"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

// Must stay the exact inverse of noteNames: the value for a name is its position there.
const std::map<std::string, int32_t>& noteNameIndex = *new const std::map<std::string, int32_t>{
    {"C", 0},  {"C#", 1}, {"D", 2},  {"D#", 3}, {"E", 4},   {"F", 5},
    {"F#", 6}, {"G", 7},  {"G#", 8}, {"A", 9},  {"A#", 10}, {"B", 11}};

const std::vector<std::wstring>& noteNamesWide = *new const std::vector<std::wstring>{
    L"C", L"C#", L"D", L"D#", L"E", L"F", L"F#", L"G", L"G#", L"A", L"A#", L"B"};

size_t noteIndexOf(int64_t noteNumber) {
    const int64_t r = noteNumber % 12;
    // The remainder takes the sign of the dividend, so -1 % 12 is -1 and needs 12 added to give
    // 11.
    return static_cast<size_t>(r < 0 ? r + 12 : r);
}

std::vector<int32_t> parseTuningNotes(const std::string& text) {
    // Indices of the letters A..G, so the lookup needs no allocation.
    static constexpr int32_t kLetterIndex[7] = {9, 11, 0, 2, 4, 5, 7};
    std::vector<int32_t> notes;
    for (char c : text) {
        if (c >= 'A' && c <= 'G') {
            notes.push_back(kLetterIndex[c - 'A']);
        } else if (c == '#' && !notes.empty() && notes.back() < INT32_MAX) {
            ++notes.back();
        }
    }
    return notes;
}

const std::string& noteNameAt(const std::vector<int32_t>& tuning, int32_t string, int32_t fret) {
    if (string < 0 || static_cast<size_t>(string) >= tuning.size()) return emptyNoteName();
    // The sum is made in 64 bits so that no tuning and fret can overflow it. Tuning note 4 at fret
    // 3 gives 7, "G".
    return noteNames[noteIndexOf(int64_t{tuning[static_cast<size_t>(string)]} + fret)];
}

const std::string& emptyNoteName() {
    static const std::string empty;
    return empty;
}

const std::wstring& emptyWideNoteName() {
    static const std::wstring empty;
    return empty;
}

}  // namespace marqo
