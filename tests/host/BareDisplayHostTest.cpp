// The editor on an X display that no window manager and no other client has used (a fresh Xvfb,
// as on a render box), in a host whose X error handler is its own: JUCE's handler would hide
// failed requests, Xlib's default one ends the host's process at the first. In a process of its
// own (ctest), so the plug-in opens its display on that server.

#include "host/FreshXDisplay.h"
#include "host/LoopPerInstanceHost.h"

#include <gtest/gtest.h>

#ifndef HALCYRA_VST3_BUNDLE
 #error "HALCYRA_VST3_BUNDLE must name the built bundle"
#endif

TEST (BareDisplayHostTest, TheEditorOpensPaintsAndClosesWithoutAFailedXRequest)
{
    const halcyra_test::FreshXDisplay display;
    ASSERT_TRUE (display.isRunning()) << "Xvfb did not start";
    const halcyra_test::Watchdog watchdog (90, "opening and closing the editor did not finish");

    halcyra_test::LoopPerInstanceHost host (HALCYRA_VST3_BUNDLE);
    ASSERT_EQ (host.error(), "");
    const int instance = host.addInstance();
    ASSERT_GE (instance, 0) << "the plug-in did not load";

    // After the plug-in has loaded and opened its display, so that it replaces any handler there.
    const halcyra_test::XErrorCounter errors;
    ASSERT_TRUE (host.showEditor (instance));
    EXPECT_TRUE (host.runLoopsUntilPainted (instance, 20));
    host.runLoops (0.5);  // a few more paints: the views animate
    host.hideEditor (instance, halcyra_test::LoopPerInstanceHost::ViewGoes::frameClearedThenRemoved);
    host.runLoops (0.3);  // the answers to the window's last requests
    host.releaseAll();

    EXPECT_EQ (errors.count(), 0) << "first failed request: " << errors.firstError();
}
