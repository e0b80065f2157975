// The window's painted background is kept between repaints and the shared picture caches keep
// only what the current size needs.

#include "ViewTestSupport.h"

#include "editor/SamplerHalcyraEditor.h"
#include "ui/foundation/CacheProbes.h"
#include "ui/foundation/EmbeddedResources.h"
#include "ui/foundation/ImageCaches.h"
#include "ui/foundation/SoftwareRenderer.h"

#include <gtest/gtest.h>

namespace
{
using halcyra_test::paintToImage;
using sampler_halcyra::SamplerHalcyraEditor;
using sampler_halcyra::ViewSnapshot;

struct PictureCacheFixture : halcyra_test::ViewFixture, ::testing::Test
{
    std::unique_ptr<SamplerHalcyraEditor> editor = std::make_unique<SamplerHalcyraEditor> (*processor);

    // The orbit and the heads view, in the editor's order.
    std::vector<qm::AnimatedComponent*> headViews() const
    {
        std::vector<qm::AnimatedComponent*> views;
        for (auto* child : editor->getChildren())
            if (auto* view = dynamic_cast<qm::AnimatedComponent*> (child))
                views.push_back (view);
        return views;
    }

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

// The editor painted at a device scale over a colour nothing else draws, within a clip (empty:
// the whole window), as a repaint of that area paints it: through JUCE's renderer, or through the
// one the look-and-feel gives the window's peer.
juce::Image paintWithin (SamplerHalcyraEditor& editor, float scale, juce::Rectangle<int> clip, bool windowRenderer = false)
{
    juce::Image image (juce::Image::ARGB, (int) std::lround ((float) editor.getWidth() * scale),
                       (int) std::lround ((float) editor.getHeight() * scale), true);
    image.clear (image.getBounds(), juce::Colour (0xffff00ff));
    const auto context = windowRenderer
                             ? editor.getLookAndFeel().createGraphicsContext (image, {}, juce::RectangleList<int> (image.getBounds()))
                             : std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (image);
    juce::Graphics g (*context);
    g.addTransform (juce::AffineTransform::scale (scale));
    if (! clip.isEmpty())
        g.reduceClipRegion (clip);
    editor.paintEntireComponent (g, false);
    return image;
}

int changedPixels (const juce::Image& a, const juce::Image& b)
{
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                ++count;
    return count;
}

// The orbit and the heads view are opaque and paint the window's background under themselves:
// the window is the same, pixel for pixel, as when the editor painted it beneath them, whether
// the whole window repaints or one view alone, at whole and fractional scales and odd sizes.
TEST_F (PictureCacheFixture, OpaqueViewsPaintWhatLiesBeneathThemExactly)
{
    const auto views = headViews();
    ASSERT_EQ (2u, views.size());

    ViewSnapshot frame;
    frame.newestVoice = 1;
    for (int head = 0; head < 4; ++head)
        for (int voice = 0; voice < 2; ++voice)
            frame.markers[(size_t) frame.markerCount++] = halcyra_test::makeMarker (
                head, voice, 0.2f * (float) head + 0.05f + 0.3f * (float) voice, 0.2f * (float) head, 0.2f * (float) head + 0.15f,
                0.5f, false, head == 3);
    frame.outputPeak = 0.4f;
    publish (frame);
    for (auto* view : views)
        view->update (1.0 / 30.0);

    const auto paintBoth = [&] (float scale, juce::Rectangle<int> clip)
    {
        const auto opaque = paintWithin (*editor, scale, clip);
        for (auto* view : views)
        {
            view->setOpaque (false);
            view->paintBeneath = nullptr;
        }
        const auto beneath = paintWithin (*editor, scale, clip);
        for (auto* view : views)
            editor->makeOpaqueOnBackground (*view);
        return std::pair { opaque, beneath };
    };

    for (const auto& [width, scale] : { std::pair { 944, 1.0f }, { 944, 1.5f }, { 944, 2.0f }, { 1017, 1.0f },
                                        { 1017, 1.5f }, { 701, 1.25f }, { 1333, 1.75f } })
    {
        resize (width);
        for (auto* view : views)
        {
            ASSERT_TRUE (view->isOpaque());
            // Nothing the editor holds lies under a view but its background picture.
            for (auto* other : editor->getChildren())
            {
                if (other == view)
                    break;
                EXPECT_FALSE (other->isVisible() && other->getBounds().intersects (view->getBounds()))
                    << other->getName() << " " << width;
            }
        }

        for (const auto& clip : { juce::Rectangle<int>(), views[0]->getBounds(), views[1]->getBounds(),
                                  views[1]->getBounds().reduced (7, 5).translated (3, 2) })
        {
            const auto [opaque, beneath] = paintBoth (scale, clip);
            EXPECT_EQ (0, changedPixels (opaque, beneath)) << width << " at " << scale << ", " << clip.toString();
        }
    }

    // A head switched off redraws the orbit's rings and the window's picture: what the views
    // composed before is not shown again.
    resize (944);
    paintWithin (*editor, 1.0f, {});
    setHeadOn (2, false);
    editor->timerCallback();
    const auto [opaque, beneath] = paintBoth (1.0f, views[0]->getBounds());
    EXPECT_EQ (0, changedPixels (opaque, beneath));
}

// The window's renderer paints the editor as JUCE's does, pixel for pixel: with the views
// opaque or layered over the window, their loop spans faint and strong, at whole and fractional
// scales, the whole window or one view repainted.
TEST_F (PictureCacheFixture, TheWindowsRendererPaintsTheEditorAsJucesDoes)
{
    ASSERT_NE (nullptr, dynamic_cast<qm::SoftwareRenderer*> (
                            editor->getLookAndFeel().createGraphicsContext (juce::Image (juce::Image::ARGB, 4, 4, true), {}, { { 0, 0, 4, 4 } }).get()));

    const auto views = headViews();
    ASSERT_EQ (2u, views.size());

    ViewSnapshot frame;
    frame.newestVoice = 2;
    for (int head = 0; head < 6; ++head)
        for (int voice = 0; voice < 3; ++voice)
            frame.markers[(size_t) frame.markerCount++] = halcyra_test::makeMarker (
                head, voice, 0.13f * (float) head + 0.1f * (float) voice, 0.15f * (float) head, 0.15f * (float) head + 0.3f + 0.1f * (float) voice,
                0.1f + 0.15f * (float) head, voice == 1, head == 4);
    frame.outputPeak = 0.7f;
    publish (frame);
    for (auto* view : views)
        view->update (1.0 / 30.0);

    for (const bool layered : { false, true })
    {
        for (auto* view : views)
        {
            if (layered)
            {
                view->setOpaque (false);
                view->paintBeneath = nullptr;
            }
            else
            {
                editor->makeOpaqueOnBackground (*view);
            }
        }
        for (const auto& [width, scale] : { std::pair { 944, 1.0f }, { 944, 1.5f }, { 1017, 2.0f }, { 701, 1.25f } })
        {
            resize (width);
            for (const auto& clip : { juce::Rectangle<int>(), views[0]->getBounds(), views[1]->getBounds() })
                EXPECT_EQ (0, changedPixels (paintWithin (*editor, scale, clip), paintWithin (*editor, scale, clip, true)))
                    << (layered ? "layered, " : "opaque, ") << width << " at " << scale << ", " << clip.toString();
        }
    }
}
} // namespace
