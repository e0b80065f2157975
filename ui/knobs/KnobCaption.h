#pragma once

/*  The rows under a dial: the caption (the knob's name at rest, a compact value display while
    the knob is hovered or dragged) and the value readout in its small dark pill. Both split a
    value text such as "12.5 %" at its last space into a number, drawn in the monospaced value
    face, and a unit, drawn smaller in the regular face on the number's baseline.

    area is the row in the knob's coordinates, scale the pixels per design unit; roundNumbers
    shows whole numbers. Both only draw.

    Threads: message thread only, inside the knob's paint.
*/

#include <juce_gui_basics/juce_gui_basics.h>

namespace qm
{

void drawKnobCaption (juce::Graphics& g, juce::Rectangle<float> area, float scale, juce::Slider& slider,
                      const juce::String& text, bool roundNumbers);

void drawKnobReadout (juce::Graphics& g, juce::Rectangle<float> area, float scale, juce::Slider& slider,
                      const juce::String& text, bool roundNumbers);

// A value text split at its last space (not when that is the first character), the number
// rounded to a whole one when asked and it is written only with "-0123456789.".
struct ValueText
{
    juce::String number, unit;
};

ValueText splitValueText (const juce::String& text, bool roundNumbers);

} // namespace qm
