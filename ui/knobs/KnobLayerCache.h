#pragma once

/*  Parts of a dial that change only with its size and colour (shadows and track, the shaded
    body, the value arc's glowing ring, the vary band's ring) painted once per pixel size into
    an image, then drawn as one blit, clipped where the part is only partly shown. A window of
    sixty dials repaints them on every value change and every vary refresh, and the strokes
    behind each layer cost several times the blit.

    A layer covers the dial's 60-unit square plus a margin, at the dial's pixel size in the
    context's physical pixels, so on an integer pixel grid the blit copies pixels one to one.
    It is keyed by that pixel size, the dial unit d (minimum stroke widths are in logical
    pixels, so they follow d, not only the pixel size) and the caller's tag for anything else
    the picture depends on. The cache forgets every layer at once when it would grow past its
    limit, and the layers of sizes no longer shown at each sweep (ui/foundation/ImageCaches.h).

    Threads: message thread only; not locked.
*/

#include "ui/foundation/ImageCaches.h"

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <map>
#include <tuple>

namespace qm
{

class KnobLayerCache : public ImageCache
{
public:
    KnobLayerCache (float marginUnitsIn, int maxLayersIn) : marginUnits (marginUnitsIn), maxLayers (maxLayersIn) {}

    // Draws the layer for a dial of unit d centred on centre, painting it first when it is not
    // cached: paint (juce::Graphics&, juce::Point<float> centre, float d) draws the part in
    // dial coordinates, as if into the dial itself.
    template <typename Paint>
    void draw (juce::Graphics& g, juce::Point<float> centre, float d, juce::int64 tag, Paint&& paint)
    {
        const float physical = g.getInternalContext().getPhysicalPixelScaleFactor();
        const int dialPixels = juce::jlimit (1, 2048, juce::roundToInt (60.0f * d * physical));
        const int margin = (int) std::ceil (marginUnits * d * physical);
        const float pixelsPerUnit = (float) dialPixels / (60.0f * d);
        const Key key { dialPixels, juce::roundToInt (d * 1000.0f), tag };

        auto found = layers.find (key);

        if (found == layers.end())
        {
            if ((int) layers.size() >= maxLayers)
            {
                layers.clear();
                heldBytes = 0;
            }

            const int pixels = dialPixels + 2 * margin;
            juce::Image layer (juce::Image::ARGB, pixels, pixels, true);
            {
                juce::Graphics lg (layer);
                lg.addTransform (juce::AffineTransform::scale (pixelsPerUnit).translated ((float) margin, (float) margin));
                paint (lg, juce::Point<float> (30.0f * d, 30.0f * d), d);
            }
            heldBytes += imageBytes (layer);
            found = layers.emplace (key, Layer { std::move (layer), 0 }).first;
        }

        found->second.lastUse = generation();
        const auto& image = found->second.image;
        const float extent = (float) image.getWidth() / pixelsPerUnit;
        const float offset = 30.0f * d + (float) margin / pixelsPerUnit;
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.setOpacity (1.0f);
        g.drawImage (image, { centre.x - offset, centre.y - offset, extent, extent }, juce::RectanglePlacement::stretchToFit);
    }

    int size() const noexcept { return (int) layers.size(); }
    int64_t bytes() const override { return heldBytes; }

    void forgetUsedBefore (uint32_t stamp) override
    {
        for (auto it = layers.begin(); it != layers.end();)
        {
            if (it->second.lastUse < stamp)
            {
                heldBytes -= imageBytes (it->second.image);
                it = layers.erase (it);
            }
            else
            {
                ++it;
            }
        }
    }

private:
    using Key = std::tuple<int, int, juce::int64>;

    struct Layer
    {
        juce::Image image;
        uint32_t lastUse = 0;
    };

    const float marginUnits;
    const int maxLayers;
    std::map<Key, Layer> layers;
    int64_t heldBytes = 0;
};

} // namespace qm
