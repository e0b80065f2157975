#pragma once

// Small probes for pictures painted in the interface tests.

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <functional>

namespace qm::test
{

// A cleared (or filled) ARGB image and a context on it.
inline juce::Image makeCanvas (int w, int h, juce::Colour fill = juce::Colours::transparentBlack)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    if (! fill.isTransparent())
        image.clear (image.getBounds(), fill);
    return image;
}

inline juce::Image paintInto (int w, int h, juce::Colour ground, const std::function<void (juce::Graphics&)>& paint)
{
    auto image = makeCanvas (w, h, ground);
    {
        juce::Graphics g (image);
        paint (g);
    }
    return image;
}

// Largest difference of any channel, alpha included.
inline int colourDistance (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs ((int) a.getRed() - (int) b.getRed()), std::abs ((int) a.getGreen() - (int) b.getGreen()),
                       std::abs ((int) a.getBlue() - (int) b.getBlue()), std::abs ((int) a.getAlpha() - (int) b.getAlpha()));
}

// Pixels in the area that differ from the ground colour by more than the tolerance.
inline int countInk (const juce::Image& image, juce::Rectangle<int> area, juce::Colour ground, int tolerance = 8)
{
    int n = 0;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (colourDistance (image.getPixelAt (x, y), ground) > tolerance)
                ++n;
    return n;
}

// The bounding box of those pixels (empty when there are none).
inline juce::Rectangle<int> inkBounds (const juce::Image& image, juce::Rectangle<int> area, juce::Colour ground,
                                       int tolerance = 8)
{
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (colourDistance (image.getPixelAt (x, y), ground) > tolerance)
            {
                left = juce::jmin (left, x); top = juce::jmin (top, y);
                right = juce::jmax (right, x); bottom = juce::jmax (bottom, y);
            }
    if (left > right)
        return {};
    return { left, top, right - left + 1, bottom - top + 1 };
}

// The pixel of the area farthest from the ground colour: the solid middle of a stroke or glyph.
inline juce::Colour strongestInk (const juce::Image& image, juce::Rectangle<int> area, juce::Colour ground)
{
    juce::Colour best = ground;
    int bestDistance = -1;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (auto c = image.getPixelAt (x, y); colourDistance (c, ground) > bestDistance)
            {
                best = c;
                bestDistance = colourDistance (c, ground);
            }
    return best;
}

inline float brightness (juce::Colour c)
{
    return ((float) c.getRed() + (float) c.getGreen() + (float) c.getBlue()) / 3.0f;
}

// Writes a contact sheet for a person to look at into the build tree's sheet folder.
inline ::testing::AssertionResult writeContactSheet (const juce::Image& sheet, const char* fileName)
{
    const juce::File folder (HALCYRA_CONTACT_SHEET_DIR);
    if (! folder.createDirectory())
        return ::testing::AssertionFailure() << "cannot make " << folder.getFullPathName();
    const auto file = folder.getChildFile (fileName);
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (! out.openedOk() || ! juce::PNGImageFormat().writeImageToStream (sheet, out))
        return ::testing::AssertionFailure() << "cannot write " << file.getFullPathName();
    return ::testing::AssertionSuccess();
}

} // namespace qm::test
