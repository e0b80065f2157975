#pragma once

/*  Free drawing functions that give the interface its look. Each draws into the rectangle in
    the context's current coordinates, restores any clip it set and keeps no state. `scale` and
    `unit` are pixels per design unit. Angles are JUCE's: radians, 0 at twelve o'clock,
    clockwise.

    Threads: message thread (they use the shared typefaces).
*/

#include <juce_graphics/juce_graphics.h>

namespace qm
{

// The brand mark: nine wave strokes across min(2.3 x height, width).
void drawBrandMark (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour);

// The mark (always in the brand colour) and the word mark "ORVANE AUDIO" in the colour, placed
// by the horizontal justification flags; returns the width used.
float drawBrand (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, int justificationFlags);

// A rounded badge, lit when on, with its text centred.
void drawPill (juce::Graphics& g, juce::Rectangle<float> bounds, float corner, juce::Colour colour,
               bool isOn, bool isHover, const juce::String& text, const juce::Font& font, float unit);

// A raised card, with its title when the title is not empty.
void drawCard (juce::Graphics& g, juce::Rectangle<float> bounds, const juce::String& title, float scale);

// An upper-case title that shrinks to fit (never below 9 x scale). Style 1 is the warm colour
// and cuts without an ellipsis; any other style is muted, with an ellipsis.
void drawCardTitle (juce::Graphics& g, juce::Rectangle<float> bounds, const juce::String& text,
                    float scale, int justificationFlags, int style);

// A sunken display panel.
void drawScreen (juce::Graphics& g, juce::Rectangle<float> bounds, float scale);

// floor(thickness), but at least one physical pixel of the context.
float snapStroke (juce::Graphics& g, float thickness);

// A circular arc from fromAngle to toAngle, flat ends.
void strokeArc (juce::Graphics& g, juce::Point<float> centre, float radius, float thickness,
                float fromAngle, float toAngle, juce::Colour colour);

// The arc between a and b in increasing order, thickness x widthFactor; nothing when
// |b - a| < 0.001.
void strokeArcSpan (juce::Graphics& g, juce::Point<float> centre, float radius, float thickness,
                    float a, float b, juce::Colour colour, float widthFactor);

} // namespace qm
