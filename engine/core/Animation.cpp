/*
 * Advances animations by elapsed milliseconds: the Animator walks its list and calls `update`, and
 * a SlideAnimation reports progress and finishes itself when its duration is reached.
 */
#include "engine/core/Animation.h"

#include <algorithm>
#include <utility>

namespace brisel {

std::shared_ptr<SlideAnimation> SlideAnimation::create(double durationMs, Progress progress,
                                                       Finished finished) {
    return std::make_shared<SlideAnimation>(durationMs, std::move(progress), std::move(finished));
}

SlideAnimation::SlideAnimation(double durationMs, Progress progress, Finished finished)
    : progress_(std::move(progress)), finishedCallback_(std::move(finished)), duration_(durationMs) {}

void SlideAnimation::update(double dtMs) {
    elapsed_ += dtMs;
    const bool end = elapsed_ >= duration_;
    // Clamped so that t stays at most 1: with a duration of 100, 90 elapsed and a step of 20, 110
    // becomes 100.
    if (end) elapsed_ = duration_;
    auto self = std::static_pointer_cast<SlideAnimation>(shared_from_this());
    // A zero duration ends at once with t = 1 rather than 0 / 0.
    progress_(self, duration_ > 0 ? static_cast<float>(elapsed_ / duration_) : 1.0f);
    if (end) finish();
}

void SlideAnimation::finish() {
    finishedCallback_();
    finished_ = true;
}

void Animator::add(const std::shared_ptr<Animation>& animation) {
    animations_.push_back(animation);
    animation->reset();
}

void Animator::update(double dtMs) {
    // Dropped before the walk, so an animation that ends in this call still counts in `size` until
    // the next one.
    std::erase_if(animations_, [](const std::shared_ptr<Animation>& a) { return a->finished(); });
    // By index: a callback may add animations while the walk goes on.
    const size_t count = animations_.size();
    for (size_t i = 0; i < count; ++i) {
        // The copy keeps the animation alive and reachable if a callback's `add` reallocates the
        // vector. Additions lie beyond `count` and first advance on the next call.
        std::shared_ptr<Animation> animation = animations_[i];
        animation->update(dtMs);
    }
}

}  // namespace brisel
