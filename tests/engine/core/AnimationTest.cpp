/*
 * Drives SlideAnimation and Animator by hand with steps in milliseconds, so no test waits for a
 * clock. The callbacks write into a journal, and comparing the whole journal proves the order of
 * the calls as well as the absence of extra ones. The Animator tests add that an ended animation
 * stays in the list until the following update, which removes it without calling it.
 */
#include "engine/core/Animation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brisel {
namespace {

// An animation that writes what it is told into a shared journal.
std::shared_ptr<SlideAnimation> journaled(std::vector<std::string>& journal, const std::string& name,
                                          double durationMs) {
    // The callbacks hold the journal by reference, so it must outlive the animation; the name is
    // copied into them.
    return SlideAnimation::create(
        durationMs,
        [&journal, name](const std::shared_ptr<SlideAnimation>&, float t) {
            // to_string gives six decimals and the cut keeps four without rounding, so two thirds
            // reads "0.6666".
            journal.push_back(name + " " + std::to_string(t).substr(0, 6));
        },
        [&journal, name] { journal.push_back(name + " end"); });
}

TEST(Animation, ReportsProgressThenItsEnd) {
    struct Case {
        double duration;
        std::vector<double> steps;
        std::vector<std::string> expected;
    };
    // In the first case the steps add up to 350 of 300, and progress stops at 1. With no duration
    // the first update must report 1 too, not the result of a division by zero.
    const Case cases[] = {
        {300, {100, 100, 150}, {"a 0.3333", "a 0.6666", "a 1.0000", "a end"}},
        {300, {1000}, {"a 1.0000", "a end"}},  // a step longer than the whole animation
        {0, {16}, {"a 1.0000", "a end"}},      // no duration: over at once
    };
    for (const Case& c : cases) {
        std::vector<std::string> journal;
        auto animation = journaled(journal, "a", c.duration);
        for (double step : c.steps) animation->update(step);
        EXPECT_EQ(journal, c.expected) << "duration " << c.duration;
        EXPECT_TRUE(animation->finished());
        // Elapsed time is capped as well: after 350 ms of steps it reads 300.
        EXPECT_EQ(animation->elapsed(), c.duration);
    }
}

TEST(Animator, DropsAFinishedAnimationOnTheNextUpdateWithoutCallingIt) {
    std::vector<std::string> journal;
    auto animator = Animator::create();
    animator->add(journaled(journal, "short", 100));
    animator->add(journaled(journal, "long", 300));

    animator->update(100);
    EXPECT_EQ(animator->size(), 2u);  // "short" ended during this walk
    // This walk drops "short" without calling it, while "long" moves on to 200 of 300.
    animator->update(100);
    EXPECT_EQ(animator->size(), 1u);
    animator->update(100);
    // "long" ended in the update before, so this one only removes it.
    animator->update(100);
    EXPECT_TRUE(animator->empty());
    EXPECT_EQ(journal, (std::vector<std::string>{"short 1.0000", "short end", "long 0.3333", "long 0.6666",
                                                 "long 1.0000", "long end"}));
}

TEST(Animator, AddingAFinishedAnimationResetsTimeButDropsItUncalled) {
    std::vector<std::string> journal;
    auto animation = journaled(journal, "a", 100);
    // Ends the animation outside of an animator; the journal is then cleared so that only later
    // calls would show.
    animation->update(100);
    journal.clear();

    auto animator = Animator::create();
    animator->add(animation);
    // Adding sets the time back to 0 but keeps the finished mark, and that mark decides the next
    // update.
    EXPECT_EQ(animation->elapsed(), 0);
    EXPECT_TRUE(animation->finished());
    animator->update(10);
    EXPECT_TRUE(animator->empty());
    EXPECT_TRUE(journal.empty());
}

TEST(Animation, ProgressReceivesTheAnimationItself) {
    std::shared_ptr<SlideAnimation> seen;
    auto animation = SlideAnimation::create(
        50, [&seen](const std::shared_ptr<SlideAnimation>& self, float) { seen = self; }, [] {});
    animation->update(10);
    // The callback gets the owning pointer itself, so it can keep the animation alive.
    EXPECT_EQ(seen, animation);
}

TEST(Animation, FailuresOfCallersSurfaceAsExceptions) {
    // The empty braces make an empty std::function. The step reaches the end, where calling it
    // throws.
    auto noFinish = SlideAnimation::create(10, [](const std::shared_ptr<SlideAnimation>&, float) {}, {});
    EXPECT_THROW(noFinish->update(10), std::bad_function_call);

    // No shared_ptr owns this object, so it cannot hand itself to the progress callback. A step of
    // 1 out of 10 is enough to show that, well before the end.
    SlideAnimation unowned(
        10, [](const std::shared_ptr<SlideAnimation>&, float) {}, [] {});
    EXPECT_THROW(unowned.update(1), std::bad_weak_ptr);
}

}  // namespace
}  // namespace brisel
