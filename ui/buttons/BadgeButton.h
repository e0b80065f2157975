#pragma once

/*  A toggle drawn as a pill in one of the section colours, lit while on; its text is its
    component name. It starts on until its owner's parameter attachment sets the real state.

    Threads: message thread only.
*/

#include <juce_gui_basics/juce_gui_basics.h>

namespace qm
{

class BadgeButton : public juce::Button
{
public:
    explicit BadgeButton (const juce::String& badgeText, int colourIndex = 0);

    int colourIndex = 0;  // index into the section palette

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BadgeButton)
};

} // namespace qm
