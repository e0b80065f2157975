/*
 * Draws the ring view and also reads the processor's view frames. Each update() adds up elapsed
 * time and, when the newest snapshot's sequence differs from the last one taken, copies it into
 * the shared ViewState, moves the glow towards its output peak, repaints and calls onNewFrame.
 * paint() rebuilds a cached device-resolution background only when the head-on mask or pixel size
 * changes, then draws it, followed by the core glow and the markers for the current frame. The
 * background and the markers both take their rings from OrbitGeometry::forView, so dots sit on the
 * drawn rings.
 */
#include "editor/views/PhaseOrbit.h"

#include "editor/views/ViewPaint.h"
#include "processor/engine/MathConstants.h"
#include "processor/SamplerHalcyraProcessor.h"
#include "ui/foundation/EmbeddedResources.h"
#include "ui/foundation/Painters.h"
#include "ui/foundation/Theme.h"

#include <algorithm>
#include <cmath>

namespace sampler_halcyra
{

using viewpaint::withAlphaFraction;

namespace
{
// Sixty ticks, one every six degrees. Every fifth tick is major, which gives twelve, and tick 0 at
// twelve o'clock is drawn brightest.
constexpr int kTicks = 60;
constexpr int kTailSegments = 10;
// The newest voice's tail spans this angle, split into kTailSegments arcs.
constexpr float kTailRadians = 1.1f;
// Example: after a 0.2 s gap the factor is min(1, 2.5 × 0.2) = 0.5, so the glow falls half way to
// the new peak. A gap of 0.4 s or more drops it straight to the peak.
constexpr float kGlowFallRate = 2.5f;   // per second of snapshot gap
} // namespace

OrbitGeometry OrbitGeometry::forView (float width, float height, float unit)
{
    OrbitGeometry geometry;
    geometry.centre = { width / 2.0f, height / 2.0f };
    // This leaves 11 units outside R, because the ticks reach R + 7 units. For a 300×200 view at
    // unit 1, R = 100 − 11 = 89.
    geometry.outerRadius = std::min (width, height) / 2.0f - 11.0f * unit;
    geometry.innerRadius = 0.32f * geometry.outerRadius;
    // Rings 0 to 5 run from 0.32R to 0.96R in five equal steps. With R = 89 the inner ring is
    // 28.48 and the spacing 11.392.
    geometry.ringSpacing = (0.96f * geometry.outerRadius - 0.32f * geometry.outerRadius) / 5.0f;
    return geometry;
}

juce::Point<float> OrbitGeometry::pointAt (float radius, float angle) const
{
    // Angle 0 points up. Because screen y grows downward, x = sin and y = −cos make growing angles
    // run clockwise.
    return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
}

float markerPhase (const HeadMarker& marker)
{
    // A loop whose end lies before its start wraps. For example, start 0.9 and end 0.1 give a span
    // of −0.8 + 1 = 0.2.
    auto span = marker.loopEnd - marker.loopStart;
    if (span < 0.0f)
        span += 1.0f;
    // With that loop, a read position of 0.95 gives 0.05, so phase 0.25, while 0.05 gives −0.85 +
    // 1 = 0.15, so phase 0.75.
    auto position = marker.readPosition - marker.loopStart;
    if (position < 0.0f)
        position += 1.0f;
    // A span of 1e-6 or less returns 0 instead of dividing by it.
    return span > 0.000001f ? juce::jlimit (0.0f, 1.0f, position / span) : 0.0f;
}

PhaseOrbit::PhaseOrbit (ViewState& viewStateIn, SamplerHalcyraProcessor& processorIn)
    : viewState (&viewStateIn), processor (&processorIn)
{
}

PhaseOrbit::~PhaseOrbit()
{
    background = {};
    onNewFrame = nullptr;
}

void PhaseOrbit::update (double dt)
{
    // Time keeps adding up across updates that bring no new frame, so the glow's fall covers the
    // whole gap since the previous frame.
    pendingTime += dt;

    auto* source = viewState->processor;
    if (source == nullptr)
        return;

    const ViewSnapshot& newest = source->takeNewestViewSnapshot();
    // An unchanged sequence means no new frame, so nothing is copied, repainted or reported.
    if (newest.sequence == viewState->lastSequence)
        return;

    viewState->frame = newest;
    viewState->lastSequence = newest.sequence;

    // The glow jumps up with a peak and falls back with the time since the previous frame.
    const auto peak = newest.outputPeak;
    // The glow rises to a higher peak at once and only falls gradually.
    if (glow < peak)
        glow = peak;
    else
        glow += (peak - glow) * (float) std::min (1.0, (double) kGlowFallRate * pendingTime);

    pendingTime = 0.0;
    repaint();
    if (onNewFrame)
        onNewFrame();
}

int PhaseOrbit::headOnMask() const
{
    int mask = 0;
    // Bit i is set when head i's on value is above 0.5. A null value counts as off.
    for (int i = 0; i < kNumHeads; ++i)
        if (const auto* on = processor->headValues[(size_t) i].on; on != nullptr && on->load() > 0.5f)
            mask |= 1 << i;
    return mask;
}

void PhaseOrbit::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    if (w <= 0.0f || h <= 0.0f)
        return;

    const auto u = getUnit();
    const auto mask = headOnMask();
    const auto s = viewpaint::deviceScale (g);
    const auto pw = std::max (1, (int) std::lround (s * w));
    const auto ph = std::max (1, (int) std::lround (s * h));

    // The background is rebuilt on the first paint, when a head turns on or off, and when the size
    // or display scale changes its pixel dimensions.
    if (mask != backgroundMask || ! background.isValid() || background.getWidth() != pw || background.getHeight() != ph)
        drawBackground (w, h, u, s, mask);

    paintBeneathAndLayer (g, background);

    const auto geometry = OrbitGeometry::forView (w, h, u);
    drawCore (g, geometry, u);
    drawMarkers (g, geometry, u);
}

void PhaseOrbit::drawBackground (float w, float h, float u, float s, int mask)
{
    const auto pw = std::max (1, (int) std::lround (s * w));
    const auto ph = std::max (1, (int) std::lround (s * h));
    // A cleared ARGB image, so whatever is not drawn stays transparent.
    background = juce::Image (juce::Image::ARGB, pw, ph, true);

    juce::Graphics g (background);
    // The scale lets all later drawing use component units while filling the device-pixel image.
    // The max() keeps the divisor at 1 or more.
    g.addTransform (juce::AffineTransform::scale ((float) pw / std::max (w, 1.0f), (float) ph / std::max (h, 1.0f)));

    qm::drawScreen (g, { 0.0f, 0.0f, w, h }, u);

    const auto geometry = OrbitGeometry::forView (w, h, u);
    const auto c = geometry.centre;
    const auto R = geometry.outerRadius;

    // In a tiny view R can be zero or negative. The field and vignette are then skipped, but the
    // ticks and rings are still drawn.
    if (R > 0.0f)
    {
        const juce::Rectangle<float> field (c.x - R, c.y - R, 2.0f * R, 2.0f * R);
        juce::Graphics::ScopedSaveState clipped (g);
        juce::Path circle;
        circle.addEllipse (field);
        g.reduceClipRegion (circle);

        // The field picture is requested at the circle's device-pixel size.
        const auto side = (int) std::lround (s * 2.0f * R);
        if (const auto& picture = qm::loadImage ("orbitfield_jpg", side, side); picture.isValid())
        {
            g.setOpacity (0.45f);
            g.drawImage (picture, field);
            g.setOpacity (1.0f);
        }

        // A radial vignette, darkest at the centre and transparent at the rim.
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xcc000000), c, juce::Colours::transparentBlack,
                                                 { c.x + R, c.y }, true));
        g.fillEllipse (field);
    }

    for (int k = 0; k < kTicks; ++k)
    {
        const auto angle = kTwoPi * (float) k / (float) kTicks;
        const auto major = k % 5 == 0;
        // Major ticks start 2 units outside R and minor ones 4. All of them end at R + 7 units.
        const auto inner = R + (major ? 2.0f : 4.0f) * u;
        const auto thickness = std::max (0.8f, (k == 0 ? 1.4f : 0.8f) * u);
        const auto alpha = k == 0 ? 0.65f : major ? 0.3f : 0.12f;
        g.setColour (withAlphaFraction (qm::theme::accentLight, alpha));
        g.drawLine ({ geometry.pointAt (inner, angle), geometry.pointAt (R + 7.0f * u, angle) }, thickness);
    }

    for (int i = 0; i < kNumHeads; ++i)
    {
        const auto on = (mask & (1 << i)) != 0;
        const auto r = geometry.ringRadius (i);
        g.setColour (withAlphaFraction (qm::sectionColour (i), on ? 0.3f : 0.07f));
        g.drawEllipse (c.x - r, c.y - r, 2.0f * r, 2.0f * r, std::max (0.8f, (on ? 1.1f : 0.8f) * u));
    }

    // The mask is stored only after drawing, so paint() compares against the mask actually shown.
    backgroundMask = mask;
}

void PhaseOrbit::drawCore (juce::Graphics& g, const OrbitGeometry& geometry, float u) const
{
    const auto c = geometry.centre;
    const auto r0 = geometry.innerRadius;
    // Scaling by 2.5 makes any peak of 0.4 or more saturate at n = 1.
    const auto n = juce::jlimit (0.0f, 1.0f, 2.5f * glow);

    const auto fillGlow = [&] (float alpha, float radius)
    {
        g.setGradientFill (juce::ColourGradient (withAlphaFraction (qm::theme::accentLight, alpha), c,
                                                 withAlphaFraction (qm::theme::accent, 0.0f), { c.x + radius, c.y }, true));
        g.fillEllipse (c.x - radius, c.y - radius, 2.0f * radius, 2.0f * radius);
    };

    fillGlow (0.18f + 0.12f * n, 1.9f * r0);
    // The inner glow's radius grows from 0.88·r0 at n = 0 to 1.496·r0 at n = 1.
    fillGlow (0.18f + 0.55f * n, 2.2f * (0.4f + 0.28f * n) * r0);

    g.setColour (withAlphaFraction (qm::theme::text, 0.35f + 0.6f * n));
    g.fillEllipse (c.x - 1.6f * u, c.y - 1.6f * u, 3.2f * u, 3.2f * u);
}

void PhaseOrbit::drawMarkers (juce::Graphics& g, const OrbitGeometry& geometry, float u) const
{
    const auto& frame = viewState->frame;
    // Iteration is limited to 0..kMaxMarkers, whatever markerCount holds.
    const auto count = juce::jlimit (0, ViewSnapshot::kMaxMarkers, frame.markerCount);

    for (int m = 0; m < count; ++m)
    {
        const auto& marker = frame.markers[(size_t) m];
        // Head indices past the last ring are drawn on the last ring.
        const auto ring = std::min ((int) marker.head, kNumHeads - 1);
        const auto colour = qm::sectionColour (ring);
        const auto r = geometry.ringRadius (ring);

        const auto newest = (int) marker.voice == frame.newestVoice;
        // Loudness is 1.6 × amplitude held within 0.3..1. Amplitude 0.1 gives 0.3, and 0.5 gives
        // 0.8.
        const auto loudness = 1.6f * marker.amplitude < 0.3f ? 0.3f : std::min (1.0f, 1.6f * marker.amplitude);
        // Markers of voices other than the newest are drawn at 40%.
        const auto a = (newest ? 1.0f : 0.4f) * loudness;

        const auto t = kTwoPi * markerPhase (marker);
        const auto p = geometry.pointAt (r, t);
        auto diameter = 3.0f * u;

        if (newest)
        {
            // A tail of ten arcs behind the point in its direction of travel, fading away from it.
            const auto d = kTailRadians * (marker.reverse != 0 ? -1.0f : 1.0f);
            for (int l = 0; l < kTailSegments; ++l)
            {
                const auto t0 = (float) l / (float) kTailSegments;
                const auto t1 = (float) (l + 1) / (float) kTailSegments;
                // Segment l spans from t − (1 − t0)d to t − (1 − t1)d, so the ten arcs tile the
                // gap from d behind the point up to the point. Alpha grows with t1², and width
                // grows from 1.14 to 2.4 units.
                qm::strokeArcSpan (g, geometry.centre, r, (1.0f + 1.4f * t1) * u, t - (1.0f - t0) * d,
                                   t - (1.0f - t1) * d, withAlphaFraction (colour, 0.75f * a * t1 * t1), 1.0f);
            }

            const auto glowRadius = 7.0f * u;
            g.setGradientFill (juce::ColourGradient (withAlphaFraction (colour, 0.55f * a), p,
                                                     withAlphaFraction (colour, 0.0f), { p.x + glowRadius, p.y }, true));
            g.fillEllipse (p.x - glowRadius, p.y - glowRadius, 2.0f * glowRadius, 2.0f * glowRadius);
            diameter = 4.4f * u;
        }

        const juce::Rectangle<float> dot (p.x - diameter / 2.0f, p.y - diameter / 2.0f, diameter, diameter);
        // Markers replaying the tape are drawn as outlined rings, and the others as filled,
        // lightened dots.
        if (marker.fromTape != 0)
        {
            g.setColour (withAlphaFraction (colour, a));
            g.drawEllipse (dot, std::max (1.0f, 1.1f * u));
        }
        else
        {
            g.setColour (withAlphaFraction (viewpaint::lightened (colour, 0.625f), a));
            g.fillEllipse (dot);
        }
    }
}

} // namespace sampler_halcyra
