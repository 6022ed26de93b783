#pragma once
// The names of the program's command language, for tests that check command lines in shipped
// configuration (menu, toolbar, shortcuts, HUD): every name and alias the application registers,
// and the windowed shell's own commands. The command table test holds this list against the
// application's registry, so it cannot drift from the program.

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

namespace marqo::testing {

// The commands the windowed shell registers itself (the application does not know them).
inline const std::set<std::string>& shellCommandNames() {
    static const std::set<std::string> names = {"FullScreen", "OpenConsole", "TestUi"};
    return names;
}

// The application's commands: every primary name and alias, spelled as the listing shows them.
inline const std::set<std::string>& applicationCommandNames() {
    static const std::set<std::string> names = {"About",
                                                "AddBackingTrack",
                                                "AddCoverImage",
                                                "AddLibrary",
                                                "CamPos",
                                                "CheckUpdate",
                                                "CloseDocument",
                                                "DebugHud",
                                                "DocInfo",
                                                "Exit",
                                                "FFmpegSettings",
                                                "ImportTab",
                                                "ImportToLibrary",
                                                "Language",
                                                "Library",
                                                "Marqo25d",
                                                "Marqo2d",
                                                "Marqo3d",
                                                "Move",
                                                "Open",
                                                "OpenDocUuid",
                                                "OpenInBrowser",
                                                "Overview",
                                                "Pause",
                                                "Play",
                                                "PlayPause",
                                                "PrintSections",
                                                "Redo",
                                                "Reimport",
                                                "ReimportFrom",
                                                "ReloadConfig",
                                                "RemoveBackingTrack",
                                                "RemoveCoverImage",
                                                "RepeatModeToggle",
                                                "Restart",
                                                "RewindToBegin",
                                                "RunUpToggle",
                                                "Save",
                                                "SaveAs",
                                                "SelectLyricLine",
                                                "SetSection",
                                                "Speed",
                                                "Stop",
                                                "ToggleDebugHud",
                                                "Track",
                                                "Undo"};
    return names;
}

inline std::string lowerAscii(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Whether the line's first word names a command of the program; like the registry, without
// regard to ASCII case.
inline bool namesProgramCommand(const std::string& line) {
    const std::string first = lowerAscii(line.substr(0, line.find_first_of(" \t")));
    for (const auto* names : {&applicationCommandNames(), &shellCommandNames()}) {
        for (const std::string& name : *names)
            if (lowerAscii(name) == first) return true;
    }
    return false;
}

}  // namespace marqo::testing
