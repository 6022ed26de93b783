/*
 * Derives the product and version texts from the constants below and the compiler's target macros.
 * The longer texts are assembled from the shorter getters, so a new version number reaches the
 * version strings and the user agent together, and the wide forms convert the narrow ones.
 */
#include "foundation/base/ProductStrings.h"

#include "foundation/base/TextConversion.h"

namespace marqo {
namespace {

constexpr int kMajor = 5;
constexpr int kMinor = 0;
constexpr const char* kReleaseMonth = "January";
constexpr int kReleaseYear = 2025;

std::string versionNumber() {
    return std::to_string(kMajor) + "." + std::to_string(kMinor);
}

}  // namespace

// The Arm64 test has to come first: _WIN32 is defined on that target as well, so the plain Windows
// branch would otherwise claim it.
std::string getPlatformName() {
#if defined(_WIN32) && defined(_M_ARM64)
    return "Win Arm64";
#elif defined(_WIN32)
    return "Win x64";
#elif defined(__linux__) && defined(__x86_64__)
    return "Linux x64";
#elif defined(__linux__) && defined(__aarch64__)
    return "Linux Arm64";
#else
    return "Unknown";
#endif
}

std::string getSystemName() {
#if defined(_WIN32)
    return "Windows";
#elif defined(__linux__)
    return "Linux";
#else
    return "Unknown";
#endif
}

// Ignores the processor, unlike getPlatformName(): a Linux Arm64 build answers "linux64" too.
std::string getUpdatePlatformKey() {
#if defined(_WIN32)
    return "win64";
#else
    return "linux64";
#endif
}

std::string getProductName() {
    return "Strumvane";
}
std::wstring getProductNameW() {
    return wideFromUtf8(getProductName());
}
std::string getVersionString() {
    return versionNumber() + " " + getPlatformName();
}
std::wstring getVersionStringW() {
    return wideFromUtf8(getVersionString());
}

std::string getVersionStringWithDate() {
    return versionNumber() + " (" + kReleaseMonth + " " + std::to_string(kReleaseYear) + ") " +
           getPlatformName();
}

std::wstring getUserAgent() {
    return wideFromUtf8(getProductName() + "/" + getVersionString() + " (" + getSystemName() + ")");
}

}  // namespace marqo
