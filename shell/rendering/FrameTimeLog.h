#pragma once
// Frame timings written to a file, a seam of test builds only: when the program is built with its
// tests and the environment variable STRUMVANE_TEST_FRAME_TIMES names a file, the rendering thread
// writes one line per drawn frame there:
//   <view type> <render µs> <overlay µs> <present µs> <frame µs>
// (render is the view's update and draw, present the finish and the buffer swap, frame all of it
// with the engine's cache upkeep), after a first line starting with '#' that names the columns.
// Every line is flushed, so a test may read the file while the program runs.
//
// Thread safety: made and written on the rendering thread only.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace marqo {

class FrameTimeLog {
  public:
    // The log the environment asks for; empty when none (always empty outside test builds).
    static std::unique_ptr<FrameTimeLog> fromEnvironment();
    // Truncates the file and writes the header line; empty when the file cannot be opened.
    static std::unique_ptr<FrameTimeLog> open(const std::string& path);
    ~FrameTimeLog();
    FrameTimeLog(const FrameTimeLog&) = delete;
    FrameTimeLog& operator=(const FrameTimeLog&) = delete;

    void write(int32_t viewType, int64_t renderUs, int64_t overlayUs, int64_t presentUs, int64_t frameUs);

  private:
    explicit FrameTimeLog(std::FILE* file) : file_(file) {}
    std::FILE* file_;
};

}  // namespace marqo
