#pragma once

/*  Small colour and pixel helpers that the two head views share. */

#include <juce_graphics/juce_graphics.h>

#include <cmath>

namespace sampler_halcyra::viewpaint
{

// A fraction becomes an alpha byte: 0 at or below 0, 255 at or above 1, else the nearest integer.
inline juce::Colour withAlphaFraction (juce::Colour colour, float fraction)
{
    const auto alpha = fraction <= 0.0f ? 0 : fraction >= 1.0f ? 255 : (int) std::lround (fraction * 255.0f);
    return colour.withAlpha ((juce::uint8) alpha);
}

// Each of red, green and blue moves towards white, keeping `keep` of its distance from it
// (truncated); alpha stays.
inline juce::Colour lightened (juce::Colour colour, float keep)
{
    const auto channel = [keep] (juce::uint8 value)
    {
        return (juce::uint8) (int) (255.0f - (255.0f - (float) value) * keep);
    };
    return juce::Colour (channel (colour.getRed()), channel (colour.getGreen()), channel (colour.getBlue()),
                         colour.getAlpha());
}

// Physical pixels per component pixel of the context, at least 1.
inline float deviceScale (juce::Graphics& g)
{
    return juce::jmax (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
}

} // namespace sampler_halcyra::viewpaint
