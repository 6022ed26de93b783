#pragma once
// The test process's own memory, read from /proc/self/status: the resident size now and its
// peak since the last reset. Tests compare a growth with a generous bound that a fault clearly
// exceeds; they never measure speed.

#include <cstdint>
#include <fstream>
#include <string>

namespace marqo::testing {

// A "VmHWM" or "VmRSS" line of /proc/self/status in bytes; 0 when the line is missing.
inline uint64_t processStatusBytes(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key + ":", 0) != 0) continue;
        return std::stoull(line.substr(key.size() + 1)) * 1024;  // the value is in kB
    }
    return 0;
}

inline uint64_t residentBytes() {
    return processStatusBytes("VmRSS");
}

inline uint64_t peakResidentBytes() {
    return processStatusBytes("VmHWM");
}

// Starts a new peak at the present resident size (writing 5 to clear_refs resets VmHWM).
inline void resetPeakResident() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

}  // namespace marqo::testing
