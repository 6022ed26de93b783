#pragma once
// Short time-based effects of the views (a note flashing, a fret flare, a lyric line sliding):
// a SlideAnimation is a duration and two callbacks, one told the progress from 0 to 1 on every
// frame, one told once at the end. Each view owns one Animator that advances its running
// animations by the frame's elapsed milliseconds and keeps redrawing while any is listed.
//
// Thread safety: GL thread only; callbacks run there and may change scene nodes directly.

#include <functional>
#include <memory>
#include <vector>

namespace brisel {

class Animation : public std::enable_shared_from_this<Animation> {
  public:
    virtual ~Animation() = default;

    // Sets the elapsed time to 0; a finished animation stays finished.
    virtual void reset() { elapsed_ = 0; }
    virtual void update(double dtMs) = 0;
    virtual void finish() = 0;

    bool finished() const { return finished_; }
    double elapsed() const { return elapsed_; }

  protected:
    bool finished_ = false;
    double elapsed_ = 0;
};

class SlideAnimation : public Animation {
  public:
    using Progress = std::function<void(const std::shared_ptr<SlideAnimation>& self, float t)>;
    using Finished = std::function<void()>;

    static std::shared_ptr<SlideAnimation> create(double durationMs, Progress progress, Finished finished);

    // Advances by `dtMs`, reports t = elapsed / duration (exactly 1 on the last call) and, once
    // the duration is reached, finishes. Throws std::bad_weak_ptr when not owned by a
    // shared_ptr and std::bad_function_call for an empty callback.
    void update(double dtMs) override;
    // Calls the finished callback, then marks the animation finished.
    void finish() override;

    double duration() const { return duration_; }

    SlideAnimation(double durationMs, Progress progress, Finished finished);

  private:
    Progress progress_;
    Finished finishedCallback_;
    double duration_;
};

class Animator {
  public:
    static std::shared_ptr<Animator> create() { return std::make_shared<Animator>(); }

    // Appends the animation and resets its elapsed time.
    void add(const std::shared_ptr<Animation>& animation);
    // Walks the list from the front: finished animations are dropped without being called,
    // the others advance by `dtMs`. One that finishes now is dropped on the next call.
    void update(double dtMs);

    // The view keeps redrawing while this is not 0 after `update`.
    size_t size() const { return animations_.size(); }
    bool empty() const { return animations_.empty(); }

  private:
    std::vector<std::shared_ptr<Animation>> animations_;
};

}  // namespace brisel
