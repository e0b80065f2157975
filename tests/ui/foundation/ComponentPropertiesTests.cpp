/*
 * Checks the component property helpers: setHelp, markOnDark and isOnDark. isOnDark climbs from a
 * component to its ancestors. The nearest qmOnDark key decides, and without one an ancestor's
 * qmDarkTop band decides from the component's position in that ancestor.
 */
#include "ui/foundation/ComponentProperties.h"

#include <gtest/gtest.h>

namespace
{

// Both keys exist after setHelp, even when their values are empty.
TEST (ComponentProperties, SetHelpWritesBothKeysEvenWhenEmpty)
{
    juce::Component c;
    qm::setHelp (c, "Drive", "How hard the tape is pushed.");
    EXPECT_EQ (c.getProperties()["qmHelpName"].toString(), "Drive");
    EXPECT_EQ (c.getProperties()["qmHelpText"].toString(), "How hard the tape is pushed.");

    juce::Component empty;
    qm::setHelp (empty, {}, {});
    EXPECT_TRUE (empty.getProperties().contains ("qmHelpName"));
    EXPECT_TRUE (empty.getProperties().contains ("qmHelpText"));
    EXPECT_TRUE (empty.getProperties()["qmHelpName"].toString().isEmpty());
}

TEST (ComponentProperties, MarkOnDarkSetsTheKey)
{
    juce::Component c;
    qm::markOnDark (c);
    EXPECT_TRUE ((bool) c.getProperties()["qmOnDark"]);
    EXPECT_TRUE (qm::isOnDark (&c));
}

// editor (qmDarkTop 36) > bar > control; the control sits directly in the editor unless inBar.
struct DarkCase
{
    const char* what;
    int y, height;
    bool inBar;
    juce::var barOnDark;      // void: the bar carries no key
    juce::var controlOnDark;
    bool expected;
};

TEST (ComponentProperties, IsOnDarkNearestKeyDecides)
{
    // The editor's dark band ends at 36. A bottom edge at 17 + 20 = 37 still counts as dark, while
    // 18 + 20 = 38 does not. In the unmarked bar, y 5 lies at 305 in the editor, far below the
    // band.
    const DarkCase cases[] = {
        { "bottom edge one pixel into the body", 17, 20, false, {}, {}, true },
        { "bottom edge two pixels into the body", 18, 20, false, {}, {}, false },
        { "in the header band", 4, 24, false, {}, {}, true },
        { "own key wins over the editor's band", 100, 20, false, {}, true, true },
        { "own false key wins inside the header", 4, 20, false, {}, false, false },
        { "inside a marked bar far below the header", 5, 20, true, true, {}, true },
        { "false key inside a marked bar", 5, 20, true, true, false, false },
        { "unmarked bar: its offset counts", 5, 20, true, {}, {}, false },
    };

    for (const auto& c : cases)
    {
        juce::Component editor, bar, control;
        editor.setBounds (0, 0, 800, 600);
        editor.getProperties().set ("qmDarkTop", 36);
        bar.setBounds (0, 300, 800, 40);
        control.setBounds (10, c.y, 50, c.height);
        if (c.inBar)
        {
            editor.addAndMakeVisible (bar);
            bar.addAndMakeVisible (control);
        }
        else
        {
            editor.addAndMakeVisible (control);
        }
        // A void value means the key is left unset, not set to false.
        if (! c.barOnDark.isVoid())
            bar.getProperties().set ("qmOnDark", c.barOnDark);
        if (! c.controlOnDark.isVoid())
            control.getProperties().set ("qmOnDark", c.controlOnDark);

        EXPECT_EQ (qm::isOnDark (&control), c.expected) << c.what;
    }
}

TEST (ComponentProperties, OwnDarkTopNeverAppliesToItself)
{
    juce::Component alone;
    alone.setBounds (0, 0, 100, 10);
    alone.getProperties().set ("qmDarkTop", 36);
    // A component's own qmDarkTop never marks itself as dark.
    EXPECT_FALSE (qm::isOnDark (&alone));

    juce::Component parent;
    parent.setBounds (0, 0, 100, 100);
    parent.getProperties().set ("qmOnDark", true);
    parent.addAndMakeVisible (alone);
    // The parent's qmOnDark key carries down to the child.
    EXPECT_TRUE (qm::isOnDark (&alone));

    EXPECT_FALSE (qm::isOnDark (nullptr));
}

} // namespace
