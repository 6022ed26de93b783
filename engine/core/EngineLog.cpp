/*
 * Builds the engine's log lines by putting the engine name before the text, and turns pending
 * OpenGL errors into such lines, one for each code read.
 */
#include "engine/core/EngineLog.h"

#include <GL/glew.h>

#include <cstdio>

#include "foundation/base/Log.h"

namespace brisel {
namespace {

std::string_view glErrorName(unsigned code) {
    switch (code) {
        case GL_INVALID_ENUM:
            return "GL_INVALID_ENUM";
        case GL_INVALID_VALUE:
            return "GL_INVALID_VALUE";
        case GL_INVALID_OPERATION:
            return "GL_INVALID_OPERATION";
        case GL_STACK_OVERFLOW:
            return "GL_STACK_OVERFLOW";
        case GL_STACK_UNDERFLOW:
            return "GL_STACK_UNDERFLOW";
        case GL_OUT_OF_MEMORY:
            return "GL_OUT_OF_MEMORY";
        default:
            return "";
    }
}

}  // namespace

void logEngineLine(std::string_view text) {
    std::string line(kEngineName);
    line += text;
    marqo::logRawLine(line);
}

std::string glErrorLine(std::string_view methodText, unsigned code) {
    // Large enough for any 32-bit code: 8 hexadecimal digits, 10 decimal digits, 6 fixed
    // characters and the terminator make 25.
    char numbers[48];
    // Code 1282 becomes "502 (1282) - ".
    std::snprintf(numbers, sizeof numbers, "%x (%u) - ", code, code);
    std::string line(kEngineName);
    line += methodText;
    line += "glGetError() returns: 0x";
    line += numbers;
    line += glErrorName(code);
    return line;
}

void drainGlErrors(std::string_view methodText) {
    // Each glGetError call returns and clears one recorded error, and several may be pending, so a
    // single call could leave some for a later operation to report as its own.
    for (GLenum code = glGetError(); code != GL_NO_ERROR; code = glGetError())
        marqo::logRawLine(glErrorLine(methodText, code));
}

}  // namespace brisel
