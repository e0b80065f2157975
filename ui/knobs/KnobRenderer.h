#pragma once

/*  The dial of every rotary control: ticks at both ends, a default marker, the shaded body,
    the track, the value arc that glows in the accent or section colour, the vary band with its
    live dot, and the pointer. Geometry is in dial units d = min(width, height) / 60 of the
    bounds; angles are the slider's, radians clockwise from 12 o'clock.

    Threads: message thread only, inside a paint.
*/

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace qm
{

// Everything the dial needs, read once per paint from the slider and its properties.
struct KnobPaintState
{
    KnobPaintState() = default;
    KnobPaintState (juce::Slider& slider, float sliderPos, float startAngle, float endAngle);

    float sliderPos = 0.0f;     // 0..1 of the travel
    float startAngle = 0.0f, endAngle = 0.0f;
    float originPos = 0.0f;     // where the value arc starts: 0 unless bipolar
    float defaultPos = 0.0f;    // the double-click return value
    bool enabled = true, hover = false, pressed = false, focused = false, atDefault = false;
    float varyRange = 0.0f;     // "qmVaryRange", a fraction of the travel
    float varyLive = 0.0f;      // "qmVaryLive", -1..1
    std::optional<juce::Colour> arcColour;  // "arcColour"
};

// Draws the dial of size role 0, 1 or 2 (any other value is 0) centred in bounds; nothing
// when the shorter side is 3 pixels or less. Restores the graphics state.
void drawKnob (juce::Graphics& g, juce::Rectangle<float> bounds, const KnobPaintState& state, int role);

inline const juce::Colour varyGreen { 0xff8fb88d };

} // namespace qm
