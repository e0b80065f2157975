/*
 * Paints each qm painter into a small image over a flat ground and checks the pixels: where ink
 * lands, how far it reaches and what colour it is, against positions worked out from the painter's
 * unit or scale argument. The qm::test helpers do the measuring: paintInto builds the image,
 * inkBounds and countInk locate pixels that stand apart from a given background by more than a
 * tolerance, strongestInk picks the colour that stands out most, and colourDistance and brightness
 * compare colours. Tolerances of a few pixels absorb antialiasing at the edges.
 */
#include "ui/foundation/Fonts.h"
#include "ui/foundation/Painters.h"
#include "ui/foundation/Theme.h"

#include "ui/UiTestHelpers.h"

#include <gtest/gtest.h>

namespace
{

using qm::test::colourDistance;
using qm::test::countInk;
using qm::test::inkBounds;
using qm::test::paintInto;

const juce::Colour ground (0xff404040);  // mid grey, so shadows and glows both show

TEST (BrandMark, SpansItsWidthInTheGivenColour)
{
    const auto image = paintInto (200, 60, juce::Colours::black, [] (juce::Graphics& g)
    {
        // The mark starts at x = 10, and at height 40 it is 2.3 × 40 = 92 wide, so ink should end
        // near 102; the waves may stray at most 4 past the area's top and bottom.
        qm::drawBrandMark (g, { 10.0f, 10.0f, 180.0f, 40.0f }, juce::Colour (0xff40c0ff));
    });
    const auto ink = inkBounds (image, image.getBounds(), juce::Colours::black, 24);
    EXPECT_NEAR (ink.getX(), 10, 2);
    EXPECT_NEAR (ink.getRight(), 10 + 92, 3) << "mark width 2.3 h";
    EXPECT_GE (ink.getY(), 10 - 4) << "the waves stay about the area's height";
    EXPECT_LE (ink.getBottom(), 50 + 4);

    const auto strongest = qm::test::strongestInk (image, ink, juce::Colours::black);
    // The requested colour has more blue than red, so the strongest ink must be bluer than it is
    // red.
    EXPECT_GT (strongest.getBlue(), strongest.getRed()) << "drawn in the colour given";
}

TEST (Brand, UsedWidthPlacementAndColours)
{
    const float h = 20.0f;
    const float full = qm::brandWidth (h);

    struct Case { const char* what; float areaWidth; int flags; float expectedLeft, expectedUsed; };
    // Expected left is measured from the area's origin at x = 10: right puts the brand at 400 -
    // full and centred at 200 - full / 2. An area 80 wide is narrower than the full brand, so the
    // used width is capped at 80.
    const Case cases[] = {
        { "left", 400.0f, juce::Justification::left, 0.0f, full },
        { "right", 400.0f, juce::Justification::right, 400.0f - full, full },
        { "centred", 400.0f, juce::Justification::centred, 200.0f - full / 2.0f, full },
        { "narrower than the brand", 80.0f, juce::Justification::left, 0.0f, 80.0f },
    };
    for (const auto& c : cases)
    {
        float used = 0.0f;
        const auto image = paintInto (420, 40, juce::Colours::black, [&] (juce::Graphics& g)
        {
            used = qm::drawBrand (g, { 10.0f, 10.0f, c.areaWidth, h }, juce::Colour (0xff40ff40), c.flags);
        });
        EXPECT_NEAR (used, c.expectedUsed, 1.0e-3f) << c.what;

        // The mark keeps its full width and the brand colour whatever colour is asked for.
        const auto markArea = juce::Rectangle<float> (10.0f + c.expectedLeft, 0.0f, 2.3f * h, 40.0f).toNearestInt();
        const auto mark = inkBounds (image, markArea.expanded (2, 0), juce::Colours::black, 24);
        EXPECT_NEAR (mark.getX(), markArea.getX(), 2) << c.what;
        EXPECT_NEAR (mark.getRight(), markArea.getRight(), 3) << c.what;
        const auto markColour = qm::test::strongestInk (image, mark, juce::Colours::black);
        // The requested colour is green, yet the mark must be redder than it is blue, which shows
        // it keeps its own colour.
        EXPECT_GT (markColour.getRed(), markColour.getBlue()) << c.what;

        // The word mark in the given colour, after the mark and its gap, within the used width.
        const int textLeft = juce::roundToInt (10.0f + c.expectedLeft + 3.0f * h);
        const auto text = inkBounds (image, { textLeft - 1, 0, 420 - textLeft, 40 }, juce::Colours::black, 24);
        // When the area is too narrow, the text only has to stay within the area's right edge, at
        // most one pixel over.
        if (c.areaWidth < full)
        {
            EXPECT_LE (text.getRight(), juce::roundToInt (10.0f + c.areaWidth) + 1) << c.what;
            continue;
        }
        EXPECT_NEAR (text.getX(), textLeft, 3) << c.what;
        const float trailingKerning = 0.34f * 0.74f * h;  // measured widths include it, ink does not
        // For h = 20 the trailing kerning is 0.34 × 0.74 × 20 ≈ 5.03, so ink ends about 5 short of
        // the measured end.
        EXPECT_NEAR (text.getRight(), 10.0f + c.expectedLeft + full - trailingKerning, 3) << c.what;
        const auto textColour = qm::test::strongestInk (image, text, juce::Colours::black);
        // The text is drawn in the requested green, so its green must beat its red by more than
        // 80.
        EXPECT_GT (textColour.getGreen(), textColour.getRed() + 80) << c.what;
    }
}

TEST (Pill, LitTopShadowAndTextColourFollowTheState)
{
    const juce::Colour amber (0xffeaa964);
    const juce::Rectangle<float> bounds (20.0f, 20.0f, 120.0f, 32.0f);
    // The unit scales the pill's offsets, such as the shadow one unit below; corner is the corner
    // radius.
    const float unit = 2.0f, corner = 8.0f;

    struct Case { bool on, hover; };
    for (const auto c : { Case { true, false }, Case { true, true }, Case { false, false }, Case { false, true } })
    {
        const auto image = paintInto (160, 80, ground, [&] (juce::Graphics& g)
        {
            qm::drawPill (g, bounds, corner, amber, c.on, c.hover, "HEAD",
                          qm::makeFont (qm::mediumTypeface(), 16.0f), unit);
        });
        const auto label = std::string (c.on ? "on" : "off") + (c.hover ? " hovered" : "");

        // The lit top is a line of the lightened colour along the top edge, only when on.
        const auto top = image.getPixelAt (60, 21);
        // The lit top is the amber taken two sevenths of the way to white and drawn at alpha 0xd9
        // over the ground. When on, the pixel must be within 24 of that colour; when off, more
        // than 60 from it.
        const auto litTop = juce::Colour (0xffeaa964).interpolatedWith (juce::Colours::white, 2.0f / 7.0f);
        if (c.on)
            EXPECT_LT (colourDistance (top, ground.overlaidWith (litTop.withAlpha ((juce::uint8) 0xd9))), 24) << label;
        else
            EXPECT_GT (colourDistance (top, ground.overlaidWith (litTop.withAlpha ((juce::uint8) 0xd9))), 60) << label;

        // The shadow lies one unit below.
        EXPECT_LT (qm::test::brightness (image.getPixelAt (80, 53)), qm::test::brightness (ground) - 10.0f) << label;

        // Text: lightened colour when on, dim when off.
        const auto text = qm::test::strongestInk (image, { 60, 28, 40, 16 }, image.getPixelAt (30, 36));
        // Lit text is the amber taken 7/27 of the way to white; text that is off uses the theme's
        // dim colour in both hover states.
        const auto expected = c.on ? juce::Colour (0xffeaa964).interpolatedWith (juce::Colours::white, 7.0f / 27.0f)
                                   : qm::theme::textDim;
        EXPECT_LT (colourDistance (text, expected), 40) << label;
    }
}

TEST (Card, BodyShadowRimAndTitle)
{
    const float s = 2.0f;
    const juce::Rectangle<float> bounds (40.0f, 30.0f, 300.0f, 160.0f);
    auto paintCard = [&] (const juce::String& title)
    {
        return paintInto (380, 240, ground, [&] (juce::Graphics& g) { qm::drawCard (g, bounds, title, s); });
    };
    // The same card with and without a title, so any difference between the two images comes from
    // the title.
    const auto plain = paintCard ({});
    const auto titled = paintCard ("Tape heads");

    // Body: the gradient's lower half, nearly opaque over the ground.
    const auto body = plain.getPixelAt (190, 170);
    EXPECT_LT (qm::test::brightness (body), 40.0f);

    // Shadow below the bottom edge, darker than the ground; glint on the top edge, warm.
    EXPECT_LT (qm::test::brightness (plain.getPixelAt (190, 193)), qm::test::brightness (ground) - 15.0f);
    // The glint is sampled on the top edge at y = 30, at x = 40 + 18 + 0.3 × 264 = 137.2, which
    // rounds to 137.
    const auto glint = plain.getPixelAt (juce::roundToInt (40.0f + 18.0f + 0.3f * (300.0f - 36.0f)), 30);
    EXPECT_GT ((int) glint.getRed(), (int) glint.getBlue() + 8);

    // The title sits in its strip, upper-cased and muted; nothing else changes.
    const juce::Rectangle<int> strip (60, 34, 260, 48);
    const auto ink = inkBounds (titled, strip, plain.getPixelAt (200, 60), 30);
    ASSERT_FALSE (ink.isEmpty());
    EXPECT_NEAR (ink.getX(), 60, 3) << "centred left, 10 units in";
    // The expected centre is top + 2s + 12s = 30 + 4 + 24 = 58.
    EXPECT_NEAR (ink.getCentreY(), 30 + 2 * s + 12 * s, 4);
    EXPECT_LT (colourDistance (qm::test::strongestInk (titled, ink, plain.getPixelAt (200, 60)), qm::theme::textMuted), 30);
    int marked = 0;  // an empty title draws nothing: each row of the strip stays one colour
    for (int y = strip.getY(); y < strip.getBottom(); ++y)
        marked += countInk (plain, { strip.getX(), y, strip.getWidth(), 1 }, plain.getPixelAt (325, y), 2);
    EXPECT_EQ (marked, 0);
    // Body, shadow, left edge and right side all lie outside the strip and must be identical with
    // and without a title.
    for (auto p : { juce::Point<int> (190, 170), { 190, 193 }, { 45, 120 }, { 330, 60 } })
        EXPECT_EQ (plain.getPixelAt (p.x, p.y), titled.getPixelAt (p.x, p.y));
}

TEST (CardTitle, ShrinksToFitButNeverBelowNineUnits)
{
    const float s = 2.0f;
    const auto drawTitle = [&] (const juce::String& text, float width, int style)
    {
        return paintInto (600, 60, juce::Colours::black, [&] (juce::Graphics& g)
        {
            qm::drawCardTitle (g, { 10.0f, 5.0f, width, 50.0f }, text, s, juce::Justification::centredLeft, style);
        });
    };
    // Cap height is the height of the ink that stands out by more than 60 from black.
    const auto capHeight = [] (const juce::Image& image) { return inkBounds (image, image.getBounds(), juce::Colours::black, 60).getHeight(); };

    const auto roomy = drawTitle ("mix", 500.0f, 0);
    const auto squeezed = drawTitle ("mixing desk", 60.0f, 0);
    // Style 1 with a long title in 60 pixels forces the smallest size.
    const auto floor = drawTitle ("a title much too long to fit anywhere", 60.0f, 1);

    const int full = capHeight (roomy);
    EXPECT_GT (full, 10);
    EXPECT_LT (capHeight (squeezed), full) << "shrunk to the width";
    EXPECT_LE (inkBounds (squeezed, squeezed.getBounds(), juce::Colours::black, 60).getRight(), 10 + 60 + 1);
    // At the floor the ink is 9/11.5 of the roomy height, which fits a full size of 11.5 units
    // that shrinks no lower than 9.
    EXPECT_NEAR (capHeight (floor), (float) full * 9.0f / 11.5f, 2.0f) << "never below 9 units";
    EXPECT_LE (inkBounds (floor, floor.getBounds(), juce::Colours::black, 20).getRight(), 10 + 60 + 1) << "cut at the bounds";

    // Style 0 draws in the muted colour and style 1 in the warm colour.
    EXPECT_LT (colourDistance (qm::test::strongestInk (roomy, roomy.getBounds(), juce::Colours::black), qm::theme::textMuted), 30);
    EXPECT_LT (colourDistance (qm::test::strongestInk (floor, floor.getBounds(), juce::Colours::black), qm::theme::titleWarm), 30);
}

TEST (Screen, BodyVignetteAndLip)
{
    const float s = 2.0f;
    const juce::Rectangle<float> bounds (20.0f, 20.0f, 300.0f, 160.0f);
    const auto image = paintInto (340, 210, ground, [&] (juce::Graphics& g) { qm::drawScreen (g, bounds, s); });

    // Below the glass, in the middle: the body gradient between 0d1013 and 101215.
    const auto middle = image.getPixelAt (170, 150);
    // The sample must come within 3 of a colour that lies between the gradient's two ends.
    EXPECT_LT (colourDistance (middle, juce::Colour (0xff0f1114)), 3);

    // The vignette darkens both sides; the top shade darkens the top.
    EXPECT_LT (qm::test::brightness (image.getPixelAt (23, 150)), qm::test::brightness (middle));
    EXPECT_LT (qm::test::brightness (image.getPixelAt (316, 150)), qm::test::brightness (middle));
    EXPECT_LE (qm::test::brightness (image.getPixelAt (170, 22)), qm::test::brightness (middle));

    // The glow line 3 units below the top is warm; the lip just below the bottom edge is light.
    const auto glow = image.getPixelAt (170, 26);
    EXPECT_GT ((int) glow.getRed(), (int) glow.getBlue() + 4);
    const float t = 1.5f;
    // With t = 1.5 the lip sample sits at 180 + 2.25 - 0.5 = 181.75, which rounds to row 182, just
    // below the bottom edge at 180.
    const auto lip = image.getPixelAt (170, juce::roundToInt (180.0f + 1.5f * t - 0.5f));
    EXPECT_GT (qm::test::brightness (lip), qm::test::brightness (ground));
}

TEST (Arcs, StrokeBetweenTheAnglesWithFlatEnds)
{
    const juce::Point<float> centre (60.0f, 60.0f);
    const float radius = 40.0f;
    // Angle 0 points straight up and angles grow clockwise, because x adds sin and y subtracts
    // cos.
    auto at = [&] (const juce::Image& image, float angle, float r)
    {
        return image.getPixelAt (juce::roundToInt (centre.x + r * std::sin (angle)), juce::roundToInt (centre.y - r * std::cos (angle)));
    };
    const juce::Colour red (0xffff2020);

    const auto arc = paintInto (120, 120, juce::Colours::black, [&] (juce::Graphics& g)
    {
        // The arc runs from 0.2 to half pi with thickness 6, so it spans radii 37 to 43.
        qm::strokeArc (g, centre, radius, 6.0f, 0.2f, juce::MathConstants<float>::halfPi, red);
    });
    EXPECT_EQ (at (arc, 0.8f, radius), red);
    EXPECT_EQ (at (arc, 0.8f, radius + 2.0f), red);
    // radius + 4.5 lies past the half thickness of 3.
    EXPECT_EQ (at (arc, 0.8f, radius + 4.5f), juce::Colours::black) << "thickness 6";
    EXPECT_EQ (at (arc, juce::MathConstants<float>::pi, radius), juce::Colours::black);
    // 0.1 comes before the start angle of 0.2, so that pixel must stay black.
    EXPECT_EQ (at (arc, 0.1f, radius), juce::Colours::black) << "flat end: nothing before the start angle";

    // A span: the same arc whichever way round, widened by its factor, nothing when empty.
    auto span = [&] (float a, float b, float factor)
    {
        return paintInto (120, 120, juce::Colours::black, [&] (juce::Graphics& g)
        {
            qm::strokeArcSpan (g, centre, radius, 4.0f, a, b, red, factor);
        });
    };
    // Factor 1.5 widens thickness 4 to 6, a half width of 3.
    const auto forwards = span (-1.0f, 1.0f, 1.5f);
    const auto backwards = span (1.0f, -1.0f, 1.5f);
    for (float angle : { -0.9f, 0.0f, 0.9f, 1.2f, -1.2f })
        for (float r : { radius - 2.5f, radius, radius + 2.5f, radius + 3.5f })
            EXPECT_EQ (at (forwards, angle, r), at (backwards, angle, r)) << angle << " " << r;
    // radius + 2.5 falls inside the half width of 3, and radius + 3.8 falls outside it.
    EXPECT_EQ (at (forwards, 0.0f, radius + 2.5f), red) << "thickness 4 x 1.5";
    EXPECT_EQ (at (forwards, 0.0f, radius + 3.8f), juce::Colours::black);
    // Equal ends, and ends only 0.0009 apart, must both leave every pixel black.
    EXPECT_EQ (countInk (span (0.5f, 0.5f, 1.0f), { 0, 0, 120, 120 }, juce::Colours::black, 0), 0);
    EXPECT_EQ (countInk (span (0.5f, 0.5009f, 1.0f), { 0, 0, 120, 120 }, juce::Colours::black, 0), 0);
}

TEST (SnapStroke, WholePixelsButAtLeastOnePhysicalPixel)
{
    juce::Image image (juce::Image::ARGB, 8, 8, true);
    juce::Graphics g (image);
    // The cases fit a rule of whole units rounded down with a floor of 1 / scale, capped at 1: at
    // scale 1, 2.7 gives 2 and 0.4 gives 1; at scale 2, 3.9 gives 3 and 0.4 gives 0.5; at scale
    // 0.5, 0.4 gives 1.
    const struct { float scale, thickness, expected; } cases[] = {
        { 1.0f, 0.4f, 1.0f }, { 1.0f, 2.7f, 2.0f }, { 1.0f, 1.0f, 1.0f },
        { 2.0f, 0.4f, 0.5f }, { 2.0f, 3.9f, 3.0f }, { 0.5f, 0.4f, 1.0f },
    };
    for (const auto& c : cases)
    {
        // The saved state undoes each case's transform before the next case, so the scales do not
        // stack.
        juce::Graphics::ScopedSaveState state (g);
        g.addTransform (juce::AffineTransform::scale (c.scale));
        EXPECT_FLOAT_EQ (qm::snapStroke (g, c.thickness), c.expected) << c.scale << " " << c.thickness;
    }
}

} // namespace
