#pragma once
// The product name and the version texts shown by the about dialog, the window title, the
// start-up log line and the update check. The platform words follow the build target.

#include <string>
#include <string_view>

namespace marqo {

// The product's home page, opened by "OpenInBrowser" without an address and named by the about
// text. Empty until the project has a public page: then nothing opens it and the about text
// leaves it out.
inline constexpr std::string_view kHomePageUrl{};

std::string getProductName();  // "Strumvane"
std::wstring getProductNameW();
std::string getVersionString();  // "5.0 Linux x64"
std::wstring getVersionStringW();
std::string getVersionStringWithDate();  // "5.0 (January 2025) Linux x64"
std::wstring getUserAgent();             // "Strumvane/5.0 Linux x64 (Linux)"

// The platform words of this build: "Linux x64", "Win Arm64", ...
std::string getPlatformName();
// The operating-system word of the user agent: "Linux", "Windows".
std::string getSystemName();
// The key of this platform's entry in the update server's reply: "linux64", "win64".
std::string getUpdatePlatformKey();

}  // namespace marqo
