/*
 * Draws the sampler's heads display: a sample lane showing the current sample's waveform, above a
 * smaller memory lane showing a tape picture. HeadsLanes::forView splits the bounds into those
 * lanes, and makeWaveformImage with fadeImageEdges renders the waveform from the sample's overview
 * pairs. paint keeps two cached images, the waveform and a backdrop at device pixels, and rebuilds
 * them only when the sample, size, unit or mode changes. The tape picture, the write head and the
 * per-voice read-head markers from viewState's frame are drawn over the backdrop on every paint.
 */
#include "editor/views/HeadsView.h"

#include "editor/views/ViewPaint.h"
#include "processor/SamplerHalcyraProcessor.h"
#include "ui/foundation/Fonts.h"
#include "ui/foundation/Painters.h"
#include "ui/foundation/Theme.h"

#include <algorithm>
#include <cmath>

namespace sampler_halcyra
{

using viewpaint::withAlphaFraction;

namespace
{
// The frame.mode value in which the memory lane and its label are drawn brighter.
constexpr int kMemoryMode = 2;
const juce::Colour writeHeadColour { 0xffdc8a88 };
} // namespace

HeadsLanes HeadsLanes::forView (juce::Rectangle<float> bounds, float u)
{
    // The inner area is inset 8u left and right and 7u top and bottom, and cannot go below zero
    // size.
    auto area = juce::Rectangle<float> (bounds.getX() + 8.0f * u, bounds.getY() + 7.0f * u,
                                        std::max (0.0f, bounds.getWidth() - 16.0f * u),
                                        std::max (0.0f, bounds.getHeight() - 14.0f * u));
    HeadsLanes lanes;
    // Example with u = 1 and 300 by 200 bounds: the area is 284 by 186 and the memory lane is its
    // bottom 44.64. A 7 gap follows, and the sample lane keeps 134.36.
    lanes.memory = area.removeFromBottom (0.24f * area.getHeight());
    area.removeFromBottom (7.0f * u);
    lanes.sample = area;

    const auto& m = lanes.memory;
    // The tape lane is the memory lane minus a label column of at most 52u and a gap of at most
    // 6u; in the example it starts at x = 66 and is 226 wide.
    const auto labelWidth = std::min (m.getWidth(), 52.0f * u);
    const auto gap = std::min (m.getWidth() - labelWidth, 6.0f * u);
    lanes.tape = { m.getX() + labelWidth + gap, m.getY(), m.getWidth() - labelWidth - gap, m.getHeight() };
    return lanes;
}

juce::Image makeWaveformImage (const std::vector<std::pair<float, float>>& overview, int width, int height,
                               int barWidth)
{
    // Always a transparent image of at least 1 by 1, returned blank when there is no overview or
    // either side is under 2 pixels.
    juce::Image image (juce::Image::ARGB, std::max (1, width), std::max (1, height), true);
    if (overview.empty() || width < 2 || height < 2)
        return image;

    const auto count = (int) overview.size();
    const auto step = std::max (1, barWidth);
    const auto middle = (float) height / 2.0f;
    juce::RectangleList<int> bars;

    for (int x = 0; x < width; x += step)
    {
        // Each bar reads the overview in proportion: with width 200 and 100 entries, x = 50 reads
        // entry 25.
        const auto index = juce::jlimit (0, count - 1, (int) ((double) x / (double) width * (double) count));
        const auto [lowest, highest] = overview[(size_t) index];
        // The minimum reaches up and the maximum down, each scaled by 1.8 and capped at 48% of the
        // height. A minimum of -0.25 on a 100-high image gives 0.45 * 48 = 21.6 pixels above the
        // middle, and each side is at least one pixel.
        const auto up = std::min (1.0f, -lowest * 1.8f) * (float) height * 0.48f;
        const auto down = std::min (1.0f, highest * 1.8f) * (float) height * 0.48f;
        const auto top = (int) std::floor (middle - std::max (1.0f, up));
        const auto bottom = (int) std::ceil (middle + std::max (1.0f, down));
        // Bars are half a step wide, so a gap separates each pair.
        bars.addWithoutMerging ({ x, top, std::max (1, step / 2), bottom - top });
    }

    {
        juce::Graphics g (image);
        // The vertical gradient is dim at top and bottom and brightest at the middle line; all
        // bars are filled with it in one call.
        juce::ColourGradient fill (qm::theme::accent.withAlpha ((juce::uint8) 0x40), 0.0f, 0.0f,
                                   qm::theme::accent.withAlpha ((juce::uint8) 0x40), 0.0f, (float) height, false);
        fill.addColour (0.38, qm::theme::accentLight.withAlpha ((juce::uint8) 0xbf));
        fill.addColour (0.5, qm::theme::text.withAlpha ((juce::uint8) 0x99));
        fill.addColour (0.62, qm::theme::accentLight.withAlpha ((juce::uint8) 0xbf));
        g.setGradientFill (fill);
        g.fillRectList (bars);
    }

    // The outer 6% of columns on each side fade to transparent.
    return fadeImageEdges (image, (int) std::lround ((float) width * 0.06f));
}

juce::Image fadeImageEdges (juce::Image image, int columns)
{
    if (! image.isValid())
        return image;

    // Every byte of column j, colour and alpha alike, is scaled by j/k, so column 0 becomes zero
    // and, with k = 12, column 3 keeps a quarter. Only the first k columns from each edge are
    // touched, and never more than half the width, so the two fades do not overlap.
    const auto k = std::max (1, columns);
    const auto width = image.getWidth();
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);

    const auto scale = [&] (int x, int y, int j)
    {
        auto* p = pixels.getPixelPointer (x, y);
        for (int b = 0; b < pixels.pixelStride; ++b)
            p[b] = (juce::uint8) ((int) p[b] * j / k);
    };

    for (int y = 0; y < image.getHeight(); ++y)
        for (int j = 0; j < width / 2 && j < k; ++j)
        {
            scale (j, y, j);
            scale (width - 1 - j, y, j);
        }

    return image;
}

HeadsView::HeadsView (SamplerHalcyraProcessor& processorIn, ViewState& viewStateIn)
    : processor (&processorIn), viewState (&viewStateIn)
{
}

HeadsView::~HeadsView()
{
    // Releases the cached images and the held sample reference.
    backdrop = {};
    waveformSample.reset();
    waveform = {};
}

void HeadsView::update (double)
{
    // Repainted by the editor when a new frame arrives, not by display frames.
}

void HeadsView::paint (juce::Graphics& g)
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    const auto u = getUnit();
    const auto bounds = getLocalBounds().toFloat();
    const auto lanes = HeadsLanes::forView (bounds, u);
    const auto scale = viewpaint::deviceScale (g);
    const auto memoryMode = viewState->frame.mode == kMemoryMode;

    // A counted reference: a sample replaced while this paints stays alive until it returns.
    const auto sample = processor->sourcePicker.getStore().getCurrent();
    // The waveform is checked first because a rebuilt or dropped waveform forces the backdrop to
    // be redrawn.
    const auto waveformChanged = refreshWaveform (sample, lanes.sample, u, scale);

    const auto pw = std::max (1, (int) std::lround (bounds.getWidth() * scale));
    const auto ph = std::max (1, (int) std::lround (bounds.getHeight() * scale));
    // The backdrop is redrawn only when the waveform changed, the device pixel size differs, the
    // unit changed or the mode switched; otherwise the cached image is reused.
    if (waveformChanged || backdrop.getWidth() != pw || backdrop.getHeight() != ph || backdropUnit != u
        || backdropMemoryMode != memoryMode)
        drawBackdrop (lanes, bounds, u, pw, ph, memoryMode);

    paintBeneathAndLayer (g, backdrop);

    // The tape picture and markers follow each frame, so they are drawn fresh over the cached
    // backdrop.
    drawTapePicture (g, lanes, u);
    drawMarkers (g, lanes, u);
}

bool HeadsView::refreshWaveform (const std::shared_ptr<lumora::SampleData>& sample, juce::Rectangle<float> lane,
                                 float u, float scale)
{
    if (sample == nullptr)
    {
        // With no sample the reference is dropped. True is returned only if a sample was held, so
        // the backdrop is redrawn once without it.
        const auto hadSample = waveformSample != nullptr;
        waveformSample.reset();
        return hadSample;
    }

    const auto pw = (int) std::lround (lane.getWidth() * scale);
    const auto ph = (int) std::lround (lane.getHeight() * scale);
    // Bar width in device pixels, at least 2: with u = 1 at scale 2 it is 4.
    const auto bar = std::max (2, (int) std::lround (2.0f * u * scale));

    // The cached image is kept when the sample object, the pixel size and the bar width are all
    // unchanged.
    if (waveformSample == sample && waveform.getWidth() == std::max (1, pw) && waveform.getHeight() == std::max (1, ph)
        && waveformBarWidth == bar)
        return false;

    waveformSample = sample;
    waveformBarWidth = bar;
    waveform = makeWaveformImage (sample->overview, pw, ph, bar);
    return true;
}

void HeadsView::drawBackdrop (const HeadsLanes& lanes, juce::Rectangle<float> bounds, float u, int pw, int ph,
                              bool memoryMode)
{
    // The backdrop is made at device pixel size, and the transform maps view coordinates onto it:
    // a view 300 wide with pw 600 is scaled by 2.
    backdrop = juce::Image (juce::Image::ARGB, pw, ph, true);
    backdropUnit = u;
    backdropMemoryMode = memoryMode;

    juce::Graphics g (backdrop);
    g.addTransform (juce::AffineTransform::scale ((float) pw / bounds.getWidth(), (float) ph / bounds.getHeight()));

    const auto& s = lanes.sample;
    qm::drawScreen (g, bounds, u);

    // The glow is transparent at the lane's top and bottom and strongest at its centre.
    juce::ColourGradient glow (withAlphaFraction (qm::theme::accent, 0.0f), 0.0f, s.getY(),
                               withAlphaFraction (qm::theme::accent, 0.0f), 0.0f, s.getBottom(), false);
    glow.addColour (0.5, qm::theme::accent.withAlpha ((juce::uint8) 0x21));
    g.setGradientFill (glow);
    g.fillRect (s);

    // Uses the waveform that refreshWaveform already updated for this paint.
    if (waveformSample != nullptr)
    {
        juce::Graphics::ScopedSaveState quality (g);
        g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
        g.setOpacity (1.0f);
        g.drawImage (waveform, s);
    }

    g.setColour (qm::theme::accentLight.withAlpha ((juce::uint8) 0x1a));
    g.fillRect (juce::Rectangle<float> (s.getX(), s.getCentreY() - 0.5f * u, s.getWidth(), std::max (1.0f, 0.5f * u)));

    // A dark line with a faint light line under it, 4.5u above the memory lane, separates the two
    // lanes.
    const auto separator = lanes.memory.getY() - 4.5f * u;
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x8c));
    g.fillRect (juce::Rectangle<float> (s.getX(), separator - u, s.getWidth(), std::max (1.0f, 1.2f * u)));
    g.setColour (withAlphaFraction (qm::theme::accentLight, 0.14f));
    g.fillRect (juce::Rectangle<float> (s.getX(), separator + 0.4f * u, s.getWidth(), std::max (1.0f, 0.6f * u)));

    const auto& m = lanes.memory;
    const auto& t = lanes.tape;
    // The MEMORY label is brighter in memory mode.
    g.setColour (withAlphaFraction (memoryMode ? qm::theme::textSoft : qm::theme::textMuted, 0.9f));
    g.setFont (qm::makeFont (qm::valueTypeface(), 10.0f * u, juce::Font::plain));
    g.drawText ("MEMORY", juce::Rectangle<float> (m.getX(), m.getY(), std::min (m.getWidth(), 52.0f * u), m.getHeight()),
                juce::Justification::centredLeft, false);

    g.setColour (withAlphaFraction (qm::theme::text, 0.1f));
    g.fillRect (juce::Rectangle<float> (t.getX(), t.getCentreY() - 0.25f * u, t.getWidth(), std::max (1.0f, 0.5f * u)));
}

void HeadsView::drawTapePicture (juce::Graphics& g, const HeadsLanes& lanes, float u) const
{
    const auto& frame = viewState->frame;
    const auto memoryMode = frame.mode == kMemoryMode;
    const auto& m = lanes.memory;
    const auto& t = lanes.tape;

    const auto& picture = frame.memoryPicture;
    // The tallest bin sets the scale, floored at 0.02 so a silent picture is never divided by
    // zero.
    const auto top = std::max (0.02f, *std::max_element (picture.begin(), picture.end()));
    const auto bins = (float) picture.size();
    // Bars take 55% of each bin: 64 bins over 226 units give bins of about 3.53 and bars about
    // 1.94 wide, never under 1.
    const auto barWidth = std::max (1.0f, t.getWidth() / bins * 0.55f);

    g.setColour (withAlphaFraction (qm::theme::text, memoryMode ? 0.62f : 0.26f));
    for (size_t j = 0; j < picture.size(); ++j)
    {
        // Half-height follows the bin's share of the tallest bin, capped at 45% of the lane height
        // and never below 0.5u; each bar is centred in its bin.
        const auto half = std::max (0.5f * u, std::min (1.0f, picture[j] / top) * m.getHeight() * 0.45f);
        const auto x = t.getX() + ((float) j + 0.5f) * t.getWidth() / bins - barWidth / 2.0f;
        g.fillRect (juce::Rectangle<float> (x, t.getCentreY() - half, barWidth, 2.0f * half));
    }

    // The write head sits at the frame's write position as a fraction of the tape width. It is
    // dimmed outside memory mode and has no direction flag.
    drawReadHead (g, t.getX() + t.getWidth() * frame.memoryWritePosition, t, writeHeadColour,
                  memoryMode ? 1.0f : 0.45f, u, 0.0f);
}

void HeadsView::drawMarkers (juce::Graphics& g, const HeadsLanes& lanes, float u) const
{
    const auto& frame = viewState->frame;
    // The count taken from the frame is clamped to the size of the marker array.
    const auto count = juce::jlimit (0, ViewSnapshot::kMaxMarkers, frame.markerCount);

    int newestCount = 0;
    for (int m = 0; m < count; ++m)
        if ((int) frame.markers[(size_t) m].voice == frame.newestVoice)
            ++newestCount;
    // The newest voice's loop spans share a total alpha of 0.1, so four of its markers get 0.025
    // each and overlapping spans do not pile up.
    const auto spanAlpha = 0.1f / (float) std::max (1, newestCount);

    for (int m = 0; m < count; ++m)
    {
        const auto& marker = frame.markers[(size_t) m];
        // Each marker reads from either the tape lane or the sample lane.
        const auto lane = marker.fromTape != 0 ? lanes.tape : lanes.sample;
        const auto colour = qm::sectionColour (marker.head);
        const auto newest = (int) marker.voice == frame.newestVoice;
        // Loudness is 1.6 times the amplitude, held between 0.25 and 1: 0.1 gives 0.25 and 0.5
        // gives 0.8. Markers of older voices are drawn at 30% of that.
        const auto loudness = 1.6f * marker.amplitude < 0.25f ? 0.25f : std::min (1.0f, 1.6f * marker.amplitude);
        const auto a = (newest ? 1.0f : 0.3f) * loudness;
        auto direction = 0.0f;

        if (newest)
        {
            const auto drawLoopSpan = [&] (float x0, float x1)
            {
                const auto width = std::max (1.0f, x1 - x0);
                g.setGradientFill (juce::ColourGradient (withAlphaFraction (colour, spanAlpha * a), 0.0f, lane.getY(),
                                                         withAlphaFraction (colour, 0.0f), 0.0f, lane.getBottom(), false));
                g.fillRect (juce::Rectangle<float> (x0, lane.getY(), width, lane.getHeight()));
                g.setColour (withAlphaFraction (colour, 0.9f * a));
                g.fillRect (juce::Rectangle<float> (x0, lane.getY(), width, std::max (1.0f, u)));
            };

            const auto xs = lane.getX() + lane.getWidth() * marker.loopStart;
            const auto xe = lane.getX() + lane.getWidth() * marker.loopEnd;
            // A loop whose end lies before its start wraps: 0.8 to 0.2 is drawn from 0.8 to the
            // right edge and from the left edge to 0.2.
            if (xe < xs)
            {
                drawLoopSpan (xs, lane.getRight());
                drawLoopSpan (lane.getX(), xe);
            }
            else
            {
                drawLoopSpan (xs, xe);
            }
            // Only the newest voice's heads get a direction flag; the others pass 0 and draw none.
            direction = marker.reverse != 0 ? -1.0f : 1.0f;
        }

        drawReadHead (g, lane.getX() + lane.getWidth() * marker.readPosition, lane, colour, a, u, direction);
    }
}

void HeadsView::drawReadHead (juce::Graphics& g, float x, juce::Rectangle<float> lane, juce::Colour colour,
                              float alpha, float u, float direction)
{
    // A soft band 5u wide at 16% of the alpha goes behind a 1.2u line in a lightened colour.
    g.setColour (withAlphaFraction (colour, 0.16f * alpha));
    g.fillRect (juce::Rectangle<float> (x - 2.5f * u, lane.getY(), 5.0f * u, lane.getHeight()));

    const auto line = withAlphaFraction (viewpaint::lightened (colour, 0.7692308f), alpha);
    g.setColour (line);
    g.fillRect (juce::Rectangle<float> (x - 0.6f * u, lane.getY(), 1.2f * u, lane.getHeight()));

    if (direction != 0.0f)
    {
        // A flag at the top of the line pointing the way the head travels.
        juce::Path flag;
        // The triangle's base spans 1.5u to 8.5u down the line, and its tip points 5u to the
        // right, or to the left when direction is -1.
        flag.addTriangle (x, lane.getY() + 1.5f * u, x, lane.getY() + 8.5f * u, x + 5.0f * u * direction,
                          lane.getY() + 5.0f * u);
        g.fillPath (flag);
    }
}

} // namespace sampler_halcyra
