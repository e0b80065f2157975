/*
 * Checks how AnimatedComponent turns display frames and a fallback timer into update(dt) steps,
 * and how it picks its drawing unit. ClockedView replaces the clock with a settable value and
 * records each step, so frame time stamps and clock readings can be driven separately.
 */
#include "ui/foundation/AnimatedComponent.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Reads a clock the test sets, and records every step it is asked to take.
struct ClockedView : qm::AnimatedComponent
{
    // The clock reading returned by clockSeconds.
    double now = 0.0;
    std::vector<double> steps;

    using qm::AnimatedComponent::fallbackTick;
    using qm::AnimatedComponent::frameTick;

    // Records each step so the tests can read the dt values.
    void update (double dt) override { steps.push_back (dt); }
    double clockSeconds() const override { return now; }
};

TEST (AnimatedComponent, FrameStepsAreClamped)
{
    ClockedView view;
    // A frame's step is its time stamp minus the previous one, clamped to 0..0.1 s. The very first
    // frame uses 1/60. The last stamp is stored even when it went backwards.
    const struct { double timestamp, expected; const char* what; } frames[] = {
        { 10.0, 1.0 / 60.0, "the first frame" },
        { 10.016, 0.016, "a display frame" },
        { 10.516, 0.1, "half a second later: clamped" },
        { 10.4, 0.0, "a time stamp before the last one" },
        { 10.45, 0.05, "measured from the last frame, even one that went backwards" },
    };
    for (const auto& f : frames)
    {
        // The clock is offset from the stamps, which shows that lastTickTime comes from the clock
        // and not from the frame.
        view.now = f.timestamp + 1000.0;
        view.frameTick (f.timestamp);
        ASSERT_FALSE (view.steps.empty());
        EXPECT_NEAR (view.steps.back(), f.expected, 1.0e-9) << f.what;
        EXPECT_DOUBLE_EQ (view.lastFrameTime, f.timestamp);
        EXPECT_DOUBLE_EQ (view.lastTickTime, view.now);
    }
}

TEST (AnimatedComponent, FallbackRunsOnlyWhileTheDisplayIsQuiet)
{
    ClockedView view;

    view.now = 3.0;  // no frame yet
    view.fallbackTick();
    view.fallbackTick();
    ASSERT_EQ (view.steps.size(), 2u);
    // Fallback ticks step by 1/30 s.
    EXPECT_DOUBLE_EQ (view.steps[0], 1.0 / 30.0);

    view.steps.clear();
    // The frame is handled at clock 3.0, so fallback ticks up to 3.2 are skipped.
    view.frameTick (50.0);  // handled at clock 3.0
    for (double t : { 3.05, 3.1, 3.19 })
    {
        view.now = t;
        view.fallbackTick();
    }
    ASSERT_EQ (view.steps.size(), 1u) << "only the frame: it came within 0.2 s";

    view.steps.clear();
    // The quiet time is measured from the last frame: 3.28 and 3.31 run even though they are close
    // to the tick at 3.25.
    for (double t : { 3.25, 3.28, 3.31 })  // the display went quiet: every tick runs
    {
        view.now = t;
        view.fallbackTick();
    }
    ASSERT_EQ (view.steps.size(), 3u);
    for (double dt : view.steps)
        EXPECT_DOUBLE_EQ (dt, 1.0 / 30.0);
}

TEST (AnimatedComponent, TimerKeepsAViewWithoutAWindowMoving)
{
    // No clock override and no window, so only the fallback timer drives updates.
    struct Counting : qm::AnimatedComponent
    {
        int updates = 0;
        void update (double dt) override { ++updates; EXPECT_DOUBLE_EQ (dt, 1.0 / 30.0); }
    } view;

    // 250 ms at one tick per 33 ms allows about seven updates. Three leaves room for slow test
    // machines.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (250);
    EXPECT_GE (view.updates, 3) << "about one per 33 ms";
}

TEST (AnimatedComponent, UnitIsSetOrFollowsTheHeight)
{
    ClockedView view;
    // With no unit set, a height of 96 gives a unit of 2.
    view.setSize (200, 96);
    EXPECT_FLOAT_EQ (view.getUnit(), 2.0f);
    view.unit = 1.5f;
    EXPECT_FLOAT_EQ (view.getUnit(), 1.5f);
    // A negative unit is ignored and the height decides again.
    view.unit = -1.0f;
    EXPECT_FLOAT_EQ (view.getUnit(), 2.0f);
}

} // namespace
