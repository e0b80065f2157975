// The entry of the interface test binaries: JUCE's message manager and fonts for the whole run,
// with the test thread as the message thread, so widgets can be made and painted into images
// without a display.

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
