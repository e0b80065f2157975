#pragma once

/*  The renderer the windows paint through: JUCE's software renderer, with three fills made
    faster, four pixels at a time instead of one:
    - a rectangle filled with a linear gradient that runs straight down the device (the loop
      spans, glows and shades of the views and cards), which blends every pixel of a row with the
      same colour;
    - a shape filled with a round radial gradient (the orbit's core and the heads' glows), whose
      colours are looked up two pixels at a time;
    - an image drawn at whole pixels and full opacity (the views' pictures and cached layers).
    Every pixel comes out exactly as JUCE's renderer leaves it: the same edge tables, lookup table
    and row colours, the same integer blends. Everything else is JUCE's own.

    The look-and-feel hands it to the window's peer (`qm::LookAndFeel::createGraphicsContext`);
    images painted through a juce::Graphics of their own keep JUCE's renderer.
    Threads: whichever thread paints, like the renderer it extends.
*/

#include <juce_graphics/juce_graphics.h>

namespace qm
{

class SoftwareRenderer final : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    SoftwareRenderer (const juce::Image& image, juce::Point<int> origin, const juce::RectangleList<int>& initialClip);
    explicit SoftwareRenderer (const juce::Image& image);

    void fillRect (const juce::Rectangle<float>& area) override;
    void drawImage (const juce::Image& image, const juce::AffineTransform& transform) override;
    void fillPath (const juce::Path& path, const juce::AffineTransform& transform) override;

    // Blends `source` (premultiplied) onto `width` pixels from `dest` on, as JUCE's
    // PixelARGB::blend does one by one. Exposed for the tests.
    static void blendRun (juce::PixelARGB* dest, int width, juce::PixelARGB source) noexcept;

    // Blends `width` premultiplied pixels from `source` onto as many from `dest` on, as JUCE's
    // PixelARGB::blend does one by one. Exposed for the tests.
    static void blendRow (juce::PixelARGB* dest, const juce::PixelARGB* source, int width) noexcept;

private:
    // Fills the area with the current vertical gradient; false when the fill is not one this
    // renderer does itself (nothing has been drawn then).
    bool fillWithVerticalGradient (juce::Rectangle<float> area);

    // Fills the path with the current radial gradient, when it is round on the device; false when
    // the fill is not one this renderer does itself (nothing has been drawn then).
    bool fillWithRoundGradient (const juce::Path& path, const juce::AffineTransform& transform);

    // Draws the image at whole pixels and full opacity; false when the draw is not one this
    // renderer does itself (nothing has been drawn then).
    bool drawImageAtWholePixels (const juce::Image& image, const juce::AffineTransform& transform);
};

} // namespace qm
