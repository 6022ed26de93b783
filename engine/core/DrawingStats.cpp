/*
 * Keeps the times of recent frames in a queue, oldest first, and turns their number into a frame
 * rate when the text is written. Ending a frame and printing both read the same clock and prune
 * the queue before they use it.
 */
#include "engine/core/DrawingStats.h"

#include <chrono>
#include <iomanip>
#include <utility>

namespace marqo {
namespace {

int64_t steadyMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

std::shared_ptr<DrawingStats> DrawingStats::create(uint64_t windowMs, Clock clock) {
    return std::make_shared<DrawingStats>(windowMs, std::move(clock));
}

DrawingStats::DrawingStats(uint64_t windowMs, Clock clock)
    : windowMs_(windowMs), clock_(clock ? std::move(clock) : Clock(steadyMilliseconds)) {}

// Times are appended in clock order, so dropping can stop at the first one young enough; this
// relies on a clock that never runs backwards.
void DrawingStats::prune(int64_t now) {
    // A timestamp exactly one window old stays.
    const int64_t oldest = now - static_cast<int64_t>(windowMs_);
    while (!frameTimes_.empty() && frameTimes_.front() < oldest) frameTimes_.pop_front();
}

void DrawingStats::endFrame() {
    const int64_t now = clock_();
    prune(now);
    frameTimes_.push_back(now);
}

void DrawingStats::print(std::wostream& out) {
    print(out, brisel::Cache::instance()->counts());
}

void DrawingStats::print(std::wostream& out, const brisel::Cache::Counts& counts) {
    // Pruning here as well lets the rate fall while no frame ends.
    prune(clock_());
    out << L"FPS: ";
    // A window of 0 would divide by zero below.
    if (windowMs_ == 0) return;
    // Whole-number division after the multiplication: 30 frames in 500 ms give 30 * 1000 / 500 =
    // 60.
    out << std::setw(3) << frameTimes_.size() * 1000 / windowMs_ << L"\n";
    out << L" cache: (" << L"Atl:" << std::setw(5) << counts.atlases << L" Mesh:" << std::setw(5)
        << counts.meshes << L" Sha:" << std::setw(5) << counts.shaders << L" Mat:" << std::setw(5)
        << counts.materials << L" Root:" << std::setw(5) << counts.roots << L")\n";
    out << L"Drag: " << std::setw(5) << dragCount_ << L"\n";
    out << L"RendNodes: " << std::setw(5) << renderedNodes_;
}

}  // namespace marqo
