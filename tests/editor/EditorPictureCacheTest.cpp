// The window's painted background is kept between repaints and the shared picture caches keep
// only what the current size needs.

#include "ViewTestSupport.h"

#include "editor/SamplerHalcyraEditor.h"
#include "ui/foundation/CacheProbes.h"
#include "ui/foundation/EmbeddedResources.h"
#include "ui/foundation/ImageCaches.h"

#include <gtest/gtest.h>

namespace
{
using halcyra_test::paintToImage;
using sampler_halcyra::SamplerHalcyraEditor;

struct PictureCacheFixture : halcyra_test::ViewFixture, ::testing::Test
{
    std::unique_ptr<SamplerHalcyraEditor> editor = std::make_unique<SamplerHalcyraEditor> (*processor);

    void resize (int width)
    {
        editor->setSize (width, juce::roundToInt ((float) width * 808.0f / 944.0f));
    }
};

int differingPixels (const juce::Image& a, const juce::Image& b)
{
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (halcyra_test::colourDistance (a.getPixelAt (x, y), b.getPixelAt (x, y)) > 2)
                ++count;
    return count;
}

// A head switched on in the host relights its page header though the background is kept.
TEST_F (PictureCacheFixture, BackgroundFollowsTheHeadSwitches)
{
    setHeadOn (5, false);
    editor->timerCallback();
    const auto off = paintToImage (*editor);

    setHeadOn (5, true);
    editor->timerCallback();
    const auto relit = paintToImage (*editor);
    const auto fresh = paintToImage (*std::make_unique<SamplerHalcyraEditor> (*processor));

    EXPECT_GT (differingPixels (off, fresh), 50);
    EXPECT_EQ (0, differingPixels (relit, fresh));
}

// Repaints at one size make no new backdrop; a resize sweep leaves the caches holding what
// one paint at the final size needs, however many sizes were visited.
TEST_F (PictureCacheFixture, ResizeSweepLeavesOneSizesPictures)
{
    resize (1888);
    paintToImage (*editor);
    const auto copies = qm::imageLoaderStats().copiesMade;
    paintToImage (*editor);
    editor->repaint();
    paintToImage (*editor);
    EXPECT_EQ (copies, qm::imageLoaderStats().copiesMade);
    const auto oneSize = qm::imageCacheBytes();
    EXPECT_GT (oneSize, 1888 * 1613 * 3);  // the backdrop at least

    for (const int width : { 566, 800, 1100, 1400, 1700, 2000, 2360, 1888 })
    {
        resize (width);
        paintToImage (*editor);
        EXPECT_LE (qm::imageCacheBytes(), 2 * oneSize) << width;
    }
    EXPECT_EQ (oneSize, qm::imageCacheBytes());
    EXPECT_EQ (2, qm::imageLoaderStats().sizedCopies);  // the backdrop and the orbit's field
}
} // namespace
