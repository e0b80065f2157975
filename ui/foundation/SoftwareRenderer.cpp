#include "ui/foundation/SoftwareRenderer.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace qm
{
namespace
{
using State = juce::RenderingHelpers::SoftwareRendererSavedState;
using LinearGradient = juce::RenderingHelpers::GradientPixelIterators::Linear;
using RadialGradient = juce::RenderingHelpers::GradientPixelIterators::Radial;

// The colour a pixel covered to `level` (0..254) of 256 is blended with, as PixelARGB::blend with
// an extra alpha scales it: each channel times the level, over 256, truncated.
juce::PixelARGB scaledBy (juce::PixelARGB colour, int level) noexcept
{
    const auto argb = colour.getNativeARGB();
    const auto even = (((juce::uint32) level * (argb & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
    const auto odd = (((juce::uint32) level * ((argb >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
    return { (juce::uint8) (odd >> 16), (juce::uint8) (even >> 16), (juce::uint8) odd, (juce::uint8) even };
}

// The edge table's callbacks, as JUCE's gradient filler takes them, for a gradient whose colour
// changes only from row to row.
struct VerticalGradientRows
{
    const juce::Image::BitmapData& dest;
    LinearGradient& gradient;
    juce::PixelARGB* line = nullptr;
    juce::PixelARGB colour;

    void setEdgeTableYPos (int y) noexcept
    {
        line = reinterpret_cast<juce::PixelARGB*> (dest.getLinePointer (y));
        gradient.setY (y);
        colour = gradient.getPixel (0);
    }

    void handleEdgeTablePixel (int x, int level) const noexcept { line[x].blend (colour, (juce::uint32) level); }
    void handleEdgeTablePixelFull (int x) const noexcept { line[x].blend (colour); }

    void handleEdgeTableLine (int x, int width, int level) const noexcept
    {
        SoftwareRenderer::blendRun (line + x, width, level < 0xff ? scaledBy (colour, level) : colour);
    }

    void handleEdgeTableLineFull (int x, int width) const noexcept { SoftwareRenderer::blendRun (line + x, width, colour); }
};

// The edge table's callbacks, as JUCE's gradient filler takes them, for a round radial gradient:
// each pixel's colour is the table's entry for its distance from the centre, found as JUCE's
// iterator finds it, two pixels at a time, then blended four at a time.
struct RadialGradientRows
{
    const juce::Image::BitmapData& dest;
    RadialGradient& gradient;
    juce::PixelARGB* line = nullptr;

    void setEdgeTableYPos (int y) noexcept
    {
        line = reinterpret_cast<juce::PixelARGB*> (dest.getLinePointer (y));
        gradient.setY (y);
    }

    void handleEdgeTablePixel (int x, int level) const noexcept { line[x].blend (gradient.getPixel (x), (juce::uint32) level); }
    void handleEdgeTablePixelFull (int x) const noexcept { line[x].blend (gradient.getPixel (x)); }
    void handleEdgeTableLine (int x, int width, int level) const noexcept { blend (x, width, level); }
    void handleEdgeTableLineFull (int x, int width) const noexcept { blend (x, width, 0xff); }

private:
    void blend (int x, int width, int level) const noexcept
    {
        constexpr int chunk = 64;
        juce::PixelARGB colours[chunk];
        for (int done = 0; done < width; done += chunk)
        {
            const auto count = std::min (chunk, width - done);
            coloursAt (x + done, count, colours);
            if (level < 0xff)
                for (int i = 0; i < count; ++i)
                    colours[i] = scaledBy (colours[i], level);
            SoftwareRenderer::blendRow (line + x + done, colours, count);
        }
    }

    // The iterator's getPixel for `count` pixels from x on.
    void coloursAt (int x, int count, juce::PixelARGB* colours) const noexcept
    {
        int i = 0;
#if defined(__SSE2__)
        // The same double operations in the same order: (px - gx1)^2 + dy against the largest
        // distance, then sqrt times the scale rounded as roundToInt rounds (adding 1.5 * 2^52).
        const auto centre = _mm_set1_pd (gradient.gx1);
        const auto dy = _mm_set1_pd (gradient.dy);
        const auto largest = _mm_set1_pd (gradient.maxDist);
        const auto scale = _mm_set1_pd (gradient.invScale);
        const auto rounder = _mm_set1_pd (6755399441055744.0);
        for (; i + 2 <= count; i += 2)
        {
            auto d = _mm_sub_pd (_mm_set_pd ((double) (x + i + 1), (double) (x + i)), centre);
            d = _mm_add_pd (_mm_mul_pd (d, d), dy);
            const auto far = _mm_movemask_pd (_mm_cmpge_pd (d, largest));
            const auto rounded = _mm_castpd_si128 (_mm_add_pd (_mm_mul_pd (_mm_sqrt_pd (d), scale), rounder));
            const auto first = (far & 1) != 0 ? gradient.numEntries : _mm_cvtsi128_si32 (rounded);
            const auto second = (far & 2) != 0 ? gradient.numEntries : _mm_cvtsi128_si32 (_mm_srli_si128 (rounded, 8));
            colours[i] = gradient.lookupTable[first];
            colours[i + 1] = gradient.lookupTable[second];
        }
#endif
        for (; i < count; ++i)
            colours[i] = gradient.getPixel (x + i);
    }
};

// The edge table's callbacks, as JUCE's image filler takes them, for an image drawn untransformed
// at full opacity onto an ARGB image: covered pixels are blended with the image's, partly covered
// ones with the image's scaled by the coverage.
template <class SourcePixel>
struct ImageRows
{
    const juce::Image::BitmapData& dest;
    const juce::Image::BitmapData& source;
    int xOffset, yOffset;
    juce::PixelARGB* line = nullptr;
    const SourcePixel* sourceLine = nullptr;

    void setEdgeTableYPos (int y) noexcept
    {
        line = reinterpret_cast<juce::PixelARGB*> (dest.getLinePointer (y));
        sourceLine = reinterpret_cast<const SourcePixel*> (source.getLinePointer (y - yOffset));
    }

    void handleEdgeTablePixel (int x, int level) const noexcept { line[x].blend (over (x), (juce::uint32) level); }
    void handleEdgeTablePixelFull (int x) const noexcept { line[x].blend (over (x)); }

    void handleEdgeTableLine (int x, int width, int level) const noexcept
    {
        // JUCE's filler treats 254 as full cover too.
        if (level >= 0xfe)
            return handleEdgeTableLineFull (x, width);
        for (int i = x; i < x + width; ++i)
            line[i].blend (over (i), (juce::uint32) level);
    }

    void handleEdgeTableLineFull (int x, int width) const noexcept
    {
        if constexpr (std::is_same_v<SourcePixel, juce::PixelARGB>)
            SoftwareRenderer::blendRow (line + x, &over (x), width);
        else
            for (int i = x; i < x + width; ++i)
                line[i].blend (over (i));
    }

private:
    const SourcePixel& over (int x) const noexcept { return sourceLine[x - xOffset]; }
};

// Whether the pixels of the data lie side by side, as the row callbacks step through them.
bool isPacked (const juce::Image::BitmapData& data, size_t pixelSize) noexcept
{
    return (size_t) data.pixelStride == pixelSize;
}

/*  Clips the shape as the software renderer's fills do, then hands what is left to `walk` (the
    target's pixels and the edge table) where it is an edge table over side-by-side pixels, and
    to `asJuce` (the clipped region) otherwise, which paints it as JUCE's renderer does. `walk`
    returns false to leave it to `asJuce` after all.
*/
template <class Walk, class AsJuce>
void paintClipped (State& state, const State::BaseRegionType::Ptr& shape, Walk&& walk, AsJuce&& asJuce)
{
    const auto clipped = state.clip->applyClipTo (shape);
    if (clipped == nullptr)
        return;
    if (auto* region = dynamic_cast<State::EdgeTableRegionType*> (clipped.get()))
    {
        const juce::Image::BitmapData dest (state.image, juce::Image::BitmapData::readWrite);
        if (isPacked (dest, sizeof (juce::PixelARGB)) && walk (dest, region->edgeTable))
            return;
    }
    asJuce (*clipped);
}

template <class SourcePixel>
bool drawRows (const juce::Image::BitmapData& dest, juce::EdgeTable& table, const juce::Image& image, int x, int y)
{
    const juce::Image::BitmapData source (image, juce::Image::BitmapData::readOnly);
    if (! isPacked (source, sizeof (SourcePixel)))
        return false;

    ImageRows<SourcePixel> filler { dest, source, x, y };
    table.iterate (filler);
    return true;
}

bool isOnlyTranslation (const juce::AffineTransform& t) noexcept
{
    // The tolerance of the software renderer's own test.
    constexpr auto tolerance = 0.002f;
    return std::abs (t.mat01) < tolerance && std::abs (t.mat10) < tolerance && std::abs (t.mat00 - 1.0f) < tolerance
        && std::abs (t.mat11 - 1.0f) < tolerance;
}
} // namespace

SoftwareRenderer::SoftwareRenderer (const juce::Image& image, juce::Point<int> origin,
                                    const juce::RectangleList<int>& initialClip)
    : juce::LowLevelGraphicsSoftwareRenderer (image, origin, initialClip)
{
}

SoftwareRenderer::SoftwareRenderer (const juce::Image& image) : juce::LowLevelGraphicsSoftwareRenderer (image)
{
}

void SoftwareRenderer::fillRect (const juce::Rectangle<float>& area)
{
    if (! fillWithVerticalGradient (area))
        juce::LowLevelGraphicsSoftwareRenderer::fillRect (area);
}

void SoftwareRenderer::drawImage (const juce::Image& image, const juce::AffineTransform& transform)
{
    if (! drawImageAtWholePixels (image, transform))
        juce::LowLevelGraphicsSoftwareRenderer::drawImage (image, transform);
}

void SoftwareRenderer::fillPath (const juce::Path& path, const juce::AffineTransform& transform)
{
    if (! fillWithRoundGradient (path, transform))
        juce::LowLevelGraphicsSoftwareRenderer::fillPath (path, transform);
}

bool SoftwareRenderer::fillWithRoundGradient (const juce::Path& path, const juce::AffineTransform& transform)
{
    // The steps of the software renderer's path fill with a gradient, up to the filler.
    State& state = *stack;
    if (state.clip == nullptr)
        return true;
    if (! state.fillType.isGradient() || ! state.fillType.gradient->isRadial || state.image.getFormat() != juce::Image::ARGB)
        return false;

    // Only a gradient that is moved, not scaled or skewed, is round on the device.
    const auto gradientTransform = state.transform.getTransformWith (state.fillType.transform).translated (-0.5f, -0.5f);
    if (! gradientTransform.isOnlyTranslation())
        return false;
    auto gradient = *state.fillType.gradient;
    gradient.multiplyOpacity (state.fillType.getOpacity());
    gradient.point1.applyTransform (gradientTransform);
    gradient.point2.applyTransform (gradientTransform);

    const auto shapeTransform = state.transform.getTransformWith (transform);
    const auto clipBounds = state.clip->getClipBounds();
    if (! path.getBoundsTransformed (shapeTransform).getSmallestIntegerContainer().intersects (clipBounds))
        return true;
    juce::HeapBlock<juce::PixelARGB> lookupTable;
    const auto entries = gradient.createLookupTable ({}, lookupTable);
    RadialGradient colours (gradient, {}, lookupTable, entries - 1);
    paintClipped (
        state, *new State::EdgeTableRegionType (clipBounds, path, shapeTransform),
        [&] (const juce::Image::BitmapData& dest, juce::EdgeTable& table)
        {
            RadialGradientRows filler { dest, colours };
            table.iterate (filler);
            return true;
        },
        [&] (State::BaseRegionType& clipped) { clipped.fillAllWithGradient (state, gradient, {}, true); });
    return true;
}

void SoftwareRenderer::blendRow (juce::PixelARGB* dest, const juce::PixelARGB* source, int width) noexcept
{
    int x = 0;
#if defined(__SSE2__)
    // Per channel: source + destination * (256 - source alpha) / 256, truncated, at most 255.
    const auto zero = _mm_setzero_si128();
    const auto whole = _mm_set1_epi16 (256);
    const auto keepOf = [&] (__m128i sourceHalf)
    {
        // Each pixel's alpha (its fourth channel) into all four of its lanes.
        const auto alpha = _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (sourceHalf, 0xff), 0xff);
        return _mm_sub_epi16 (whole, alpha);
    };
    const auto alphas = _mm_set1_epi32 ((int) 0xff000000u);
    for (; x + 4 <= width; x += 4)
    {
        auto* at = reinterpret_cast<__m128i*> (dest + x);
        const auto over = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (source + x));

        // Four opaque pixels replace what is there; four clear ones leave it.
        const auto alpha = _mm_and_si128 (over, alphas);
        if (_mm_movemask_epi8 (_mm_cmpeq_epi32 (alpha, alphas)) == 0xffff)
        {
            _mm_storeu_si128 (at, over);
            continue;
        }
        if (_mm_movemask_epi8 (_mm_cmpeq_epi32 (over, zero)) == 0xffff)
            continue;

        const auto pixels = _mm_loadu_si128 (at);
        const auto low = _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpacklo_epi8 (pixels, zero),
                                                          keepOf (_mm_unpacklo_epi8 (over, zero))), 8);
        const auto high = _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpackhi_epi8 (pixels, zero),
                                                           keepOf (_mm_unpackhi_epi8 (over, zero))), 8);
        _mm_storeu_si128 (at, _mm_adds_epu8 (_mm_packus_epi16 (low, high), over));
    }
#endif
    for (; x < width; ++x)
        dest[x].blend (source[x]);
}

bool SoftwareRenderer::drawImageAtWholePixels (const juce::Image& image, const juce::AffineTransform& transform)
{
    // The steps of the software renderer's image draw, up to the filler.
    State& state = *stack;
    if (state.clip == nullptr || state.fillType.colour.getAlpha() != 0xff || state.image.getFormat() != juce::Image::ARGB
        || (image.getFormat() != juce::Image::ARGB && image.getFormat() != juce::Image::RGB))
        return false;

    const auto t = state.transform.getTransformWith (transform);
    if (! isOnlyTranslation (t))
        return false;
    auto tx = (int) (t.getTranslationX() * 256.0f);
    auto ty = (int) (t.getTranslationY() * 256.0f);
    if (state.interpolationQuality != juce::Graphics::lowResamplingQuality && ((tx | ty) & 224) != 0)
        return false;
    tx = (tx + 128) >> 8;
    ty = (ty + 128) >> 8;

    const auto area = juce::Rectangle<int> (tx, ty, image.getWidth(), image.getHeight()).getIntersection (state.getMaximumBounds());
    if (area.isEmpty())
        return true;
    paintClipped (
        state, *new State::EdgeTableRegionType (area),
        [&] (const juce::Image::BitmapData& dest, juce::EdgeTable& table)
        {
            return image.getFormat() == juce::Image::ARGB ? drawRows<juce::PixelARGB> (dest, table, image, tx, ty)
                                                           : drawRows<juce::PixelRGB> (dest, table, image, tx, ty);
        },
        [&] (State::BaseRegionType& clipped) { clipped.renderImageUntransformed (state, image, 0xff, tx, ty, false); });
    return true;
}

void SoftwareRenderer::blendRun (juce::PixelARGB* dest, int width, juce::PixelARGB source) noexcept
{
    // A transparent colour blends to what was there.
    if (source.getNativeARGB() == 0)
        return;

    int x = 0;
#if defined(__SSE2__)
    // Per channel: source + destination * (256 - source alpha) / 256, truncated, at most 255.
    const auto colour = _mm_set1_epi32 ((int) source.getNativeARGB());
    const auto keep = _mm_set1_epi16 ((short) (256 - source.getAlpha()));
    const auto zero = _mm_setzero_si128();
    for (; x + 4 <= width; x += 4)
    {
        auto* at = reinterpret_cast<__m128i*> (dest + x);
        const auto pixels = _mm_loadu_si128 (at);
        const auto low = _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpacklo_epi8 (pixels, zero), keep), 8);
        const auto high = _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpackhi_epi8 (pixels, zero), keep), 8);
        _mm_storeu_si128 (at, _mm_adds_epu8 (_mm_packus_epi16 (low, high), colour));
    }
#endif
    for (; x < width; ++x)
        dest[x].blend (source);
}

bool SoftwareRenderer::fillWithVerticalGradient (juce::Rectangle<float> area)
{
    // The steps of the software renderer's rectangle fill with a gradient, up to the filler.
    State& state = *stack;
    if (state.clip == nullptr)
        return true;
    if (! state.fillType.isGradient() || state.fillType.gradient->isRadial || state.transform.isRotated
        || state.image.getFormat() != juce::Image::ARGB)
        return false;

    const auto target = state.transform.isOnlyTranslated ? state.transform.translated (area)
                                                         : state.transform.transformed (area);
    const auto clipped = state.clip->getClipBounds().toFloat().getIntersection (target);
    if (clipped.isEmpty())
        return true;

    auto gradient = *state.fillType.gradient;
    gradient.multiplyOpacity (state.fillType.getOpacity());
    auto transform = state.transform.getTransformWith (state.fillType.transform).translated (-0.5f, -0.5f);
    if (transform.isOnlyTranslation())
    {
        gradient.point1.applyTransform (transform);
        gradient.point2.applyTransform (transform);
        transform = {};
    }

    juce::HeapBlock<juce::PixelARGB> lookupTable;
    const auto entries = gradient.createLookupTable (transform, lookupTable);
    LinearGradient rows (gradient, transform, lookupTable, entries - 1);
    if (! rows.vertical)
        return false;

    paintClipped (
        state, *new State::EdgeTableRegionType (clipped),
        [&] (const juce::Image::BitmapData& dest, juce::EdgeTable& table)
        {
            VerticalGradientRows filler { dest, rows };
            table.iterate (filler);
            return true;
        },
        [&] (State::BaseRegionType& region) { region.fillAllWithGradient (state, gradient, transform, transform.isIdentity()); });
    return true;
}

} // namespace qm
