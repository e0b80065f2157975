// The editor in a host whose instances each have a run loop and a host context of their own,
// which die with the instance, and which lets a view go without removed(), or clears its frame
// before removed(); the host runs the loops on more than one thread. Removing an instance leaves
// the others' editors working, no call reaches a run loop or host context after its instance went,
// and releasing views and instances never waits for a message thread that no longer runs. Each
// test runs in a process of its own (ctest), on an X server of its own.

#include "host/FreshXDisplay.h"
#include "host/LoopPerInstanceHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <ostream>

#ifndef HALCYRA_VST3_BUNDLE
 #error "HALCYRA_VST3_BUNDLE must name the built bundle"
#endif

namespace halcyra_test
{
void PrintTo (LoopPerInstanceHost::ViewGoes how, std::ostream* out)
{
    *out << (how == LoopPerInstanceHost::ViewGoes::releasedWhileAttached ? "released while attached"
                                                                          : "frame cleared, then removed");
}
} // namespace halcyra_test

namespace
{
using halcyra_test::LoopPerInstanceHost;
using ViewGoes = LoopPerInstanceHost::ViewGoes;

std::string lines (const std::vector<std::string>& calls)
{
    std::string text;
    for (const auto& call : calls)
        text += "\n  " + call;
    return text;
}

class ViewReleaseHostTest : public ::testing::TestWithParam<ViewGoes>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (display.isRunning()) << "Xvfb did not start";
        host = std::make_unique<LoopPerInstanceHost> (HALCYRA_VST3_BUNDLE);
        ASSERT_EQ (host->error(), "");
        for (auto& instance : instances)
        {
            instance = host->addInstance();
            ASSERT_GE (instance, 0) << "the plug-in did not load";
        }
        // This display has no window manager: the X errors that brings are another test's concern.
        xErrors = std::make_unique<halcyra_test::XErrorCounter>();
    }

    void TearDown() override
    {
        host.reset();
        xErrors.reset();
    }

    halcyra_test::FreshXDisplay display;
    std::unique_ptr<LoopPerInstanceHost> host;
    std::unique_ptr<halcyra_test::XErrorCounter> xErrors;
    int instances[2] = { -1, -1 };
};

TEST_P (ViewReleaseHostTest, RemovingAnInstanceWhoseEditorWasShownLeavesTheOtherEditorWorking)
{
    const halcyra_test::Watchdog watchdog (90, "showing, removing and releasing did not finish");
    const auto [first, second] = instances;

    ASSERT_TRUE (host->showEditor (first));
    EXPECT_TRUE (host->runLoopsUntilPainted (first, 20));
    host->hideEditor (first, GetParam());
    host->runLoops (0.2);
    host->releaseInstance (first);

    ASSERT_TRUE (host->showEditor (second));
    EXPECT_TRUE (host->runLoopsUntilPainted (second, 20)) << "the other instance's editor did not paint";
    host->hideEditor (second, GetParam());
    host->runLoops (0.2);
    host->releaseAll();

    EXPECT_TRUE (host->lateCalls().empty()) << "calls after their instance went:" << lines (host->lateCalls());
}

TEST_P (ViewReleaseHostTest, ReleasingEverythingAfterTheLoopsLastRanOnAThreadThatEndedReturns)
{
    const auto [first, second] = instances;
    {
        const halcyra_test::Watchdog watchdog (90, "showing both editors did not finish");
        ASSERT_TRUE (host->showEditor (first));
        ASSERT_TRUE (host->showEditor (second));
        EXPECT_TRUE (host->runLoopsUntilPainted (first, 20));
        EXPECT_TRUE (host->runLoopsUntilPainted (second, 20));
        // The host's loops run on a thread of its own for a while, and that thread ends.
        std::thread ([this] { host->runLoops (0.5); }).join();
    }

    const halcyra_test::Watchdog watchdog (30, "letting both views go and releasing every instance did not return");
    host->hideEditor (first, GetParam());
    host->hideEditor (second, GetParam());
    host->releaseAll();

    EXPECT_TRUE (host->lateCalls().empty()) << "calls after their instance went:" << lines (host->lateCalls());
}

// The plug-in's descriptors are registered with one of the host's loops. Removing another instance
// leaves that loop as it was: a host may be walking that loop's descriptors on another thread.
TEST_P (ViewReleaseHostTest, RemovingAnotherInstanceLeavesTheLoopThatRunsThePlugInAlone)
{
    const halcyra_test::Watchdog watchdog (90, "showing and removing did not finish");
    const auto [first, second] = instances;
    ASSERT_TRUE (host->showEditor (first));
    ASSERT_TRUE (host->showEditor (second));
    EXPECT_TRUE (host->runLoopsUntilPainted (first, 20));
    EXPECT_TRUE (host->runLoopsUntilPainted (second, 20));

    const int running = host->instanceWhoseLoopRunsThePlugIn();
    ASSERT_GE (running, 0);
    const int other = running == first ? second : first;
    const int changesBefore = host->registrationChanges (running);

    // The host's loops run on a thread of their own meanwhile.
    std::atomic<bool> stop { false };
    std::thread loops ([this, &stop] { while (! stop) host->runLoops (0.02); });
    host->hideEditor (other, GetParam());
    host->releaseInstance (other);
    stop = true;
    loops.join();

    EXPECT_EQ (host->registrationChanges (running), changesBefore);
    EXPECT_EQ (host->instanceWhoseLoopRunsThePlugIn(), running);
    host->releaseAll();
    EXPECT_TRUE (host->lateCalls().empty()) << "calls after their instance went:" << lines (host->lateCalls());
}

INSTANTIATE_TEST_SUITE_P (ViewGoes, ViewReleaseHostTest,
                          ::testing::Values (ViewGoes::releasedWhileAttached, ViewGoes::frameClearedThenRemoved),
                          [] (const auto& test)
                          {
                              return std::string (test.param == ViewGoes::releasedWhileAttached ? "ReleasedWhileAttached"
                                                                                                : "FrameClearedThenRemoved");
                          });

} // namespace
