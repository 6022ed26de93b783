#pragma once
// The engine's own log lines: "Brisel" followed by a text that starts with " E: ", written
// through the program's one logging helper, and the OpenGL error drain that every engine
// operation runs after its GL calls.
//
// Thread safety: `logEngineLine` and `glErrorLine` may be called from any thread;
// `drainGlErrors` reads the GL context current on the calling thread.

#include <string>
#include <string_view>

namespace brisel {

inline constexpr std::string_view kEngineName = "Brisel";

// Writes kEngineName + text as one line.
void logEngineLine(std::string_view text);

// One error line: kEngineName + methodText + "glGetError() returns: 0x" + code in lower-case
// hexadecimal + " (" + code in decimal + ") - " + the code's name (empty for unknown codes).
// The method texts start with " E: " and are passed exactly as each operation spells them; most
// end without a blank, so the method runs straight into "glGetError()".
std::string glErrorLine(std::string_view methodText, unsigned code);

// Reads glGetError until it returns 0 and logs one line per code. OpenGL errors are never thrown.
void drainGlErrors(std::string_view methodText);

}  // namespace brisel
