// The dial drawn into images at the three roles and at scale 1 and 2, checked at the points
// the design fixes: where the value arc starts and ends, the pointer's angle, the vary band's
// extent and the live dot.

#include "ui/KnobProbe.h"
#include "ui/UiTestHelpers.h"

#include "ui/foundation/CacheProbes.h"
#include "ui/foundation/ComponentProperties.h"
#include "ui/knobs/KnobBody.h"
#include "ui/knobs/KnobMetrics.h"
#include "ui/knobs/KnobRenderer.h"
#include "ui/foundation/Theme.h"

#include <gtest/gtest.h>

namespace
{
using qm::test::anyNear;
using qm::test::brightness;
using qm::test::polarPoint;

constexpr float pi = juce::MathConstants<float>::pi;
// The sweep is 1.6π wide and its middle, angleOf (0.5) = 2π, is the twelve o'clock angle that the
// bipolar test checks.
constexpr float startAngle = 1.2f * pi, endAngle = 2.8f * pi;
// Pixels of background left around the dial on every side.
constexpr int margin = 4;

// Maps a position 0 to 1 linearly onto the sweep: 0.25 gives 1.2π + 0.4π = 1.6π.
float angleOf (float p) { return startAngle + p * (endAngle - startAngle); }

// The radii the tests probe (13, 25.2, 29.2) are in units of a 60-unit dial and are multiplied by
// d.
struct Dial
{
    juce::Image image;
    juce::Point<float> centre;  // in image pixels
    float d;                    // image pixels per dial unit
};

// Draws one dial over the window's background, at `scale` physical pixels per pixel.
Dial paintDial (const qm::KnobPaintState& state, int role, float scale)
{
    const float side = qm::knobMetrics (role).diameter;
    // Role 0 has a 60-pixel dial, so at scale 2 the image is (60 + 8) × 2 = 136 pixels and d is 60
    // / 60 × 2 = 2.
    const int size = (int) std::ceil ((side + 2 * margin) * scale);
    Dial dial { juce::Image (juce::Image::ARGB, size, size, true), {}, side / 60.0f * scale };
    // Filled with the window background so the colour tests see the dial as it appears on screen,
    // not over transparency.
    dial.image.clear (dial.image.getBounds(), qm::theme::background);
    {
        juce::Graphics g (dial.image);
        g.addTransform (juce::AffineTransform::scale (scale));
        qm::drawKnob (g, { (float) margin, (float) margin, side, side }, state, role);
    }
    // For role 0 at scale 2 the centre is (4 + 30) × 2 = 68 on both axes.
    dial.centre = { (margin + side / 2.0f) * scale, (margin + side / 2.0f) * scale };
    return dial;
}

// A paint state holding only position, sweep and vary values; every other field keeps its default.
qm::KnobPaintState stateAt (float pos, float varyRange = 0.0f, float varyLive = 0.0f)
{
    qm::KnobPaintState s;
    s.sliderPos = pos;
    s.startAngle = startAngle;
    s.endAngle = endAngle;
    s.varyRange = varyRange;
    s.varyLive = varyLive;
    return s;
}

// Warm arc colours (orange or tan) stand well apart from the grey-blue track.
bool isArc (juce::Colour c) { return c.getRed() > 120 && (int) c.getRed() - (int) c.getBlue() > 35; }
// Track pixels are dark, and red does not exceed blue by much.
bool isTrack (juce::Colour c) { return c.getRed() < 80 && (int) c.getRed() - (int) c.getBlue() < 20; }
bool isGreen (juce::Colour c) { return c.getGreen() > 110 && (int) c.getGreen() - (int) c.getRed() > 15; }
// The pointer is bright in both red and green, unlike the darker track and the green band.
bool isPointer (juce::Colour c) { return c.getRed() > 170 && c.getGreen() > 140; }

struct ValueCase
{
    float pos, varyRange, varyLive;
};

TEST (KnobRenderer, ArcPointerVaryBandAndLiveDotSitWhereTheValueAndDepthPutThem)
{
    // Four cases, three roles and two scales give 24 dials.
    const ValueCase cases[] = {
        { 0.3f, 0.1f, 0.5f },
        { 0.6f, 0.25f, -0.8f },
        { 0.85f, 0.05f, 1.0f },
        { 0.8f, 0.5f, 1.0f },  // band and live dot clamped at the end of the sweep
    };

    for (int role = 0; role < 3; ++role)
        for (const float scale : { 1.0f, 2.0f })
            for (const auto& c : cases)
            {
                SCOPED_TRACE (juce::String::formatted ("role %d scale %.0f pos %.2f range %.2f", role, scale, c.pos, c.varyRange).toStdString());
                const auto dial = paintDial (stateAt (c.pos, c.varyRange, c.varyLive), role, scale);
                const float d = dial.d;
                const auto& img = dial.image;

                // The arc runs from the start of the sweep to the value, the track beyond it.
                EXPECT_TRUE (anyNear (img, polarPoint (dial.centre, 25.2f * d, angleOf (0.02f)), isArc));
                EXPECT_TRUE (anyNear (img, polarPoint (dial.centre, 25.2f * d, angleOf (c.pos * 0.5f)), isArc));
                EXPECT_TRUE (anyNear (img, polarPoint (dial.centre, 25.2f * d, angleOf (c.pos - 0.02f)), isArc));
                EXPECT_FALSE (anyNear (img, polarPoint (dial.centre, 25.2f * d, angleOf (c.pos + 0.06f)), isArc, 0));
                // The track is probed halfway between value and sweep end: for position 0.3, at
                // 0.65.
                EXPECT_TRUE (anyNear (img, polarPoint (dial.centre, 25.2f * d, angleOf ((c.pos + 1.0f) * 0.5f)), isTrack));

                // The pointer points at the value and nowhere else.
                EXPECT_TRUE (anyNear (img, polarPoint (dial.centre, 13.0f * d, angleOf (c.pos)), isPointer));
                // A quarter turn from the pointer's angle must show no pointer colour.
                EXPECT_FALSE (anyNear (img, polarPoint (dial.centre, 13.0f * d, angleOf (c.pos) + 0.5f * pi), isPointer));

                // The band covers value +- depth, clamped to the sweep.
                const float lo = juce::jmax (0.0f, c.pos - c.varyRange), hi = juce::jmin (1.0f, c.pos + c.varyRange);
                // Probes 15 % of the band's width inside each end: for 0.3 ± 0.1, at 0.23 and
                // 0.37.
                EXPECT_TRUE (anyNear (img, polarPoint (dial.centre, 29.2f * d, angleOf (lo + 0.15f * (hi - lo))), isGreen));
                EXPECT_TRUE (anyNear (img, polarPoint (dial.centre, 29.2f * d, angleOf (hi - 0.15f * (hi - lo))), isGreen));

                // The outer checks run only where the probe stays on the sweep; with hi at 1 the
                // upper one is skipped.
                if (lo - 0.06f > 0.0f)
                {
                    EXPECT_FALSE (anyNear (img, polarPoint (dial.centre, 29.2f * d, angleOf (lo - 0.06f)), isGreen, 0));
                }
                if (hi + 0.06f < 1.0f)
                {
                    EXPECT_FALSE (anyNear (img, polarPoint (dial.centre, 29.2f * d, angleOf (hi + 0.06f)), isGreen, 0));
                }

                // The live dot, brighter than the band, at the drawn offset.
                if (d >= 1.0f)
                {
                    // The dot sits at position plus live times depth: 0.6 + (−0.8 × 0.25) = 0.4,
                    // and 0.8 + 0.5 is clamped to 1.
                    const float live = juce::jlimit (0.0f, 1.0f, c.pos + c.varyLive * c.varyRange);
                    EXPECT_TRUE (anyNear (img, polarPoint (dial.centre, 29.2f * d, angleOf (live)),
                                          [] (juce::Colour p) { return p.getRed() > 170 && isGreen (p); }));
                }
            }
}

TEST (KnobRenderer, TinyVaryDepthDrawsNoBand)
{
    // A depth of 0.0005 of the sweep must leave no green at the value or 0.05 either side.
    const auto dial = paintDial (stateAt (0.5f, 0.0005f, 1.0f), 0, 2.0f);
    for (const float p : { 0.45f, 0.5f, 0.55f })
        EXPECT_FALSE (anyNear (dial.image, polarPoint (dial.centre, 29.2f * dial.d, angleOf (p)), isGreen));
}

TEST (KnobRenderer, NoArcAtTheOriginAndBipolarArcsStartAtTwelve)
{
    const auto atOrigin = paintDial (stateAt (0.001f), 0, 1.0f);
    // Role 0 at scale 1 has d = 1, so the radius needs no scaling here.
    EXPECT_FALSE (anyNear (atOrigin.image, polarPoint (atOrigin.centre, 25.2f, angleOf (0.0f)), isArc));
    EXPECT_TRUE (anyNear (atOrigin.image, polarPoint (atOrigin.centre, 25.2f, angleOf (0.5f)), isTrack));

    juce::Slider slider;
    slider.setRange (-100.0, 100.0);
    // With a range of −100 to 100 and a return value of 0, the origin is expected halfway, at 0.5.
    slider.setDoubleClickReturnValue (true, 0.0);

    for (const double value : { 0.0, 50.0 })
    {
        slider.setValue (value, juce::dontSendNotification);
        const auto pos = (float) slider.valueToProportionOfLength (value);
        const qm::KnobPaintState state (slider, pos, startAngle, endAngle);
        EXPECT_FLOAT_EQ (state.originPos, 0.5f);

        const auto dial = paintDial (state, 0, 2.0f);
        // 2.2π is angleOf (0.625), just right of twelve; value 50 sits at 0.75, so its arc from
        // 0.5 covers it, while value 0 draws none.
        const bool arcRightOfTwelve = anyNear (dial.image, polarPoint (dial.centre, 25.2f * dial.d, 2.2f * pi), isArc);
        EXPECT_EQ (arcRightOfTwelve, value == 50.0);
        // 1.8π is angleOf (0.375), left of twelve, where neither value's arc reaches.
        EXPECT_FALSE (anyNear (dial.image, polarPoint (dial.centre, 25.2f * dial.d, 1.8f * pi), isArc));
    }
}

TEST (KnobRenderer, PaintStateReadsTheSliderAndItsProperties)
{
    juce::Component parent;
    juce::Slider slider;
    parent.addAndMakeVisible (slider);
    slider.setRange (0.0, 10.0, 1.0);
    slider.setDoubleClickReturnValue (true, 0.0);
    slider.setValue (0.0, juce::dontSendNotification);

    // The value equals the double-click return value, so the state is at its default, and no
    // colour property is set.
    qm::KnobPaintState plain (slider, 0.0f, startAngle, endAngle);
    EXPECT_TRUE (plain.atDefault);
    EXPECT_FLOAT_EQ (plain.defaultPos, 0.0f);
    EXPECT_FALSE (plain.arcColour.has_value());
    EXPECT_FLOAT_EQ (plain.varyRange, 0.0f);

    slider.setValue (3.0, juce::dontSendNotification);
    slider.getProperties().set (qm::props::varyRange, 0.3);
    slider.getProperties().set (qm::props::varyLive, -0.4);
    // The colour is stored as an int; read back it matches palette index 1.
    slider.getProperties().set (qm::props::arcColour, (int) qm::sectionColour (1).getARGB());
    parent.setEnabled (false);

    qm::KnobPaintState tagged (slider, 0.3f, startAngle, endAngle);
    EXPECT_FALSE (tagged.atDefault);
    EXPECT_FALSE (tagged.enabled) << "a disabled parent disables the dial";
    EXPECT_FLOAT_EQ (tagged.varyRange, 0.3f);
    EXPECT_FLOAT_EQ (tagged.varyLive, -0.4f);
    ASSERT_TRUE (tagged.arcColour.has_value());
    EXPECT_EQ (tagged.arcColour->getARGB(), 0xff79a8b8u);
}

TEST (KnobRenderer, SectionColourDisabledDialAndTinyBounds)
{
    paintDial (stateAt (0.7f), 1, 2.0f);  // the same dial in its default colour first: cached layers must not mix
    auto coloured = stateAt (0.7f);
    coloured.arcColour = qm::sectionColour (1);
    const auto blue = paintDial (coloured, 1, 2.0f);
    EXPECT_TRUE (anyNear (blue.image, polarPoint (blue.centre, 25.2f * blue.d, angleOf (0.3f)),
                          [] (juce::Colour c) { return c.getBlue() > 140 && c.getBlue() > c.getRed() + 30; }));

    auto enabled = stateAt (0.7f, 0.2f);
    auto disabled = enabled;
    disabled.enabled = false;
    const auto on = paintDial (enabled, 0, 2.0f), off = paintDial (disabled, 0, 2.0f);
    const auto arcAt = polarPoint (on.centre, 25.2f * on.d, angleOf (0.3f));
    // 0.65 of the enabled red leaves room for the background that shows through the dimmed arc.
    EXPECT_LT (off.image.getPixelAt ((int) arcAt.x, (int) arcAt.y).getRed(),
               0.65f * on.image.getPixelAt ((int) arcAt.x, (int) arcAt.y).getRed()) << "drawn at 45 % opacity";
    EXPECT_FALSE (anyNear (off.image, polarPoint (off.centre, 13.0f * off.d, angleOf (0.7f)), isPointer)) << "pointer in the dim colour";

    juce::Image tiny (juce::Image::ARGB, 10, 10, true);
    {
        juce::Graphics g (tiny);
        // The narrower side is 3 pixels.
        qm::drawKnob (g, { 0.0f, 0.0f, 3.0f, 10.0f }, stateAt (0.5f), 0);
    }
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ (tiny.getPixelAt (x, y).getAlpha(), 0) << "bounds of 3 pixels or less draw nothing";
}

TEST (KnobMetrics, RolesAndTheirCells)
{
    const qm::KnobMetrics expected[] = {
        { 60, 112, 104, 4, 67, 14, 84, 17 },
        { 46, 84, 90, 4, 53, 14, 70, 17 },
        { 34, 64, 76, 3, 40, 14, 58, 16 },
    };
    // Roles −1 and 7 are outside the table and are expected to take role 0's metrics.
    const int roles[] = { 0, 1, 2, -1, 7 };

    for (const int role : roles)
    {
        SCOPED_TRACE (role);
        const auto& e = expected[(role == 1 || role == 2) ? role : 0];
        const auto m = qm::knobMetrics (role);
        EXPECT_EQ (std::tie (m.diameter, m.cellWidth, m.cellHeight, m.topPad, m.captionY, m.captionHeight, m.readoutY, m.readoutHeight),
                   std::tie (e.diameter, e.cellWidth, e.cellHeight, e.topPad, e.captionY, e.captionHeight, e.readoutY, e.readoutHeight));
    }
}

TEST (KnobBody, SizesAreClampedAndCached)
{
    // Sizes below 8 give the same cached 8-pixel image, and 2000 gives a 1024-pixel one.
    const auto& eight = qm::knobBodyImage (8);
    EXPECT_EQ (&qm::knobBodyImage (4), &eight);
    EXPECT_EQ (eight.getWidth(), 8);
    EXPECT_EQ (qm::knobBodyImage (2000).getWidth(), 1024);

    for (const int n : { 34, 96, 100, 128 })
    {
        const auto& body = qm::knobBodyImage (n);
        ASSERT_TRUE (body.isValid());
        EXPECT_EQ (body.getWidth(), n);
        EXPECT_EQ (body.getHeight(), n);
        EXPECT_EQ (&qm::knobBodyImage (n), &body) << "asked again, the same cached image";
        // The centre pixel must be opaque and the corner nearly transparent.
        EXPECT_EQ (body.getPixelAt (n / 2, n / 2).getAlpha(), 255) << "the disc is opaque";
        EXPECT_LT (body.getPixelAt (1, 1).getAlpha(), 16) << "on a transparent ground";
    }
}

TEST (KnobBody, TheFiftiethSizeEmptiesTheCacheBeforeItIsAdded)
{
    // The cache persists between tests, so entries from earlier tests count; sizes from 200
    // upwards are new, and the loop stops once the cache holds kMaxBodySizes + 1 entries, expected
    // to be 49.
    int next = 200;
    while (qm::knobBodyCacheSize() < qm::kMaxBodySizes + 1)
        qm::knobBodyImage (next++);

    EXPECT_EQ (qm::knobBodyCacheSize(), 49);
    // One more new size clears the cache and leaves only itself.
    qm::knobBodyImage (next);
    EXPECT_EQ (qm::knobBodyCacheSize(), 1);
}

TEST (KnobBody, FaceTakesThePhysicalPixelSizeAndSmallDialsGetTheStrongerSheen)
{
    juce::Image doubled (juce::Image::ARGB, 140, 140, true);
    {
        juce::Graphics g (doubled);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        // A dial of 61 units at scale 2 is 61 × 2 = 122 physical pixels wide.
        qm::drawKnobFace (g, { 35.0f, 35.0f }, 61.0f / 60.0f, false);
    }
    // If the face had not already cached the 122-pixel body, asking for it now would grow the
    // cache.
    const int cached = qm::knobBodyCacheSize();
    EXPECT_EQ (qm::knobBodyImage (122).getWidth(), 122);
    EXPECT_EQ (qm::knobBodyCacheSize(), cached) << "a 61-pixel dial at scale 2 asked for the 122-pixel body";

    // Just either side of the 13-pixel face radius: the small one has the extra highlight arc.
    const auto faceAt = [] (float d)
    {
        juce::Image image (juce::Image::ARGB, 40, 40, true);
        image.clear (image.getBounds(), qm::theme::background);
        juce::Graphics g (image);
        qm::drawKnobFace (g, { 20.0f, 20.0f }, d, false);
        return image;
    };
    const float small = 34.0f / 60.0f, large = 13.2f / 22.5f;
    const auto smallFace = faceAt (small), largeFace = faceAt (large);
    // The probe sits at 0.82 × 20.7 × 34 / 60 ≈ 9.6 pixels from the centre, at −1.3 radians.
    const auto onArc = polarPoint ({ 20.0f, 20.0f }, 0.82f * 20.7f * small, -1.3f);
    EXPECT_GT (brightness (smallFace.getPixelAt ((int) onArc.x, (int) onArc.y)),
               brightness (largeFace.getPixelAt ((int) onArc.x, (int) onArc.y)) + 12.0f);
}

TEST (KnobBody, VectorFallbackIsADiscOnATransparentGround)
{
    // Renders a 64-pixel body directly: corner transparent, centre opaque, and the point 23 pixels
    // above the centre lighter than the centre.
    const auto body = qm::renderKnobBody (64);
    ASSERT_EQ (body.getWidth(), 64);
    EXPECT_EQ (body.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_EQ (body.getPixelAt (32, 32).getAlpha(), 255);
    EXPECT_GT (brightness (body.getPixelAt (32, 32 - 23)), brightness (body.getPixelAt (32, 32)))
        << "the lit upper rim of the body is lighter than the face";
}

} // namespace
