/*
 * Pins the exact text of the engine's log lines and the way pending GL errors become such lines.
 * glErrorLine builds the text alone and is tested without a context, while drainGlErrors takes the
 * codes from GL itself, so its test runs on a real context and provokes the errors first.
 */
#include "engine/core/EngineLog.h"

#include <gtest/gtest.h>

#include <GL/glew.h>

#include "tests/engine/core/EngineTestSupport.h"

namespace brisel {
namespace {

TEST(EngineLog, GlErrorLinesNameEachCode) {
    struct Case {
        std::string_view method;
        unsigned code;
        std::string expected;
    };
    // The method text is joined on without a separator: a space stands before glGetError() just
    // where the caller's text ends in one. The code appears in lower-case hex and again in
    // decimal, so 1282 gives 0x502 (1282).
    const Case cases[] = {
        {" E: RenderingBatcher::render", 1282,
         "Brisel E: RenderingBatcher::renderglGetError() returns: 0x502 (1282) - GL_INVALID_OPERATION"},
        {" E: X ", 1280, "Brisel E: X glGetError() returns: 0x500 (1280) - GL_INVALID_ENUM"},
        {" E: X", 1281, "Brisel E: XglGetError() returns: 0x501 (1281) - GL_INVALID_VALUE"},
        {" E: X", 1283, "Brisel E: XglGetError() returns: 0x503 (1283) - GL_STACK_OVERFLOW"},
        {" E: X", 1284, "Brisel E: XglGetError() returns: 0x504 (1284) - GL_STACK_UNDERFLOW"},
        {" E: X", 1285, "Brisel E: XglGetError() returns: 0x505 (1285) - GL_OUT_OF_MEMORY"},
        {" E: X", 1286, "Brisel E: XglGetError() returns: 0x506 (1286) - "},  // no name outside 1280..1285
        {" E: X", 0xBEEF, "Brisel E: XglGetError() returns: 0xbeef (48879) - "},
    };
    for (const Case& c : cases) EXPECT_EQ(glErrorLine(c.method, c.code), c.expected);
}

TEST(EngineLog, EngineLinesCarryTheEngineName) {
    testing::CapturedLog log;
    logEngineLine(" E: Unable to read shader file: a.vert");
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Brisel E: Unable to read shader file: a.vert"}));
}

using GlErrorDrain = testing::EngineGlTest;

TEST_F(GlErrorDrain, LogsEveryPendingCodeOnceAndLeavesNoneBehind) {
    testing::CapturedLog log;
    glUseProgram(0);
    glUniform1i(0, 1);  // no current program: GL_INVALID_OPERATION
    drainGlErrors(" E: RenderingBatcher::render");
    glEnable(0xFFFF);  // GL_INVALID_ENUM
    drainGlErrors(" E: RenderingState::beginRendering");
    // The drain before this one took the last code, so this call must add no line: three drains,
    // two lines.
    drainGlErrors(" E: nothing pending");
    EXPECT_EQ(
        log.lines,
        (std::vector<std::string>{
            "Brisel E: RenderingBatcher::renderglGetError() returns: 0x502 (1282) - GL_INVALID_OPERATION",
            "Brisel E: RenderingState::beginRenderingglGetError() returns: 0x500 (1280) - GL_INVALID_ENUM"}));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
}  // namespace brisel
