/*
 * Formats frame durations as space-separated decimal lines on a stdio stream that the object owns
 * from a successful open until its destructor.
 */
#include "shell/rendering/FrameTimeLog.h"

#include <cinttypes>
#include <cstdlib>

#include "foundation/base/Log.h"

namespace marqo {

std::unique_ptr<FrameTimeLog> FrameTimeLog::fromEnvironment() {
#ifdef SV_TEST_SEAMS
    const char* path = std::getenv("STRUMVANE_TEST_FRAME_TIMES");
    // An empty variable counts as unset, so it gives no log and no warning.
    if (path == nullptr || *path == '\0') return nullptr;
    auto log = open(path);
    if (!log) logWarning("frame times: cannot write " + quotePathForLog(path));
    return log;
#else
    return nullptr;
#endif
}

std::unique_ptr<FrameTimeLog> FrameTimeLog::open(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) return nullptr;
    std::fputs("# view render_us overlay_us present_us frame_us\n", file);
    std::fflush(file);
    // The constructor is private, which rules out std::make_unique here.
    return std::unique_ptr<FrameTimeLog>(new FrameTimeLog(file));
}

FrameTimeLog::~FrameTimeLog() {
    // Never null: open() returns before constructing when fopen fails, and copying is deleted, so
    // the stream is closed once.
    std::fclose(file_);
}

void FrameTimeLog::write(int32_t viewType, int64_t renderUs, int64_t overlayUs, int64_t presentUs,
                         int64_t frameUs) {
    std::fprintf(file_, "%" PRId32 " %" PRId64 " %" PRId64 " %" PRId64 " %" PRId64 "\n", viewType, renderUs,
                 overlayUs, presentUs, frameUs);
    std::fflush(file_);
}

}  // namespace marqo
