/*
 * Checks the embedded pictures and the image loader. findEmbeddedResource finds data by a hash of
 * the name. The JPEGs are progressive, and the two knob PNGs are a dark disc on a transparent
 * ground. imageCropArea picks the centred crop that has the target's aspect ratio. loadImage
 * decodes once per name and caches sized copies, with a count limit and a byte limit, evicting
 * first in first out, while references it returned stay valid. clearImageLoaderCaches and
 * imageLoaderStats let each test start empty and count decodes and copies.
 */
#include "ui/foundation/CacheProbes.h"
#include "ui/foundation/EmbeddedResources.h"

#include "ui/UiTestHelpers.h"

#include <gtest/gtest.h>

namespace
{

// Decodes any image format JUCE recognises from raw bytes.
juce::Image decode (const void* data, int size) { return juce::ImageFileFormat::loadFrom (data, (size_t) size); }

// Returns a null image when the name is not found.
juce::Image decodeNamed (const char* name)
{
    int size = 0;
    const auto* data = qm::findEmbeddedResource (name, size);
    return data != nullptr ? decode (data, size) : juce::Image();
}

// Looks for the JPEG start-of-image marker and then for a progressive frame marker anywhere after
// it.
bool isProgressiveJpeg (const void* data, int size)
{
    const auto* b = static_cast<const juce::uint8*> (data);
    if (size < 4 || b[0] != 0xff || b[1] != 0xd8)
        return false;
    for (int i = 2; i + 1 < size; ++i)
        if (b[i] == 0xff && b[i + 1] == 0xc2)
            return true;
    return false;
}

TEST (EmbeddedResources, LookupByNameHash)
{
    int backdropSize = 0;
    // Kept so the hash lookup below can be shown to return this same block.
    const auto* backdrop = qm::findEmbeddedResource ("backdrop_jpg", backdropSize);

    const struct { const char* name; bool found; } cases[] = {
        { "backdrop_jpg", true },
        { "orbitfield_jpg", true },
        { "backdrop_jqH", true },  // 'q' 'H' hash like 'p' 'g': only the hash is compared
        { "backdrop.jpg", false },
        { "orbit-field.jpg", false },
        { "knobbody_png", false },  // read directly, never looked up by name
        { "", false },
        { nullptr, false },
    };
    for (const auto& c : cases)
    {
        int size = -1;
        const auto* data = qm::findEmbeddedResource (c.name, size);
        EXPECT_EQ (data != nullptr, c.found) << (c.name != nullptr ? c.name : "null");
        EXPECT_EQ (size > 0, c.found) << (c.name != nullptr ? c.name : "null");
    }

    int size = 0;
    // A name with the same hash gives the same pointer and size.
    EXPECT_EQ (qm::findEmbeddedResource ("backdrop_jqH", size), backdrop);
    EXPECT_EQ (size, backdropSize);
}

TEST (EmbeddedResources, PicturesHaveTheirSizesAndFormats)
{
    for (const auto* name : { "backdrop_jpg", "orbitfield_jpg" })
    {
        int size = 0;
        const auto* data = qm::findEmbeddedResource (name, size);
        EXPECT_TRUE (isProgressiveJpeg (data, size)) << name;
    }
    EXPECT_EQ (decodeNamed ("backdrop_jpg").getBounds(), juce::Rectangle<int> (0, 0, 1536, 1024));
    EXPECT_EQ (decodeNamed ("orbitfield_jpg").getBounds(), juce::Rectangle<int> (0, 0, 768, 768));

    // Each knob body is a square PNG with alpha, at 512 or 256 px per side.
    const struct { qm::EmbeddedBytes bytes; int side; } knobs[] = { { qm::knobBodyPng(), 512 }, { qm::knobBodySmallPng(), 256 } };
    for (const auto& k : knobs)
    {
        const auto image = decode (k.bytes.data, k.bytes.size);
        ASSERT_EQ (image.getWidth(), k.side);
        ASSERT_EQ (image.getHeight(), k.side);
        ASSERT_TRUE (image.hasAlphaChannel());

        // The disc fills 0.75 of the picture on a transparent ground.
        const float c = (float) k.side / 2.0f;
        // Nine angles in 0.7 rad steps. The disc's radius is 0.375 of the side, so 0.36 lies
        // inside it and 0.39 lies outside.
        for (float angle = 0.0f; angle < 6.28f; angle += 0.7f)
        {
            auto at = [&] (float r) { return image.getPixelAt ((int) (c + r * (float) k.side * std::sin (angle)),
                                                               (int) (c - r * (float) k.side * std::cos (angle))); };
            EXPECT_EQ (at (0.0f).getAlpha(), 255);
            EXPECT_EQ (at (0.36f).getAlpha(), 255) << "side " << k.side << " angle " << angle;
            EXPECT_EQ (at (0.39f).getAlpha(), 0) << "side " << k.side << " angle " << angle;
        }
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
        EXPECT_LT (qm::test::brightness (image.getPixelAt ((int) c, (int) c)), 90.0f) << "a dark disc";
    }
}

TEST (ImageLoader, CropArea)
{
    // The crop is the largest centred area with the target's aspect ratio. 300×300 of 1536×1024
    // gives a 1024 square at x (1536 − 1024)/2 = 256. 1000×100 gives a height of 1536/10 = 153.6 →
    // 154, at y (1024 − 154)/2 = 435. A zero or negative size gives an empty crop.
    const struct { int sw, sh, w, h; juce::Rectangle<int> crop; } cases[] = {
        { 1536, 1024, 1536, 1024, { 0, 0, 1536, 1024 } },
        { 1536, 1024, 300, 300, { 256, 0, 1024, 1024 } },
        { 1536, 1024, 768, 512, { 0, 0, 1536, 1024 } },
        { 768, 768, 100, 50, { 0, 192, 768, 384 } },
        { 1536, 1024, 1000, 100, { 0, 435, 1536, 154 } },
        { 768, 768, 2, 3, { 128, 0, 512, 768 } },
        { 768, 768, 0, 10, {} },
        { 768, 768, 10, -1, {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ (qm::imageCropArea (c.sw, c.sh, c.w, c.h), c.crop) << c.w << " x " << c.h;
}

TEST (ImageLoader, WholeImageAtItsOwnSize)
{
    const auto decoded = decodeNamed ("backdrop_jpg");
    const auto& image = qm::loadImage ("backdrop_jpg", 1536, 1024);
    ASSERT_EQ (image.getBounds(), decoded.getBounds());
    for (auto p : { juce::Point<int> (0, 0), { 1535, 1023 }, { 768, 512 }, { 1400, 100 } })
        EXPECT_EQ (image.getPixelAt (p.x, p.y), decoded.getPixelAt (p.x, p.y));
}

TEST (ImageLoader, SquareCropsTheCentreThenHalvesThenResamples)
{
    const auto decoded = decodeNamed ("backdrop_jpg");
    // The crop is halved to 512 and then resampled to 300. The loader must match this pixel for
    // pixel.
    const auto expected = decoded.getClippedImage ({ 256, 0, 1024, 1024 })
                              .rescaled (512, 512, juce::Graphics::highResamplingQuality)
                              .rescaled (300, 300, juce::Graphics::highResamplingQuality);
    const auto& image = qm::loadImage ("backdrop_jpg", 300, 300);
    ASSERT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 300, 300));
    for (auto p : { juce::Point<int> (0, 0), { 299, 299 }, { 150, 150 }, { 20, 280 }, { 280, 20 } })
        EXPECT_EQ (image.getPixelAt (p.x, p.y), expected.getPixelAt (p.x, p.y));
}

// A sized copy of a picture without alpha is the same whatever memory its pixels were given:
// its filtered edges blend with nothing left over from an earlier image.
TEST (ImageLoader, SizedCopiesDoNotDependOnLeftOverMemory)
{
    // Clears the caches, then fills four same-sized RGB images with a colour, so that memory freed
    // earlier holds that colour.
    const auto copyAfter = [] (juce::Colour leftOver)
    {
        qm::clearImageLoaderCaches();
        for (int i = 0; i < 4; ++i)
            juce::Image (juce::Image::RGB, 301, 257, false).clear ({ 0, 0, 301, 257 }, leftOver);
        return qm::loadImage ("backdrop_jpg", 301, 257).createCopy();
    };
    const auto a = copyAfter (juce::Colours::red);
    const auto b = copyAfter (juce::Colours::lime);
    ASSERT_EQ (a.getBounds(), b.getBounds());
    int different = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            different += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    EXPECT_EQ (different, 0);
}

TEST (ImageLoader, FailuresGiveNullImagesAndAreRemembered)
{
    qm::clearImageLoaderCaches();

    // The second identical request is served from the cache without a new decode.
    EXPECT_FALSE (qm::loadImage ("no_such_image", 100, 100).isValid());
    EXPECT_FALSE (qm::loadImage ("no_such_image", 100, 100).isValid());
    EXPECT_FALSE (qm::loadImage (nullptr, 100, 100).isValid());
    EXPECT_FALSE (qm::loadImage ("backdrop_jpg", 0, 100).isValid());
    EXPECT_FALSE (qm::loadImage ("backdrop_jpg", 100, -5).isValid());
    EXPECT_FALSE (qm::loadImage ("backdrop_jpg", 0, 100).isValid());

    const auto stats = qm::imageLoaderStats();
    // Failed requests are cached too. There are four distinct requests, and the repeated 0×100 one
    // hits its entry, so 4 copies are made and none has any bytes.
    EXPECT_EQ (stats.decodes, 3) << "the missing name, null and the backdrop, each once";
    EXPECT_EQ (stats.copiesMade, 4) << "repeated requests hit their cache entry";
    EXPECT_EQ (stats.sizedCopyBytes, 0);
}

TEST (ImageLoader, FirstInFirstOutAfterTwentyFiveCopies)
{
    qm::clearImageLoaderCaches();
    // 26 distinct widths from 10 to 35, from a single decode.
    for (int i = 0; i < 26; ++i)
        ASSERT_TRUE (qm::loadImage ("orbitfield_jpg", 10 + i, 10).isValid());

    auto stats = qm::imageLoaderStats();
    EXPECT_EQ (stats.sizedCopies, qm::kMaxSizedCopies);
    EXPECT_EQ (stats.decodes, 1);
    EXPECT_EQ (stats.copiesMade, 26);

    qm::loadImage ("orbitfield_jpg", 35, 10);  // the newest is still there
    EXPECT_EQ (qm::imageLoaderStats().copiesMade, 26);

    // The 10-wide copy was the oldest, so it was evicted first. Asking for it again makes a copy
    // from the cached decode.
    qm::loadImage ("orbitfield_jpg", 10, 10);  // the first was evicted: copied again, not decoded
    stats = qm::imageLoaderStats();
    EXPECT_EQ (stats.copiesMade, 27);
    EXPECT_EQ (stats.decodes, 1);
    EXPECT_EQ (stats.sizedCopies, qm::kMaxSizedCopies);
}

TEST (ImageLoader, ReferencesSurviveLaterInsertions)
{
    qm::clearImageLoaderCaches();
    // The address is kept to check that it stays stable while entries are added.
    const auto& first = qm::loadImage ("orbitfield_jpg", 64, 64);
    const auto* address = &first;
    const auto pixel = first.getPixelAt (32, 32);

    // Adding kMaxSizedCopies − 2 entries keeps the total under the count limit, so the first entry
    // is not evicted.
    for (int i = 0; i < qm::kMaxSizedCopies - 2; ++i)
        qm::loadImage (i % 2 == 0 ? "orbitfield_jpg" : "backdrop_jpg", 20 + i, 16);

    EXPECT_EQ (&qm::loadImage ("orbitfield_jpg", 64, 64), address);
    ASSERT_EQ (address->getWidth(), 64);
    EXPECT_EQ (address->getPixelAt (32, 32), pixel);
}

TEST (ImageLoader, TotalBytesStayBoundedDuringALiveResize)
{
    qm::clearImageLoaderCaches();

    // The largest window at twice the pixel density, then two neighbouring sizes of a drag.
    for (int step = 0; step < 3; ++step)
    {
        // Each step is a new large size, so the byte limit must evict older copies before the new
        // one fits.
        const auto& image = qm::loadImage ("backdrop_jpg", 4720 - step, 4040);
        ASSERT_EQ (image.getWidth(), 4720 - step);
        const auto stats = qm::imageLoaderStats();
        EXPECT_LE (stats.sizedCopyBytes, qm::kMaxSizedCopyBytes) << "step " << step;
    }
    // Only two copies are left, so the byte limit and not the count limit evicted the rest.
    EXPECT_EQ (qm::imageLoaderStats().sizedCopies, 2);

    // A steady paint of the backdrop and the orbit field next to it keeps both copies.
    qm::loadImage ("orbitfield_jpg", 900, 900);
    // Repeating the two sizes that are already cached must hit the cache, so no new copies are
    // made.
    const int made = qm::imageLoaderStats().copiesMade;
    for (int frame = 0; frame < 3; ++frame)
    {
        EXPECT_TRUE (qm::loadImage ("backdrop_jpg", 4718, 4040).isValid());
        EXPECT_TRUE (qm::loadImage ("orbitfield_jpg", 900, 900).isValid());
    }
    EXPECT_EQ (qm::imageLoaderStats().copiesMade, made);
}

} // namespace
