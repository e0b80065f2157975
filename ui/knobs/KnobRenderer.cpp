/*
 * Paints a rotary dial into a square of 60 dial units centred in the given bounds, in
 * back-to-front order: end ticks and default marker, the cached base layer, the value arc, the
 * vary band with its live dot, the body, the pointer and the focus ring. KnobPaintState is built
 * once per paint from the slider and the properties that VarySlider and Result::place write, and
 * drawKnob reads only that state. Parts that change only with size, sweep and colour come from
 * three static KnobLayerCache instances and are drawn clipped to a sector, so a value change
 * repaints no strokes for them.
 */
#include "ui/knobs/KnobRenderer.h"

#include "ui/foundation/ComponentProperties.h"
#include "ui/knobs/KnobBody.h"
#include "ui/knobs/KnobLayerCache.h"
#include "ui/knobs/KnobMetrics.h"
#include "ui/foundation/Painters.h"
#include "ui/foundation/Theme.h"

#include <cmath>

namespace qm
{
namespace
{
// Angles run clockwise from 12 o'clock: at 0 the point lies straight above the centre (y shrinks
// downward on screen), and at pi/2 it lies to the right.
juce::Point<float> polar (juce::Point<float> centre, float radius, float angle)
{
    return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
}

// A straight stroke along one angle from radius from to radius to, shifted by offset so the same
// line can be drawn again as its own shadow.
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

// Clips the value into the slider's range first, so a return value or a zero outside the range
// still maps into 0..1.
float proportionOf (juce::Slider& slider, double value)
{
    const auto range = slider.getRange();
    return (float) slider.valueToProportionOfLength (range.clipValue (value));
}

// The vary ring's width follows the dial unit but never drops below 1.2, so it stays visible on
// small dials.
float varyThickness (float d)
{
    return juce::jmax (1.6f * d, 1.2f);
}

bool enabledWithParents (const juce::Component& c)
{
    return c.isEnabled();  // juce::Component::isEnabled already asks every parent
}

// The shadows under the body, its rim light and the track.
void paintBase (juce::Graphics& g, juce::Point<float> centre, float d, float startAngle, float endAngle, bool varyRing)
{
    // The body's base shadow: a disc of radius 23.4 units darkening from top to bottom.
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.2f), { centre.x, centre.y - 23.4f * d },
                                             juce::Colours::black.withAlpha (0.55f), { centre.x, centre.y + 23.4f * d }, false));
    fillDisc (g, centre, 23.4f * d);

    // The drop shadow sits 0.9 units right and 2.2 down of the body and fades radially to
    // transparent at 25.2 units, holding 0.6 alpha up to 80% of that radius.
    const juce::Point<float> dropCentre { centre.x + 0.9f * d, centre.y + 2.2f * d };
    juce::ColourGradient drop (juce::Colours::black.withAlpha (0.85f), dropCentre,
                               juce::Colours::transparentBlack, { dropCentre.x + 25.2f * d, dropCentre.y }, true);
    drop.addColour (0.8, juce::Colours::black.withAlpha (0.6f));
    g.setGradientFill (drop);
    fillDisc (g, dropCentre, 25.2f * d);

    {
        juce::Path rim;
        // A faint rim light along the upper left of the body, between -2.2 and 0.6 radians.
        rim.addCentredArc (centre.x, centre.y, 23.4f * d, 23.4f * d, 0.0f, -2.2f, 0.6f, true);
        g.setColour (juce::Colours::white.withAlpha (0.05f));
        g.strokePath (rim, juce::PathStrokeType (juce::jmax (0.7f * d, 0.6f), juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    // The track is four strokes over the whole sweep, darkest and widest first: a shadow, a thin
    // outer highlight at 27.072 units, the track itself and an inner shade.
    strokeArc (g, centre, 25.2f * d, 3.48f * d, startAngle, endAngle, juce::Colours::black.withAlpha (0.55f));
    strokeArc (g, centre, 27.072f * d, juce::jmax (0.6f * d, 0.6f), startAngle, endAngle, juce::Colours::white.withAlpha (0.06f));
    strokeArc (g, centre, 25.2f * d, 2.4f * d, startAngle, endAngle, juce::Colour (0xff363840));
    strokeArc (g, centre, 24.48f * d, 0.96f * d, startAngle, endAngle, juce::Colours::black.withAlpha (0.16f));

    // The vary band's faint full ring lies outside everything the value arc draws, so it can
    // be drawn this early.
    if (varyRing)
        strokeArc (g, centre, 29.2f * d, varyThickness (d), startAngle, endAngle, juce::Colours::white.withAlpha (0.07f));
}

// Layers of the shadows and track, of the value arc's glowing ring in one colour, and of the
// vary band's ring; the rings are clipped to the part of the sweep they show.
// Margins: the faint vary ring reaches 30 units from the centre, the arc's widest glow 27.84,
// the band's glow 30.96.
KnobLayerCache& baseLayers()
{
    // Margin of 1 unit because the faint vary ring reaches 30 units, the edge of the 60-unit
    // square, and its stroke spills past it.
    static KnobLayerCache cache (1.0f, 48);
    return cache;
}

KnobLayerCache& arcLayers()
{
    // No margin: the arc's glow stays inside the 60-unit square.
    static KnobLayerCache cache (0.0f, 96);
    return cache;
}

KnobLayerCache& varyLayers()
{
    static KnobLayerCache cache (1.0f, 48);
    return cache;
}

// The tag packs both sweep angles in milliradians, 14 bits each, and whatever else the caller
// needs from bit 28 up. For example, a sweep from 3.77 to 8.80 radians gives 3770 and 8800, and
// both stay below 16383, the 14-bit limit, since 4 pi is about 12566.
juce::int64 sweepTag (float startAngle, float endAngle, juce::int64 more)
{
    // Rotary angles stay within 0..4 pi, so 14 bits of milliradians each.
    const auto milli = [] (float a) { return (juce::int64) (juce::roundToInt (a * 1000.0f) & 0x3fff); };
    return milli (startAngle) | (milli (endAngle) << 14) | (more << 28);
}

// The sector between two angles, out to radius: clipping a full ring to it leaves the arc
// between the angles with flat ends, as a stroke of that arc has.
juce::Path sector (juce::Point<float> centre, float radius, float a, float b)
{
    // A pie slice from the centre out to radius; min and max make the order of the two angles
    // irrelevant, so a value arc running backwards from a bipolar origin clips the same way.
    juce::Path path;
    path.startNewSubPath (centre);
    path.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, juce::jmin (a, b), juce::jmax (a, b), false);
    path.closeSubPath();
    return path;
}
} // namespace

KnobPaintState::KnobPaintState (juce::Slider& slider, float pos, float start, float end)
    : sliderPos (pos), startAngle (start), endAngle (end)
{
    // A range that straddles zero makes the dial bipolar: the value arc then starts at zero
    // instead of the start of the travel.
    const double min = slider.getMinimum(), max = slider.getMaximum();
    const double value = slider.getValue();
    const double returnValue = slider.getDoubleClickReturnValue();
    const bool bipolar = min < 0.0 && max > 0.0;

    originPos = bipolar ? proportionOf (slider, 0.0) : 0.0f;
    defaultPos = proportionOf (slider, returnValue);
    // Counts as at the default within 0.1% of the range plus half a step. For a range of 0..100
    // with an interval of 1, any value within 0.6 of the return value counts.
    atDefault = std::abs (value - returnValue) < (max - min) * 0.001 + slider.getInterval() * 0.5;

    enabled = enabledWithParents (slider);
    // A disabled slider never shows as pressed or hovered.
    pressed = enabled && slider.isMouseButtonDown();
    hover = enabled && (pressed || slider.isMouseOverOrDragging());
    focused = slider.hasKeyboardFocus (true);

    const auto& properties = slider.getProperties();
    // Both vary properties default to 0, so a slider without vary data draws no band.
    varyRange = (float) (double) properties.getWithDefault (props::varyRange, 0.0);
    varyLive = (float) (double) properties.getWithDefault (props::varyLive, 0.0);

    // The arc colour is stored as an int holding the ARGB bits, as Result::place writes it;
    // without the property the role's default colour is used.
    if (const auto* colour = properties.getVarPointer (props::arcColour))
        arcColour = juce::Colour ((juce::uint32) (int) *colour);
}

void drawKnob (juce::Graphics& g, juce::Rectangle<float> bounds, const KnobPaintState& s, int role)
{
    // Roles outside 1 and 2 are folded to 0 here, so both the metrics lookup and the colour
    // choices below see the large knob.
    if (role != 1 && role != 2)
        role = 0;

    const float side = juce::jmin (bounds.getWidth(), bounds.getHeight());
    const float d = side / 60.0f;

    // d of 0.05 is a side of 3 pixels; anything that small draws nothing.
    if (d <= 0.05f)
        return;

    const auto centre = bounds.getCentre();
    const float hairline = snapStroke (g, side / knobMetrics (role).diameter);
    const float span = s.endAngle - s.startAngle;
    // Maps a 0..1 position along the travel linearly onto the sweep.
    const auto angleOf = [&] (float p) { return s.startAngle + p * span; };
    const float valueAngle = angleOf (s.sliderPos);
    const float originAngle = angleOf (s.originPos);
    const float defaultAngle = angleOf (s.defaultPos);

    // Restores the clip, colour and transform on every exit, including the transparency layer's
    // own state.
    juce::Graphics::ScopedSaveState saved (g);

    // A disabled dial is drawn into one layer at 45% opacity, so overlapping parts fade as a whole
    // instead of showing through each other.
    if (! s.enabled)
        g.beginTransparencyLayer (0.45f);

    // End ticks, except where the default marker sits.
    g.setColour (s.hover ? theme::textMuted : theme::textDim.withAlpha (0.7f));
    const juce::PathStrokeType tickStroke (juce::jmax (d, hairline), juce::PathStrokeType::curved, juce::PathStrokeType::butt);

    // An end tick within 0.05 radians of the default marker is skipped, so the two never overlap.
    for (const float end : { s.startAngle, s.endAngle })
        if (std::abs (end - defaultAngle) > 0.05f)
            strokeRadial (g, centre, 27.0f * d, 28.0f * d, end, tickStroke);

    const float markerDiameter = juce::jmax (2.3f * d, 1.8f);
    g.setColour (s.atDefault ? theme::accentLight.interpolatedWith (theme::text, 0.5f) : theme::accentLight.withAlpha (0.45f));
    // The marker is pushed out by half its diameter, so its inner edge stays at 26.4 units
    // whatever its size.
    fillDot (g, polar (centre, 26.4f * d + 0.5f * markerDiameter, defaultAngle), markerDiameter);

    // Shadows under the body and the track depend only on the size and the sweep.
    const bool varies = s.varyRange > 0.0005f;
    // The tag carries whether the band varies, because paintBase draws the faint vary ring only
    // then, and the two pictures must not share a layer.
    baseLayers().draw (g, centre, d, sweepTag (s.startAngle, s.endAngle, varies ? 1 : 0),
                       [&s, varies] (juce::Graphics& lg, juce::Point<float> c, float u)
                       { paintBase (lg, c, u, s.startAngle, s.endAngle, varies); });

    // Value arc with its glow, highlight and end dot.
    if (std::abs (s.sliderPos - s.originPos) > 0.002f)
    {
        // Role 0 defaults to an orange accent; smaller roles use a paler, slightly transparent
        // tone.
        auto c = s.arcColour.value_or (role == 0 ? juce::Colour (0xffd4874b) : juce::Colour (0xffc6a57a).withAlpha (0.85f));
        c = s.pressed ? c.brighter (0.15f) : (s.hover ? c.brighter (0.08f) : c);

        const float radius = 25.2f * d, thickness = 2.4f * d;
        const float glowAlpha = role == 0 ? 0.06f : 0.03f;

        {
            juce::Graphics::ScopedSaveState clipped (g);
            g.reduceClipRegion (sector (centre, 32.0f * d, originAngle, valueAngle));
            // The colour, already brightened for hover or press, and the role's glow strength are
            // part of the tag, so each look gets its own layer; a colour change fills the cache
            // with new layers rather than redrawing old ones.
            const auto tag = sweepTag (s.startAngle, s.endAngle, (juce::int64) c.getARGB() << 1 | (role == 0 ? 1 : 0));
            arcLayers().draw (g, centre, d, tag, [&] (juce::Graphics& lg, juce::Point<float> lc, float u)
            {
                // Five wide, faint strokes of growing width make the glow, then a full-strength
                // stroke on top. The layer holds the whole sweep; the sector clip above leaves
                // only origin to value.
                for (int i = 0; i < 5; ++i)
                    strokeArcSpan (lg, lc, 25.2f * u, 2.4f * u, s.startAngle, s.endAngle, c.withAlpha (glowAlpha), 1.2f + 0.25f * (float) i);

                strokeArcSpan (lg, lc, 25.2f * u, 2.4f * u, s.startAngle, s.endAngle, c, 0.85f);
            });
        }

        // A lighter highlight over the last 35% of the arc, toward the value. With the origin at 0
        // and the value at 2 radians it runs from 1.3 to 2.
        strokeArcSpan (g, centre, radius, thickness, valueAngle - (valueAngle - originAngle) * 0.35f, valueAngle,
                       c.interpolatedWith (theme::text, 0.25f).withAlpha (0.6f), 0.85f);

        g.setColour (c.interpolatedWith (theme::text, 0.6f));
        fillDot (g, polar (centre, radius, valueAngle), 2.4f * d);
    }

    // Vary band and the live draw.
    if (varies)
    {
        // The band spans varyRange either side of the value, clamped to the travel. At position
        // 0.9 with a range of 0.25 it runs from 0.65 to 1.0.
        const float lo = angleOf (juce::jlimit (0.0f, 1.0f, s.sliderPos - s.varyRange));
        const float hi = angleOf (juce::jlimit (0.0f, 1.0f, s.sliderPos + s.varyRange));

        // A band narrower than 0.001 radians, as when the value sits at an end and the clamp
        // collapses both sides, draws no layer; the live dot is still drawn.
        if (std::abs (hi - lo) >= 0.001f)
        {
            juce::Graphics::ScopedSaveState clipped (g);
            g.reduceClipRegion (sector (centre, 32.0f * d, lo, hi));
            const bool enabled = s.enabled;
            // Enabled is in the tag because it changes the ring's alpha inside the layer.
            varyLayers().draw (g, centre, d, sweepTag (s.startAngle, s.endAngle, enabled ? 1 : 0),
                               [&s, enabled] (juce::Graphics& lg, juce::Point<float> lc, float u)
            {
                const float t = varyThickness (u);
                strokeArcSpan (lg, lc, 29.2f * u, t, s.startAngle, s.endAngle, varyGreen.withAlpha (0.18f), 2.2f);
                strokeArcSpan (lg, lc, 29.2f * u, t, s.startAngle, s.endAngle, varyGreen.withAlpha (enabled ? 1.0f : 0.5f), 1.0f);
            });
        }

        g.setColour (varyGreen.brighter (0.6f));
        // varyLive in -1..1 scales the range, so the dot sits at the live draw's place inside the
        // band, clamped to the travel.
        fillDot (g, polar (centre, 29.2f * d, angleOf (juce::jlimit (0.0f, 1.0f, s.sliderPos + s.varyLive * s.varyRange))), 3.0f * d);
    }

    drawKnobFace (g, centre, d, s.hover && s.enabled);

    // Pointer with its shadow.
    const juce::Point<float> down { 0.0f, 0.7f * d };
    // The pointer's shadow: the same line, wider and shifted 0.7 units down, drawn first so the
    // pointer covers it.
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    strokeRadial (g, centre, 8.0f * d, 17.6f * d, valueAngle,
                  juce::PathStrokeType (juce::jmax (3.0f * d, 1.6f), juce::PathStrokeType::curved, juce::PathStrokeType::rounded), down);
    g.setColour (s.enabled ? juce::Colour (0xffeccfa6) : theme::textDim);
    strokeRadial (g, centre, 8.0f * d, 17.6f * d, valueAngle,
                  juce::PathStrokeType (juce::jmax (2.0f * d, 1.2f), juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    if (s.focused)
    {
        const float t = juce::jmax (d, hairline);
        // Pulls the ring in by half its width, so its outer edge sits exactly at 30 units, the
        // edge of the dial's square.
        const float r = 30.0f * d - 0.5f * t;
        g.setColour (theme::accent.withAlpha (0.85f));
        g.drawEllipse (centre.x - r, centre.y - r, 2.0f * r, 2.0f * r, t);
    }

    // Closes the transparency layer opened at the start for a disabled dial.
    if (! s.enabled)
        g.endTransparencyLayer();
}

} // namespace qm
