#pragma once
// The product name and the version texts shown by the about dialog, the window title, the
// start-up log line and the update check. The platform words follow the build target.

#include <string>

namespace marqo {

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
