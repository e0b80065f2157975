#pragma once

// Probes for dials painted into images: points at a polar position, and whether any pixel
// next to one matches (strokes one or two pixels wide land between pixel centres).

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <functional>

namespace qm::test
{

inline juce::Point<float> polarPoint (juce::Point<float> centre, float radius, float angle)
{
    return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
}

using PixelTest = std::function<bool (juce::Colour)>;

inline bool anyNear (const juce::Image& image, juce::Point<float> at, const PixelTest& test, int reach = 1)
{
    const int x0 = (int) std::floor (at.x), y0 = (int) std::floor (at.y);

    for (int y = y0 - reach; y <= y0 + reach; ++y)
        for (int x = x0 - reach; x <= x0 + reach; ++x)
            if (image.getBounds().contains (x, y) && test (image.getPixelAt (x, y)))
                return true;

    return false;
}

} // namespace qm::test
