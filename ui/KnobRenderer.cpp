/*
 * Draws a rotary knob from a snapshot of a slider's state. KnobPaintState reads the slider once,
 * working out the value, zero-origin and default positions as 0..1 proportions along the travel.
 * drawKnob maps those proportions onto the start and end angles and paints in layers, bottom to
 * top: end ticks and default marker, shadows, track, value arc, vary band, knob face, pointer and
 * focus ring. All geometry is scaled from a 60-unit design square.
 */
#include "ui/KnobRenderer.h"

#include "ui/ComponentProperties.h"
#include "ui/KnobBody.h"
#include "ui/KnobMetrics.h"
#include "ui/Painters.h"
#include "ui/Theme.h"

#include <cmath>

namespace qm
{
namespace
{
// Angles are measured clockwise from twelve o'clock, with y growing downward: angle 0 gives (cx,
// cy - r) and π/2 gives (cx + r, cy).
juce::Point<float> polar (juce::Point<float> centre, float radius, float angle)
{
    return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
}

// Strokes the part of a ray at `angle` between radii `from` and `to`; `offset` shifts the whole
// segment, which is how the pointer's shadow is drawn.
void strokeRadial (juce::Graphics& g, juce::Point<float> centre, float from, float to, float angle,
                   const juce::PathStrokeType& stroke, juce::Point<float> offset = {})
{
    juce::Path path;
    path.startNewSubPath (polar (centre, from, angle) + offset);
    path.lineTo (polar (centre, to, angle) + offset);
    g.strokePath (path, stroke);
}

void fillDot (juce::Graphics& g, juce::Point<float> at, float diameter)
{
    g.fillEllipse (at.x - 0.5f * diameter, at.y - 0.5f * diameter, diameter, diameter);
}

void fillDisc (juce::Graphics& g, juce::Point<float> centre, float radius)
{
    g.fillEllipse (centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius);
}

// Clips the value into the slider's range first, so values outside it land on 0 or 1 rather than
// beyond the arc.
float proportionOf (juce::Slider& slider, double value)
{
    const auto range = slider.getRange();
    return (float) slider.valueToProportionOfLength (range.clipValue (value));
}

bool enabledWithParents (const juce::Component& c)
{
    return c.isEnabled();  // juce::Component::isEnabled already asks every parent
}
} // namespace

// Takes every slider fact the painter needs in one pass, so drawKnob works only from this struct.
KnobPaintState::KnobPaintState (juce::Slider& slider, float pos, float start, float end)
    : sliderPos (pos), startAngle (start), endAngle (end)
{
    const double min = slider.getMinimum(), max = slider.getMaximum();
    const double value = slider.getValue();
    const double returnValue = slider.getDoubleClickReturnValue();
    // The arc grows from zero only when the range straddles it: for -12..12 on a linear slider,
    // originPos is 0.5. Otherwise it grows from the start of travel.
    const bool bipolar = min < 0.0 && max > 0.0;

    originPos = bipolar ? proportionOf (slider, 0.0) : 0.0f;
    defaultPos = proportionOf (slider, returnValue);
    // The tolerance is 0.1% of the range plus half a step: for 0..100 with interval 1, it is 0.6,
    // so 50.4 still counts as the default 50. With interval 0, only 0.1 is allowed.
    atDefault = std::abs (value - returnValue) < (max - min) * 0.001 + slider.getInterval() * 0.5;

    enabled = enabledWithParents (slider);
    // A disabled knob never shows pressed or hover, and pressing always implies hover.
    pressed = enabled && slider.isMouseButtonDown();
    hover = enabled && (pressed || slider.isMouseOverOrDragging());
    // Passing true means focus held by a child also counts.
    focused = slider.hasKeyboardFocus (true);

    const auto& properties = slider.getProperties();
    // Both default to 0, and a vary range of 0 means no vary band is drawn.
    varyRange = (float) (double) properties.getWithDefault (props::varyRange, 0.0);
    varyLive = (float) (double) properties.getWithDefault (props::varyLive, 0.0);

    // The colour is stored as an int var holding ARGB bits and is reinterpreted as uint32.
    if (const auto* colour = properties.getVarPointer (props::arcColour))
        arcColour = juce::Colour ((juce::uint32) (int) *colour);
}

void drawKnob (juce::Graphics& g, juce::Rectangle<float> bounds, const KnobPaintState& s, int role)
{
    // Any unknown role falls back to role 0.
    if (role != 1 && role != 2)
        role = 0;

    const float side = juce::jmin (bounds.getWidth(), bounds.getHeight());
    // One design unit: the drawing fills a 60-unit square, so radius 30 * d reaches the edge of
    // the shorter side.
    const float d = side / 60.0f;

    // For a side of 3 px or less, nothing is painted.
    if (d <= 0.05f)
        return;

    const auto centre = bounds.getCentre();
    // Used below as the minimum thickness of the end ticks and the focus ring.
    const float hairline = snapStroke (g, side / knobMetrics (role).diameter);
    const float span = s.endAngle - s.startAngle;
    const auto angleOf = [&] (float p) { return s.startAngle + p * span; };
    const float valueAngle = angleOf (s.sliderPos);
    const float originAngle = angleOf (s.originPos);
    const float defaultAngle = angleOf (s.defaultPos);

    // Restores the graphics state on every exit path, including the early paint of the value arc.
    juce::Graphics::ScopedSaveState saved (g);

    // Dims the whole disabled knob in one layer. It is paired with the endTransparencyLayer at the
    // end under the same condition.
    if (! s.enabled)
        g.beginTransparencyLayer (0.45f);

    // End ticks, except where the default marker sits.
    g.setColour (s.hover ? theme::textMuted : theme::textDim.withAlpha (0.7f));
    // Each end tick is skipped when the default marker lies within 0.05 rad of it, so the marker
    // isn't covered.
    const juce::PathStrokeType tickStroke (juce::jmax (d, hairline), juce::PathStrokeType::curved, juce::PathStrokeType::butt);

    for (const float end : { s.startAngle, s.endAngle })
        if (std::abs (end - defaultAngle) > 0.05f)
            strokeRadial (g, centre, 27.0f * d, 28.0f * d, end, tickStroke);

    const float markerDiameter = juce::jmax (2.3f * d, 1.8f);
    g.setColour (s.atDefault ? theme::accentLight.interpolatedWith (theme::text, 0.5f) : theme::accentLight.withAlpha (0.45f));
    // The marker's centre sits half a diameter beyond 26.4 * d, so its inner edge touches that
    // radius; its diameter never drops below 1.8 px.
    fillDot (g, polar (centre, 26.4f * d + 0.5f * markerDiameter, defaultAngle), markerDiameter);

    // Shadows under the body.
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.2f), { centre.x, centre.y - 23.4f * d },
                                             juce::Colours::black.withAlpha (0.55f), { centre.x, centre.y + 23.4f * d }, false));
    // A vertical gradient over the body's disc, lighter at the top, darker at the bottom.
    fillDisc (g, centre, 23.4f * d);

    const juce::Point<float> dropCentre { centre.x + 0.9f * d, centre.y + 2.2f * d };
    juce::ColourGradient drop (juce::Colours::black.withAlpha (0.85f), dropCentre,
                               juce::Colours::transparentBlack, { dropCentre.x + 25.2f * d, dropCentre.y }, true);
    drop.addColour (0.8, juce::Colours::black.withAlpha (0.6f));
    g.setGradientFill (drop);
    // A radial shadow offset down and to the right, fading out at 25.2 * d.
    fillDisc (g, dropCentre, 25.2f * d);

    {
        juce::Path rim;
        // A faint highlight along part of the body's rim.
        rim.addCentredArc (centre.x, centre.y, 23.4f * d, 23.4f * d, 0.0f, -2.2f, 0.6f, true);
        g.setColour (juce::Colours::white.withAlpha (0.05f));
        g.strokePath (rim, juce::PathStrokeType (juce::jmax (0.7f * d, 0.6f), juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    // Track.
    strokeArc (g, centre, 25.2f * d, 3.48f * d, s.startAngle, s.endAngle, juce::Colours::black.withAlpha (0.55f));
    // The track is four stacked arcs over the full travel, all at or near radius 25.2 * d.
    strokeArc (g, centre, 27.072f * d, juce::jmax (0.6f * d, 0.6f), s.startAngle, s.endAngle, juce::Colours::white.withAlpha (0.06f));
    strokeArc (g, centre, 25.2f * d, 2.4f * d, s.startAngle, s.endAngle, juce::Colour (0xff363840));
    strokeArc (g, centre, 24.48f * d, 0.96f * d, s.startAngle, s.endAngle, juce::Colours::black.withAlpha (0.16f));

    // Value arc with its glow, highlight and end dot.
    if (std::abs (s.sliderPos - s.originPos) > 0.002f)
    {
        // An explicit arc colour overrides the role's default.
        auto c = s.arcColour.value_or (role == 0 ? juce::Colour (0xffd4874b) : juce::Colour (0xffc6a57a).withAlpha (0.85f));
        c = s.pressed ? c.brighter (0.15f) : (s.hover ? c.brighter (0.08f) : c);

        const float radius = 25.2f * d, thickness = 2.4f * d;
        const float glowAlpha = role == 0 ? 0.06f : 0.03f;

        // Five translucent glow passes, with the last argument rising from 1.2 to 2.2 in steps of
        // 0.25.
        for (int i = 0; i < 5; ++i)
            strokeArcSpan (g, centre, radius, thickness, originAngle, valueAngle, c.withAlpha (glowAlpha), 1.2f + 0.25f * (float) i);

        strokeArcSpan (g, centre, radius, thickness, originAngle, valueAngle, c, 0.85f);
        // Highlights the last 35% of the arc toward the value. For origin 0 rad and value 1 rad it
        // covers 0.65..1 rad, and it follows the arc in either direction.
        strokeArcSpan (g, centre, radius, thickness, valueAngle - (valueAngle - originAngle) * 0.35f, valueAngle,
                       c.interpolatedWith (theme::text, 0.25f).withAlpha (0.6f), 0.85f);

        g.setColour (c.interpolatedWith (theme::text, 0.6f));
        fillDot (g, polar (centre, radius, valueAngle), 2.4f * d);
    }

    // Vary band and the live draw.
    if (s.varyRange > 0.0005f)
    {
        const float radius = 29.2f * d;
        const float t = juce::jmax (1.6f * d, 1.2f);
        strokeArc (g, centre, radius, t, s.startAngle, s.endAngle, juce::Colours::white.withAlpha (0.07f));

        // The band is clamped to the travel: position 0.9 with range 0.2 spans 0.7..1.0.
        const float lo = angleOf (juce::jlimit (0.0f, 1.0f, s.sliderPos - s.varyRange));
        const float hi = angleOf (juce::jlimit (0.0f, 1.0f, s.sliderPos + s.varyRange));
        strokeArcSpan (g, centre, radius, t, lo, hi, varyGreen.withAlpha (0.18f), 2.2f);
        strokeArcSpan (g, centre, radius, t, lo, hi, varyGreen.withAlpha (s.enabled ? 1.0f : 0.5f), 1.0f);

        g.setColour (varyGreen.brighter (0.6f));
        // varyLive scales the range, so 1 puts the dot at the band's upper edge before clamping
        // and 0 puts it at the value.
        fillDot (g, polar (centre, radius, angleOf (juce::jlimit (0.0f, 1.0f, s.sliderPos + s.varyLive * s.varyRange))), 3.0f * d);
    }

    drawKnobFace (g, centre, d, s.hover && s.enabled);

    // Pointer with its shadow.
    const juce::Point<float> down { 0.0f, 0.7f * d };
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    // The shadow is the same ray moved 0.7 * d down, drawn first so the pointer covers it.
    strokeRadial (g, centre, 8.0f * d, 17.6f * d, valueAngle,
                  juce::PathStrokeType (juce::jmax (3.0f * d, 1.6f), juce::PathStrokeType::curved, juce::PathStrokeType::rounded), down);
    g.setColour (s.enabled ? juce::Colour (0xffeccfa6) : theme::textDim);
    strokeRadial (g, centre, 8.0f * d, 17.6f * d, valueAngle,
                  juce::PathStrokeType (juce::jmax (2.0f * d, 1.2f), juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    if (s.focused)
    {
        const float t = juce::jmax (d, hairline);
        // Pulls the radius in by half the stroke, so the ring's outer edge lands at 30 * d and
        // stays inside the bounds.
        const float r = 30.0f * d - 0.5f * t;
        g.setColour (theme::accent.withAlpha (0.85f));
        g.drawEllipse (centre.x - r, centre.y - r, 2.0f * r, 2.0f * r, t);
    }

    if (! s.enabled)
        g.endTransparencyLayer();
}

} // namespace qm
