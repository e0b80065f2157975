#include "ui/knobs/KnobBody.h"

#include "ui/foundation/CacheProbes.h"
#include "ui/foundation/EmbeddedResources.h"
#include "ui/foundation/ImageCaches.h"
#include "ui/knobs/KnobLayerCache.h"
#include "ui/foundation/Theme.h"

#include <cmath>
#include <map>

namespace qm
{
namespace
{
// Body pictures by pixel size, with the generation each was last handed out in.
struct BodyCache : ImageCache
{
    // One cached picture and the generation it was last handed out in, which forgetUsedBefore
    // compares.
    struct Body
    {
        juce::Image image;
        uint32_t lastUse = 0;
    };

    // Keyed by the clamped side n (8..1024); map nodes never move, so a returned image reference
    // survives later insertions.
    std::map<int, Body> sizes;

    // Sums imageBytes over every cached picture.
    int64_t bytes() const override
    {
        int64_t total = 0;
        for (const auto& [size, body] : sizes)
            total += imageBytes (body.image);
        return total;
    }

    // Erases each entry stamped before stamp; erase returns the next iterator, so the loop stays
    // valid. With stamp 5, an entry last used in 3 goes and one used in 5 stays.
    void forgetUsedBefore (uint32_t stamp) override
    {
        for (auto it = sizes.begin(); it != sizes.end();)
            it = it->second.lastUse < stamp ? sizes.erase (it) : std::next (it);
    }
};

// Built on first use; unlocked, so message thread only.
BodyCache& bodyCache()
{
    static BodyCache cache;
    return cache;
}

juce::Image decodeOnce (EmbeddedBytes bytes)
{
    // A null pointer or empty size gives a null image, as does data loadFrom cannot decode;
    // callers test isValid.
    if (bytes.data == nullptr || bytes.size <= 0)
        return {};

    // Decoded straight, not through JUCE's image cache: that cache runs a timer which the
    // host may tear down off the message thread when it unloads the plug-in.
    return juce::ImageFileFormat::loadFrom (bytes.data, (size_t) bytes.size);
}

// Decoded on the first call only and kept for the life of the program.
const juce::Image& largeBody()
{
    static const juce::Image image = decodeOnce (knobBodyPng());
    return image;
}

const juce::Image& smallBody()
{
    static const juce::Image image = decodeOnce (knobBodySmallPng());
    return image;
}

void fillDisc (juce::Graphics& g, juce::Point<float> centre, float radius)
{
    g.fillEllipse (centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius);
}

void strokeCircle (juce::Graphics& g, juce::Point<float> centre, float radius, float thickness)
{
    g.drawEllipse (centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius, thickness);
}

juce::ColourGradient linear (juce::Colour from, juce::Point<float> a, juce::Colour to, juce::Point<float> b)
{
    return juce::ColourGradient (from, a, to, b, false);
}
} // namespace

const juce::Image& knobBodyImage (int size)
{
    // For example, 4 becomes 8 and 2000 becomes 1024.
    const int n = juce::jlimit (8, 1024, size);
    auto& cache = bodyCache().sizes;

    if (auto found = cache.find (n); found != cache.end())
    {
        // Restamping keeps a hit alive through the next sweep.
        found->second.lastUse = ImageCache::generation();
        return found->second.image;
    }

    // Tested before inserting: with 49 sizes cached, the next new size empties the map and starts
    // over with one. Clearing invalidates every reference handed out so far.
    if ((int) cache.size() > kMaxBodySizes)
        cache.clear();

    // Without a decodable small picture, even small sizes come from the large one.
    const auto& source = (n <= 96 && smallBody().isValid()) ? smallBody() : largeBody();
    juce::Image result;

    if (source.isValid())
    {
        result = source;

        // Each pass halves both sides while the width is at least 2n. A 512-pixel source for n =
        // 100 goes 512, 256, 128, and the last resample then shrinks by less than half.
        while (result.getWidth() >= 2 * n)
            result = result.rescaled (result.getWidth() / 2, result.getHeight() / 2, juce::Graphics::highResamplingQuality);

        // Skipped when the halvings land exactly on n; a source smaller than n is enlarged here.
        if (result.getWidth() != n)
            result = result.rescaled (n, n, juce::Graphics::highResamplingQuality);
    }
    else
    {
        result = renderKnobBody (n);
    }

    // n was not found, so emplace always inserts and the reference points into the new map node.
    return cache.emplace (n, BodyCache::Body { std::move (result), ImageCache::generation() }).first->second.image;
}

int knobBodyCacheSize()
{
    return (int) bodyCache().sizes.size();
}

juce::Image renderKnobBody (int size)
{
    const int n = juce::jmax (1, size);
    juce::Image image (juce::Image::ARGB, n, n, true);
    juce::Graphics g (image);

    // b is the body radius, so the body spans 0.75 of the image: for n = 64, b = 24, c = 32 and
    // face = 22.08.
    const float b = 0.375f * (float) n;
    const float c = 0.5f * (float) n;
    const float face = 0.92f * b;
    const juce::Point<float> centre { c, c };

    // Four faint discs, each lower and wider than the last (k = 4 sits 0.28b down with radius
    // 1.14b), stack into a soft drop shadow.
    for (int k = 4; k >= 1; --k)
    {
        g.setColour (juce::Colour (0x122a1c12));
        fillDisc (g, { c, c + 0.07f * b * (float) k }, b + 0.035f * b * (float) k);
    }

    g.setGradientFill (linear (juce::Colour (0xff4a4a4f), { c, c - b }, juce::Colour (0xff131417), { c, c + b }));
    fillDisc (g, centre, b);

    // A rim highlight that is brightest at the top and fades out by the centre.
    g.setGradientFill (linear (juce::Colour (0x47ffffff), { c, c - b }, juce::Colours::white.withAlpha (0.0f), centre));
    strokeCircle (g, centre, 0.97f * b, 0.05f * b);

    g.setColour (juce::Colour (0x38000000));
    fillDisc (g, { c, c + 0.03f * b }, 0.945f * b);

    // Radial fill (the final true) centred up and left of the middle, with an extra stop at 0.55.
    juce::ColourGradient faceFill (juce::Colour (0xff2b2c31), { c - 0.35f * face, c - 0.45f * face },
                                   juce::Colour (0xff111215), { c + 0.6f * face, c + 0.9f * face }, true);
    faceFill.addColour (0.55, juce::Colour (0xff1c1d21));
    g.setGradientFill (faceFill);
    fillDisc (g, centre, face);

    g.setColour (juce::Colour (0x8c8e7e71));
    // The outline never gets thinner than one pixel, however small n is.
    strokeCircle (g, centre, face - 0.008f * b, juce::jmax (0.016f * b, 1.0f));

    return image;
}

namespace
{
// The body picture with its vector shading, painted into a cached layer.
void paintShadedFace (juce::Graphics& g, juce::Point<float> centre, float d)
{
    // R = 22.5d matches the picture's body: S = 60d at 0.375 gives radius 22.5d. small holds below
    // d ≈ 0.578.
    const float R = 22.5f * d;
    const bool small = R < 13.0f;
    const float S = 60.0f * d;
    const float cx = centre.x, cy = centre.y;

    // The picture is fetched at physical pixels: d = 1 at scale 2 asks for 120 pixels, which then
    // fill the 60-unit square.
    const auto& body = knobBodyImage (juce::roundToInt (S * g.getInternalContext().getPhysicalPixelScaleFactor()));

    g.setColour (juce::Colour (0xa6000000));
    fillDisc (g, { cx, cy + 1.3f * d }, 23.4f * d);

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.setOpacity (1.0f);

    if (body.isValid())
        g.drawImage (body, { cx - 0.5f * S, cy - 0.5f * S, S, S }, juce::RectanglePlacement::stretchToFit);

    g.setGradientFill (linear (juce::Colour (0xe66a625a), { cx - 0.7f * R, cy - 0.7f * R },
                               juce::Colour (0xcc000000), { cx + 0.7f * R, cy + 0.7f * R }));
    strokeCircle (g, centre, R - 0.6f * d, juce::jmax (1.3f * d, 0.9f));

    g.setGradientFill (linear (juce::Colour (0x00000000), { cx - 0.2f * R, cy - 0.2f * R },
                               juce::Colour (0xeb000000), { cx + 0.6f * R, cy + 0.6f * R }));
    strokeCircle (g, centre, R - 0.9f * d, juce::jmax (1.8f * d, 1.0f));

    // The lower rim is darkest at the bottom and fades towards both sides.
    const juce::PathStrokeType lowerRimStroke (juce::jmax (2.4f * d, 1.2f), juce::PathStrokeType::mitered,
                                               juce::PathStrokeType::butt);
    const float pi = juce::MathConstants<float>::pi;

    // Twelve arcs cover 0.4π to 1.45π clockwise from 12 o'clock, through the bottom. Their alpha
    // is 0.35 + 0.6 sin((i + 0.5)π/12): about 0.43 at each end and 0.95 for i = 5 and 6, which
    // straddle the bottom.
    for (int i = 0; i < 12; ++i)
    {
        const float from = (0.4f + 1.05f * (float) i / 12.0f) * pi;
        const float to = (0.4f + 1.05f * (float) (i + 1) / 12.0f) * pi;
        juce::Path arc;
        arc.addCentredArc (cx, cy, 21.6f * d, 21.6f * d, 0.0f, from, to, true);
        g.setColour (juce::Colours::black.withAlpha (juce::jlimit (0.0f, 1.0f, 0.35f + 0.6f * std::sin (((float) i + 0.5f) * pi / 12.0f))));
        g.strokePath (arc, lowerRimStroke);
    }

    // accentLight moved 40% towards white, more opaque on small knobs so the thin rim still shows.
    const auto highlight = theme::accentLight.interpolatedWith (juce::Colours::white, 0.4f).withAlpha (small ? 0.85f : 0.7f);
    g.setGradientFill (linear (highlight, { cx - 0.7f * R, cy - 0.7f * R },
                               juce::Colours::white.withAlpha (0.0f), { cx + 0.15f * R, cy + 0.15f * R }));
    strokeCircle (g, centre, R - 0.3f * d, juce::jmax (0.7f * d, 0.7f));

    // e is the face radius, the same disc the lit tint covers.
    const float e = 20.7f * d;
    {
        // Restores the clip when the block ends, so the sheen stays inside the disc.
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path disc;
        disc.addEllipse (cx - e, cy - e, 2.0f * e, 2.0f * e);
        g.reduceClipRegion (disc);

        // Radial sheen from a point up and left, fading out at 1.45e, with a middle stop at 0.45.
        juce::ColourGradient sheen (juce::Colour (0xff3d3a37).withAlpha (small ? 0.95f : 0.85f), { cx - 0.4f * e, cy - 0.5f * e },
                                    juce::Colour (0x000e0d0d), { cx - 0.4f * e + 1.45f * e, cy - 0.5f * e }, true);
        sheen.addColour (0.45, juce::Colour (0x732a2826));
        g.setGradientFill (sheen);
        g.fillPath (disc);

        g.setGradientFill (linear (juce::Colour (0x00000000), centre, juce::Colour (0x8c000000), { cx + 0.35f * e, cy + e }));
        g.fillPath (disc);

        // Small knobs get an extra light arc from -2.3 to -0.35 radians, across the upper left.
        if (small)
        {
            juce::Path arc;
            arc.addCentredArc (cx, cy, 0.82f * e, 0.82f * e, 0.0f, -2.3f, -0.35f, true);
            g.setColour (juce::Colour (0x40ffffff));
            g.strokePath (arc, juce::PathStrokeType (juce::jmax (0.16f * e, 0.8f), juce::PathStrokeType::curved,
                                                     juce::PathStrokeType::rounded));
        }
    }
}

KnobLayerCache& faceLayers()
{
    static KnobLayerCache cache (0.0f, kMaxBodySizes);
    return cache;
}
} // namespace

void drawKnobFace (juce::Graphics& g, juce::Point<float> centre, float d, bool lit)
{
    // paintShadedFace is passed as the painter; the layer cache decides when it runs.
    faceLayers().draw (g, centre, d, 0, paintShadedFace);

    if (lit)
    {
        // Drawn after the cached layer, so lit and unlit knobs share one layer; a 0x0d (about 5%)
        // white wash over the face.
        g.setColour (juce::Colour (0x0dffffff));
        fillDisc (g, centre, 20.7f * d);
    }
}

} // namespace qm
