#pragma once

/*  A small square button that draws one of thirteen line icons itself, in a colour that follows
    its state and whether it sits on a dark ground. Clicks, toggle state, tooltip and onClick are
    JUCE's own.

    Threads: message thread only.
*/

#include <juce_gui_basics/juce_gui_basics.h>

namespace qm
{

class IconButton : public juce::Button
{
public:
    // The icon numbers are fixed by the places that use them.
    enum Icon
    {
        undo = 0,
        redo = 1,
        chevronUp = 2,
        chevronDown = 3,
        chevronLeft = 4,
        chevronRight = 5,
        save = 6,
        dice = 7,
        info = 8,
        power = 9,
        folder = 10,
        plus = 11,
        cross = 12
    };

    static constexpr int iconCount = 13;

    IconButton (const juce::String& name, int iconNumber);

    // The box the icon is drawn in for a button of this size: the centred square of side
    // min(w, h), shrunk by 22 % on every side; half a pixel lower while pressed.
    static juce::Rectangle<float> iconBox (float width, float height, bool down);

    // The icon's colour for the given ground and state.
    static juce::Colour iconColour (bool onDark, bool enabled, bool litOrHighlighted);

    // Draws an icon into a box (see iconBox). Numbers outside 0..12 draw nothing.
    static void drawIcon (juce::Graphics& g, int iconNumber, juce::Rectangle<float> box, float size, juce::Colour colour);

    int icon = 0;

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconButton)
};

} // namespace qm
