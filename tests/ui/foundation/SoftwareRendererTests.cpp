// The window's renderer paints every pixel as JUCE's software renderer does: its own row blend
// against JUCE's pixel blend, and whole gradient fills through both renderers side by side.

#include "ui/foundation/SoftwareRenderer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace
{

// Builds a reproducible test image: the same seed always yields the same pixels. About half the
// pixels come out opaque (nextBool) and the rest take a random alpha from 0 to 255, so every blend
// path is run over both opaque and translucent ground.
juce::Image noise (int width, int height, int seed)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Random random (seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto alpha = random.nextBool() ? 255 : random.nextInt (256);
            // The random colour's own alpha is replaced by the chosen one before the pixel is
            // stored.
            image.setPixelAt (x, y, juce::Colour ((juce::uint32) random.nextInt()).withAlpha ((juce::uint8) alpha));
        }
    return image;
}

// Compares raw rows byte for byte, 4 bytes per pixel, using a's size for both images, so a
// difference of one level in one channel fails it; bytes past each row's width are never read.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData pb (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        if (std::memcmp (pa.getLinePointer (y), pb.getLinePointer (y), (size_t) a.getWidth() * 4) != 0)
            return false;
    return true;
}

// One row of the context table: a name printed on failure, a transform added first, and a clip
// applied after it, so clip coordinates are in the transformed space.
struct Context
{
    const char* name;
    juce::AffineTransform transform;
    std::function<void (juce::Graphics&)> clip;
};

// Paints through JUCE's renderer and through the window's, in a table of transforms, clips and
// origins, and expects the same pixels, and that something was painted.
void expectSameAsJuce (const juce::Image& background, const char* what, const std::function<void (juce::Graphics&)>& paint)
{
    // Eight contexts, each run at two origins, make 16 comparisons per paint call. The "nothing
    // left" clip at y 200 lies below the peer area, which ends at y 191, so it leaves nothing to
    // paint.
    const std::vector<Context> contexts {
        { "plain", {}, [] (juce::Graphics&) {} },
        { "offset", juce::AffineTransform::translation (17.0f, 9.0f), [] (juce::Graphics&) {} },
        { "scale 1.5", juce::AffineTransform::scale (1.5f).translated (3.0f, 1.0f), [] (juce::Graphics&) {} },
        { "scale 2", juce::AffineTransform::scale (2.0f), [] (juce::Graphics&) {} },
        { "two rectangles", {}, [] (juce::Graphics& g) {
             juce::RectangleList<int> area (juce::Rectangle<int> (0, 0, 40, 90));
             area.add (juce::Rectangle<int> (55, 20, 50, 30));
             g.reduceClipRegion (area);
         } },
        { "a hole", juce::AffineTransform::scale (1.25f), [] (juce::Graphics& g) { g.excludeClipRegion ({ 20, 20, 15, 25 }); } },
        { "an ellipse", {}, [] (juce::Graphics& g) {
             juce::Path ellipse;
             ellipse.addEllipse (8.3f, 6.1f, 70.0f, 55.5f);
             g.reduceClipRegion (ellipse);
         } },
        { "nothing left", {}, [] (juce::Graphics& g) { g.reduceClipRegion ({ 200, 200, 5, 5 }); } },
    };

    // A fresh Graphics per renderer applies transform, then clip, then the paint; both renderers
    // see the identical sequence of calls.
    const auto paintThrough = [&] (juce::LowLevelGraphicsContext& context, const Context& where)
    {
        juce::Graphics g (context);
        g.addTransform (where.transform);
        where.clip (g);
        paint (g);
    };

    // Both renderers start from this 230 × 190 area at (2, 1), inside the 240 × 200 backgrounds,
    // so a border of untouched pixels stays on every side.
    const juce::RectangleList<int> peerArea (juce::Rectangle<int> (2, 1, 230, 190));
    for (const auto& where : contexts)
        for (const auto origin : { juce::Point<int>(), juce::Point<int> (-3, 5) })
        {
            // Fresh copies for each case keep one case's painting from leaking into the next.
            auto expected = background.createCopy();
            auto actual = background.createCopy();
            {
                // Each renderer lives in its own scope, so it is destroyed before the images are
                // compared.
                juce::LowLevelGraphicsSoftwareRenderer juceRenderer (expected, origin, peerArea);
                paintThrough (juceRenderer, where);
            }
            {
                qm::SoftwareRenderer renderer (actual, origin, peerArea);
                paintThrough (renderer, where);
            }
            EXPECT_TRUE (samePixels (expected, actual)) << what << ", " << where.name << ", origin " << origin.toString();
            // Only "nothing left" is expected to leave the background unchanged, so only it skips
            // the second check.
            if (std::strcmp (where.name, "nothing left") != 0)
            {
                // Without this check, both renderers painting nothing would pass the sameness
                // test.
                EXPECT_FALSE (samePixels (background, actual)) << what << ", " << where.name << ": painted nothing";
            }
        }
}

// blendRun paints one colour over a run of width pixels in place; the result must match JUCE's
// blend pixel by pixel, and the pixels after the run must stay as they were, since all 256 are
// compared.
TEST (SoftwareRendererTest, ARowBlendsAsJucesPixelBlendDoes)
{
    // Every level of every channel beneath, premultiplied or not, under faint to opaque colours.
    std::vector<juce::PixelARGB> beneath;
    // Alpha rises from 0 to 255 as red falls from 255 to 0, so the low levels put channels far
    // above their alpha: level 10 has alpha 10 under red 245.
    for (int level = 0; level < 256; ++level)
        beneath.emplace_back ((juce::uint8) level, (juce::uint8) (255 - level), (juce::uint8) ((level * 7) & 255),
                              (juce::uint8) ((level * 13 + 5) & 255));

    // The sources run from fully transparent, which must change nothing, to fully opaque; the
    // widths lie on either side of 4 and 8, and the last covers the whole row.
    for (const auto source : { juce::PixelARGB (0, 0, 0, 0), juce::PixelARGB (1, 1, 0, 1), juce::PixelARGB (4, 3, 2, 4),
                               juce::PixelARGB (26, 22, 14, 9), juce::PixelARGB (128, 100, 128, 3),
                               juce::PixelARGB (254, 254, 10, 200), juce::PixelARGB (255, 255, 255, 255),
                               juce::PixelARGB (255, 12, 140, 96), juce::PixelARGB (90, 200, 0, 255) })
        for (const auto width : { 1, 3, 4, 5, 8, 11, 256 })
        {
            auto expected = beneath;
            auto actual = beneath;
            for (int x = 0; x < width; ++x)
                expected[(size_t) x].blend (source);
            qm::SoftwareRenderer::blendRun (actual.data(), width, source);
            // ASSERT ends the test at the first differing pixel and names the source, width and
            // column.
            for (size_t x = 0; x < beneath.size(); ++x)
                ASSERT_EQ (actual[x].getNativeARGB(), expected[x].getNativeARGB())
                    << "source " << juce::String::toHexString ((int) source.getNativeARGB()) << ", width " << width << ", x " << x;
        }
}

TEST (SoftwareRendererTest, GradientFillsPaintAsJucesRenderer)
{
    // Noise with seed 3, larger than the peer area, so every painted pixel blends over varied
    // ground.
    const auto background = noise (240, 200, 3);

    struct Fill
    {
        const char* name;
        std::function<void (juce::Graphics&)> paint;
    };
    const auto colour = juce::Colour (0xffd9a05b);
    const std::vector<Fill> fills {
        { "faint vertical span", [=] (juce::Graphics& g) {
             // Alpha runs from 4 down to 0, so only the smallest levels are compared; the
             // gradient's ends at y 10.3 and 71.7 match the rectangle's top and bottom (10.3 +
             // 61.4).
             g.setGradientFill (juce::ColourGradient (colour.withAlpha ((juce::uint8) 4), 0.0f, 10.3f, colour.withAlpha ((juce::uint8) 0), 0.0f, 71.7f, false));
             g.fillRect (juce::Rectangle<float> (7.3f, 10.3f, 51.45f, 61.4f));
         } },
        { "three stops and half opacity", [=] (juce::Graphics& g) {
             juce::ColourGradient gradient (colour, 0.0f, 0.0f, juce::Colours::transparentBlack, 0.0f, 80.0f, false);
             // A third stop at 0.4 of the way splits the gradient into two segments.
             gradient.addColour (0.4, juce::Colour (0x8033aaff));
             g.setGradientFill (gradient);
             g.setOpacity (0.5f);
             // The rectangle starts at x −5, left of the peer area, so the fill is cut at its left
             // edge.
             g.fillRect (juce::Rectangle<float> (-5.0f, 2.5f, 140.0f, 70.25f));
         } },
        { "opaque, points beyond the rectangle", [=] (juce::Graphics& g) {
             // The gradient runs from y −20 to 40 while the rectangle reaches y 88.5, so its lower
             // part lies past the end point.
             g.setGradientFill (juce::ColourGradient (juce::Colours::white, 30.0f, -20.0f, juce::Colour (0xff101010), 30.0f, 40.0f, false));
             g.fillRect (juce::Rectangle<float> (0.5f, 0.5f, 60.75f, 88.0f));
         } },
        { "rising", [=] (juce::Graphics& g) {
             // The end point lies above the start, so the colour strengthens upwards.
             g.setGradientFill (juce::ColourGradient (colour.withAlpha (0.3f), 0.0f, 60.0f, colour, 0.0f, 5.0f, false));
             g.fillRect (juce::Rectangle<float> (3.0f, 4.0f, 41.0f, 50.0f));
         } },
        { "tiny and on whole pixels", [=] (juce::Graphics& g) {
             g.setGradientFill (juce::ColourGradient (colour, 0.0f, 48.0f, colour.withAlpha (0.0f), 0.0f, 50.0f, false));
             g.fillRect (juce::Rectangle<float> (25.0f, 48.0f, 1.0f, 2.0f));
             // A 0.3 × 0.2 rectangle covers only part of one pixel, unlike the whole-pixel 1 × 2
             // one above.
             g.fillRect (juce::Rectangle<float> (27.2f, 48.6f, 0.3f, 0.2f));
         } },
        { "horizontal, left to JUCE", [=] (juce::Graphics& g) {
             g.setGradientFill (juce::ColourGradient (colour, 5.0f, 0.0f, juce::Colours::transparentBlack, 70.0f, 0.0f, false));
             g.fillRect (juce::Rectangle<float> (5.5f, 5.5f, 70.0f, 40.0f));
         } },
        { "diagonal, left to JUCE", [=] (juce::Graphics& g) {
             g.setGradientFill (juce::ColourGradient (colour, 5.0f, 5.0f, juce::Colours::blue, 70.0f, 60.0f, false));
             g.fillRect (juce::Rectangle<float> (5.5f, 5.5f, 70.0f, 40.0f));
         } },
        { "round glow", [=] (juce::Graphics& g) {
             // The radius is 61.3 − 40.3 = 21 and the 42-pixel ellipse is centred on (19.3 + 21,
             // 17.7 + 21) = (40.3, 38.7), so the ellipse exactly spans the gradient.
             g.setGradientFill (juce::ColourGradient (colour.withAlpha (0.55f), 40.3f, 38.7f, colour.withAlpha (0.0f), 61.3f, 38.7f, true));
             g.fillEllipse (19.3f, 17.7f, 42.0f, 42.0f);
         } },
        { "core glow of three stops at half opacity", [=] (juce::Graphics& g) {
             // Radius 60 (from y 45 to 105), and the 120-pixel ellipse at (−5, −15) is centred on
             // (55, 45), again spanning it exactly, while partly leaving the top and left.
             juce::ColourGradient gradient (juce::Colour (0xffe6a56e), 55.0f, 45.0f, juce::Colour (0x00d9a05b), 55.0f, 105.0f, true);
             gradient.addColour (0.3, juce::Colour (0x80ffd0a0));
             g.setGradientFill (gradient);
             g.setOpacity (0.5f);
             g.fillEllipse (-5.0f, -15.0f, 120.0f, 120.0f);
         } },
        { "round gradient in a star", [=] (juce::Graphics& g) {
             juce::Path star;
             // A seven-pointed star with radii 10 and 35 around the gradient's centre; the
             // gradient's radius is 30.
             star.addStar ({ 50.0f, 40.0f }, 7, 10.0f, 35.0f, 0.3f);
             g.setGradientFill (juce::ColourGradient (juce::Colours::white, 50.0f, 40.0f, juce::Colour (0x200000ff), 50.0f, 70.0f, true));
             g.fillPath (star);
         } },
        { "radial, left to JUCE", [=] (juce::Graphics& g) {
             g.setGradientFill (juce::ColourGradient (colour, 40.0f, 40.0f, juce::Colours::transparentBlack, 70.0f, 40.0f, true));
             g.fillRect (juce::Rectangle<float> (5.5f, 5.5f, 70.0f, 60.0f));
         } },
        { "gradient with its own transform", [=] (juce::Graphics& g) {
             juce::FillType moved (juce::ColourGradient (colour, 0.0f, 0.0f, juce::Colours::transparentBlack, 0.0f, 30.0f, false));
             // The fill's own transform moves the gradient 12.5 pixels down, on top of the
             // context's transform.
             moved.transform = juce::AffineTransform::translation (0.0f, 12.5f);
             g.setFillType (moved);
             g.fillRect (juce::Rectangle<float> (2.0f, 3.0f, 50.0f, 45.0f));
         } },
        { "solid colour, left to JUCE", [=] (juce::Graphics& g) {
             g.setColour (colour.withAlpha (0.4f));
             g.fillRect (juce::Rectangle<float> (2.2f, 3.7f, 50.0f, 45.0f));
         } },
    };

    for (const auto& fill : fills)
        expectSameAsJuce (background, fill.name, fill.paint);
}

// blendRow blends a row of differing pixels in place, and must match JUCE's per-pixel blend
// exactly.
TEST (SoftwareRendererTest, APixelRowBlendsAsJucesPixelBlendDoes)
{
    // Every alpha over every level beneath, and channels above their alpha as well.
    std::vector<juce::PixelARGB> beneath, over;
    // 256 alphas times 18 levels (0, 15, … 255) give 4608 pixels.
    for (int a = 0; a < 256; ++a)
        for (int level = 0; level < 256; level += 15)
        {
            beneath.emplace_back ((juce::uint8) level, (juce::uint8) (255 - level), (juce::uint8) ((level * 7) & 255), (juce::uint8) a);
            // Over each beneath pixel: red never exceeds its alpha (a × level / 255), green often
            // does ((a + level) & 255), and blue is half the alpha.
            over.emplace_back ((juce::uint8) a, (juce::uint8) ((a * level) / 255), (juce::uint8) ((a + level) & 255), (juce::uint8) (a / 2));
        }
    // The last width covers all 4608 pixels, so nothing past the run is checked in that case.
    for (const auto width : { 1, 3, 4, 7, (int) beneath.size() })
    {
        auto expected = beneath;
        auto actual = beneath;
        for (int x = 0; x < width; ++x)
            expected[(size_t) x].blend (over[(size_t) x]);
        qm::SoftwareRenderer::blendRow (actual.data(), over.data(), width);
        for (size_t x = 0; x < beneath.size(); ++x)
            ASSERT_EQ (actual[x].getNativeARGB(), expected[x].getNativeARGB()) << "width " << width << ", x " << x;
    }
}

TEST (SoftwareRendererTest, ImagesPaintAsJucesRenderer)
{
    const auto background = noise (240, 200, 5);
    const auto translucent = noise (90, 70, 11);
    // An RGB image has no alpha channel; drawing opaque noise over it sets every pixel, so it need
    // not be cleared first.
    juce::Image opaque (juce::Image::RGB, 90, 70, false);
    {
        juce::Graphics g (opaque);
        g.drawImageAt (noise (90, 70, 13), 0, 0);
    }

    // Clear on the left, opaque on the right, translucent between.
    auto patchy = translucent.createCopy();
    // Clearing with no colour leaves columns 0 to 36 transparent, columns 61 to 89 become one
    // opaque colour, and 37 to 60 keep the translucent noise.
    patchy.clear ({ 0, 0, 37, 70 });
    patchy.clear ({ 61, 0, 29, 70 }, juce::Colour (0xff3a6b20));

    struct Draw
    {
        const char* name;
        std::function<void (juce::Graphics&, const juce::Image&)> paint;
    };
    const std::vector<Draw> draws {
        { "at whole pixels", [] (juce::Graphics& g, const juce::Image& image) { g.drawImageAt (image, 10, 7); } },
        { "into its own size", [] (juce::Graphics& g, const juce::Image& image) {
             // The target rectangle has the image's own 90 × 70 size, so only the position
             // changes.
             g.drawImage (image, juce::Rectangle<float> (31.0f, 4.0f, 90.0f, 70.0f));
         } },
        { "partly outside", [] (juce::Graphics& g, const juce::Image& image) { g.drawImageAt (image, -20, 60); } },
        { "a twentieth of a pixel off", [] (juce::Graphics& g, const juce::Image& image) {
             g.drawImageTransformed (image, juce::AffineTransform::translation (12.05f, 3.0f));
         } },
        { "half a pixel off, left to JUCE", [] (juce::Graphics& g, const juce::Image& image) {
             g.drawImageTransformed (image, juce::AffineTransform::translation (12.5f, 3.0f));
         } },
        { "half opacity, left to JUCE", [] (juce::Graphics& g, const juce::Image& image) {
             g.setOpacity (0.5f);
             g.drawImageAt (image, 10, 7);
         } },
        { "stretched, left to JUCE", [] (juce::Graphics& g, const juce::Image& image) {
             g.drawImage (image, juce::Rectangle<float> (5.0f, 5.0f, 120.0f, 80.0f));
         } },
    };

    // Each of the seven draws runs on each of the three images, and each of those through all 16
    // contexts.
    for (const auto* image : { &translucent, static_cast<const juce::Image*> (&opaque), static_cast<const juce::Image*> (&patchy) })
        for (const auto& draw : draws)
            expectSameAsJuce (background, draw.name, [&] (juce::Graphics& g) { draw.paint (g, *image); });
}
} // namespace
