/*
 * Paints the interface's recurring pieces with plain juce::Graphics calls: the brand mark and word
 * mark, pill badges, raised cards with titles, sunken screens and arcs. The helpers build the
 * shared parts: colours moved towards white, translucent black and white, gradient fills limited
 * to an area, and strokes floored at one physical pixel. Any function that clips does so inside a
 * ScopedSaveState block, so the caller's clip returns when the block ends. drawCard hands its
 * title to drawCardTitle, and drawBrand draws drawBrandMark beside text set in brandFont.
 */
#include "ui/foundation/Painters.h"

#include "ui/foundation/Fonts.h"
#include "ui/foundation/Theme.h"

#include <cmath>

namespace qm
{

namespace
{
    const juce::String brandText { "ORVANE AUDIO" };

    // Each channel moved towards white: c becomes 255 - (255 - c) x keep. Alpha is kept.
    juce::Colour lightened (juce::Colour c, float keep)
    {
        // Keep 0.625 on a channel of 100 gives 255 - 155 × 0.625 = 158.125, which rounds to 158.
        // Keep 1 leaves the channel as it is, and keep 0 gives white.
        auto towardsWhite = [keep] (juce::uint8 v) { return (juce::uint8) juce::roundToInt (255.0f - (255.0f - (float) v) * keep); };
        return juce::Colour (towardsWhite (c.getRed()), towardsWhite (c.getGreen()), towardsWhite (c.getBlue()), c.getAlpha());
    }

    juce::Colour black (int alpha) { return juce::Colours::black.withAlpha ((juce::uint8) alpha); }
    juce::Colour white (int alpha) { return juce::Colours::white.withAlpha ((juce::uint8) alpha); }

    float physicalScale (juce::Graphics& g)
    {
        // The clamp means the floor 1 / scale is at most one design pixel, even on a context that
        // reports a scale below 1.
        return juce::jmax (g.getInternalContext().getPhysicalPixelScaleFactor(), 1.0f);
    }

    // A line thickness of t design pixels that never falls below one physical pixel.
    float hairline (juce::Graphics& g, float t)
    {
        // At scale 2, t = 0.3 becomes 0.5, while t = 0.75 stays 0.75.
        return juce::jmax (t, 1.0f / physicalScale (g));
    }

    void clipToRoundedOutline (juce::Graphics& g, juce::Rectangle<float> bounds, float corner)
    {
        juce::Path outline;
        outline.addRoundedRectangle (bounds, corner);
        // This intersects the current clip, so callers wrap it in a ScopedSaveState to undo it.
        g.reduceClipRegion (outline);
    }

    void fillVertical (juce::Graphics& g, juce::Colour top, float y1, juce::Colour bottom, float y2,
                       juce::Rectangle<float> area)
    {
        g.setGradientFill (juce::ColourGradient::vertical (top, y1, bottom, y2));
        g.fillRect (area);
    }

    void fillHorizontal (juce::Graphics& g, juce::Colour left, float x1, juce::Colour right, float x2,
                         juce::Rectangle<float> area)
    {
        g.setGradientFill (juce::ColourGradient::horizontal (left, x1, right, x2));
        g.fillRect (area);
    }

    juce::Rectangle<float> rect (float x, float y, float w, float h)
    {
        // A negative width or height becomes zero, so a too-small area yields an empty rectangle
        // instead of a flipped one.
        return { x, y, juce::jmax (w, 0.0f), juce::jmax (h, 0.0f) };
    }
}

void drawBrandMark (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
{
    const float x = area.getX(), y = area.getY(), h = area.getHeight();
    const float W = juce::jmin (2.3f * h, area.getWidth());
    // This base stroke thickness is never below 0.7 px.
    const float t0 = juce::jmax (0.045f * h, 0.7f);
    const auto light = lightened (colour, 0.625f);

    // s runs from -0.5 to 0.5 in steps of 0.125, with the middle stroke at s = 0. u spreads the
    // strokes ±0.17 × height apart. r is 1 in the middle and 0.3 at the outer strokes.
    for (int i = 0; i < 9; ++i)
    {
        const float s = (float) i / 8.0f - 0.5f;
        const float u = 0.34f * h * s;
        const float r = 1.0f - 1.4f * std::abs (s);
        auto X = [&] (float f) { return x + f * W; };
        auto Y = [&] (float f) { return y + f; };

        juce::Path stroke;
        // Each cubic ends at a fixed fraction of W. Their end heights use different multiples of
        // u, so the nine strokes fan out and pinch together along the wave.
        stroke.startNewSubPath (x, Y (0.7f * h + 0.2f * u));
        stroke.cubicTo (X (0.10f), Y (0.42f * h + 0.8f * u), X (0.18f), Y (0.10f * h + u), X (0.30f), Y (0.14f * h + 0.6f * u));
        stroke.cubicTo (X (0.42f), Y (0.18f * h - 0.4f * u), X (0.44f), Y (0.86f * h - u), X (0.56f), Y (0.80f * h - 0.6f * u));
        stroke.cubicTo (X (0.66f), Y (0.76f * h + 0.4f * u), X (0.72f), Y (0.12f * h + u), X (0.84f), Y (0.20f * h + 0.6f * u));
        stroke.cubicTo (X (0.92f), Y (0.26f * h), X (0.96f), Y (0.52f * h - 0.4f * u), X (1.00f), Y (0.62f * h - 0.2f * u));

        // The middle stroke gets alphas 0.65 and 1.0 and a width of 1.2 × t0. The outer strokes
        // get 0.3 and 0.545 and a width of 0.78 × t0.
        const auto edge = colour.withAlpha (0.5f * r + 0.15f);
        const auto bright = light.withAlpha (0.65f * r + 0.35f);
        // The ends take the edge colour, and the bright colour holds from 25% to 80% of W.
        juce::ColourGradient gradient (edge, x, y, edge, x + W, y, false);
        gradient.addColour (0.25, bright);
        gradient.addColour (0.8, bright);
        g.setGradientFill (gradient);
        g.strokePath (stroke, juce::PathStrokeType ((0.6f * r + 0.6f) * t0, juce::PathStrokeType::curved,
                                                    juce::PathStrokeType::rounded));
    }
}

float drawBrand (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, int justificationFlags)
{
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const auto font = brandFont (h);
    const float tw = font.getStringWidthFloat (brandText);
    const float mark = 2.3f * h, gap = 0.7f * h;
    // used is clamped to the area width, so a narrow area squeezes the text rectangle, not the
    // mark.
    const float used = juce::jmin (mark + gap + tw, w);

    float left = x;
    // Right wins over centred, and anything else is left-aligned. For example, width 200, used 150
    // and centred gives left = x + 25.
    if ((justificationFlags & juce::Justification::right) != 0)
        left = x + w - used;
    else if ((justificationFlags & juce::Justification::horizontallyCentred) != 0)
        left = x + w / 2.0f - used / 2.0f;

    // The mark is always painted in theme::brand, not the colour argument. Its box starts 0.1 ×
    // height above the area and is 1.1 × height tall.
    drawBrandMark (g, { left, y - 0.1f * h, mark, 1.1f * h }, theme::brand);

    g.setColour (colour);
    g.setFont (font);
    g.drawText (brandText, juce::Rectangle<float> (left + mark + gap, y, used - mark - gap, h),
                juce::Justification::centredLeft, false);
    return used;
}

void drawPill (juce::Graphics& g, juce::Rectangle<float> bounds, float corner, juce::Colour colour,
               bool isOn, bool isHover, const juce::String& text, const juce::Font& font, float unit)
{
    const float x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();
    const float k = corner, n = unit;

    // The shadow is the same rounded shape, dropped by one unit.
    g.setColour (black (0x59));
    g.fillRoundedRectangle ({ x, y + n, w, h }, k);

    // The fill's top alpha is 0.30 when on and 0.06 when off, each raised for hover. The gradient
    // fades to 40% of that at the bottom.
    const float level = isOn ? (isHover ? 0.36f : 0.30f) : (isHover ? 0.10f : 0.06f);
    g.setGradientFill (juce::ColourGradient::vertical (colour.withAlpha (level), y, colour.withAlpha (0.4f * level), y + h));
    g.fillRoundedRectangle (bounds, k);

    g.setColour (colour.withAlpha (isOn ? 0.8f : 0.24f));
    // The outline is inset half a pixel so the stroke stays inside the bounds, and it is never
    // thinner than 1.
    g.drawRoundedRectangle (rect (x + 0.5f, y + 0.5f, w - 1.0f, h - 1.0f), k, juce::jmax (0.9f * n, 1.0f));

    if (isOn)
    {
        g.setColour (lightened (colour, 5.0f / 7.0f).withAlpha ((juce::uint8) 0xd9));
        // The highlight runs from corner to corner, so it never crosses the rounded ends.
        g.fillRect (rect (x + k, y + 0.5f, w - 2.0f * k, juce::jmax (n, 1.0f)));

        juce::Graphics::ScopedSaveState state (g);
        clipToRoundedOutline (g, bounds, k);
        // The sheen is clipped to the pill's outline and covers only its top half.
        fillVertical (g, white (0x1a), y, white (0), y + h / 2.0f, rect (x, y, w, h / 2.0f));
    }

    // An on pill gets a lightened text colour, and an off pill gets the dim theme colour.
    g.setColour (isOn ? lightened (colour, 20.0f / 27.0f) : theme::textDim);
    g.setFont (font);
    g.drawText (text, bounds, juce::Justification::centred, false);
}

void drawCard (juce::Graphics& g, juce::Rectangle<float> bounds, const juce::String& title, float scale)
{
    const float x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();
    const float s = scale, c = 9.0f * s;

    // Four shadow layers, each one s larger and lower, with alpha falling 0.3, 0.235, 0.17, 0.105.
    // The first sits 0.5 × s below the card's top.
    for (int i = 0; i < 4; ++i)
    {
        const float o = (float) (i + 1) * s;
        g.setColour (juce::Colours::black.withAlpha (0.3f - 0.065f * (float) i));
        g.fillRoundedRectangle (rect (x - o, y - o + (1.5f + 1.2f * (float) i) * s, w + 2.0f * o, h + 2.0f * o), c + o);
    }

    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff1d1c1f).withAlpha ((juce::uint8) 0xe0), y,
                                                       juce::Colour (0xff151417).withAlpha ((juce::uint8) 0xf0), y + h));
    g.fillRoundedRectangle (bounds, c);

    {
        juce::Graphics::ScopedSaveState state (g);
        clipToRoundedOutline (g, bounds, c);
        // The sheen fades from faint white to clear over the top 26 × s.
        fillVertical (g, white (0x0b), y, white (0), y + 26.0f * s, rect (x, y, w, 26.0f * s));
    }

    // Hairline rim, inset by half its own thickness so it stays inside the bounds.
    const float t = hairline (g, 0.75f * s);
    g.setColour (white (0x11));
    g.drawRoundedRectangle (rect (x + t / 2.0f, y + t / 2.0f, w - t, h - t), c, t);

    // The glint spans the straight top edge between the corners. It is transparent at both ends
    // and peaks at 30% and 70% of the span.
    juce::ColourGradient glint (theme::accentLight.withAlpha ((juce::uint8) 0), x + c, y,
                                theme::accentLight.withAlpha ((juce::uint8) 0), x + w - c, y, false);
    glint.addColour (0.3, theme::accentLight.withAlpha ((juce::uint8) 0x33));
    glint.addColour (0.7, theme::accentLight.withAlpha ((juce::uint8) 0x14));
    g.setGradientFill (glint);
    g.fillRect (rect (x + c, y, w - 2.0f * c, t));

    if (title.isNotEmpty())
        drawCardTitle (g, rect (x + 10.0f * s, y + 2.0f * s, w - 20.0f * s, 24.0f * s), title, s,
                       juce::Justification::centredLeft, 0);
}

void drawCardTitle (juce::Graphics& g, juce::Rectangle<float> bounds, const juce::String& text,
                    float scale, int justificationFlags, int style)
{
    const float bw = bounds.getWidth();
    const float f = 11.5f * scale;
    const auto upper = text.toUpperCase();

    auto font = titleFont (f);
    const float tw = font.getStringWidthFloat (upper);
    // The size is scaled by bw / tw. Width 100, size 11.5 and text width 130 give 8.85, which is
    // raised to the floor of 9 at scale 1. Below that floor the text may still overflow, and
    // drawText then cuts or adds an ellipsis. Zero width keeps the full size.
    if (tw > bw && bw > 0.0f)
        font = titleFont (juce::jmax (bw * f / tw, 9.0f * scale));

    g.setColour (style == 1 ? theme::titleWarm : theme::textMuted);
    g.setFont (font);
    g.drawText (upper, bounds, juce::Justification (justificationFlags), style != 1);
}

void drawScreen (juce::Graphics& g, juce::Rectangle<float> bounds, float scale)
{
    const float x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();
    const float s = scale, c = 8.0f * s;

    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff0d1013), y, juce::Colour (0xff101215), y + h));
    g.fillRoundedRectangle (bounds, c);

    {
        juce::Graphics::ScopedSaveState state (g);
        clipToRoundedOutline (g, bounds, c);
        fillVertical (g, black (0xa6), y, black (0), y + 10.0f * s, rect (x, y, w, 10.0f * s));
        g.setColour (theme::accentLight.withAlpha ((juce::uint8) 0x21));
        g.fillRect (rect (x + c, y + 3.0f * s, w - 2.0f * c, juce::jmax (0.75f * s, 1.0f)));
    }
    {
        juce::Graphics::ScopedSaveState state (g);
        clipToRoundedOutline (g, bounds, c);
        // Each side's shadow covers 20% of the width but never more than 18 × s.
        const float v = juce::jmin (0.2f * w, 18.0f * s);
        fillHorizontal (g, black (0x73), x, black (0), x + v, rect (x, y, v, h));
        fillHorizontal (g, black (0), x + w - v, black (0x73), x + w, rect (x + w - v, y, v, h));
        fillVertical (g, white (9), y, white (0), y + 0.34f * h, rect (x, y, w, 0.34f * h));
    }

    const float t = hairline (g, 0.75f * s);
    const float m = t / 2.0f;
    g.setColour (black (0xcc));
    // Three rings: a dark rim half a hairline outside the bounds, an accent rim just inside it,
    // and a faint light line below the bottom edge.
    g.drawRoundedRectangle (rect (x - m, y - m, w + 2.0f * m, h + 2.0f * m), m + c, 1.5f * t);
    g.setColour (theme::accentLight.withAlpha ((juce::uint8) 0x1f));
    g.drawRoundedRectangle (rect (x + m, y + m, w - 2.0f * m, h - 2.0f * m), c, t);
    g.setColour (white (0x12));
    g.drawLine (x + c, y + h + 1.5f * t, x + w - c, y + h + 1.5f * t, t);
}

float snapStroke (juce::Graphics& g, float thickness)
{
    // 2.7 floors to 2. At scale 2, 0.4 floors to 0, which the floor of one physical pixel raises
    // to 0.5.
    return hairline (g, std::floor (thickness));
}

void strokeArc (juce::Graphics& g, juce::Point<float> centre, float radius, float thickness,
                float fromAngle, float toAngle, juce::Colour colour)
{
    juce::Path arc;
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, fromAngle, toAngle, true);
    g.setColour (colour);
    // Butt caps end the arc exactly at its angles.
    g.strokePath (arc, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
}

void strokeArcSpan (juce::Graphics& g, juce::Point<float> centre, float radius, float thickness,
                    float a, float b, juce::Colour colour, float widthFactor)
{
    // Spans this small are skipped. Sorting the angles means a and b in either order draw the same
    // arc.
    if (std::abs (b - a) < 0.001f)
        return;
    strokeArc (g, centre, radius, thickness * widthFactor, juce::jmin (a, b), juce::jmax (a, b), colour);
}

} // namespace qm
