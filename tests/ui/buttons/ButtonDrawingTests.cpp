// Text buttons in their looks, their text and chevrons, and toggle switches, painted through
// the editor's look-and-feel.

#include "ui/GlyphRecorder.h"
#include "ui/KnobProbe.h"
#include "ui/UiTestHelpers.h"

#include "ui/foundation/ComponentProperties.h"
#include "ui/lookandfeel/LumoraLookAndFeel.h"
#include "ui/foundation/Theme.h"

#include <gtest/gtest.h>

namespace
{
using qm::test::recordGlyphs;

struct Bench
{
    Bench() { root.setLookAndFeel (&look); root.setSize (400, 100); }
    ~Bench() { root.setLookAndFeel (nullptr); }

    juce::Image paint (juce::Component& c)
    {
        if (c.getParentComponent() == nullptr)
            root.addAndMakeVisible (c);
        juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
        juce::Graphics g (image);
        c.paintEntireComponent (g, true);
        return image;
    }

    lumora::LookAndFeel look { qm::theme::accent };
    juce::Component root;
};

TEST (ButtonDrawing, CornersFollowTheConnectedEdges)
{
    Bench bench;
    const struct { int edges; bool topLeftRound, topRightRound; const char* what; } cases[] = {
        { 0, true, true, "standalone pill" },
        { juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight, false, false, "middle segment" },
        { juce::Button::ConnectedOnRight, true, false, "first segment" },
        { juce::Button::ConnectedOnLeft, false, true, "last segment" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::TextButton button;
        button.setSize (80, 20);
        button.setConnectedEdges (c.edges);
        const auto image = bench.paint (button);
        EXPECT_EQ (image.getPixelAt (1, 1).getAlpha() < 60, c.topLeftRound);
        EXPECT_EQ (image.getPixelAt (78, 1).getAlpha() < 60, c.topRightRound);
        EXPECT_GT (image.getPixelAt (40, 10).getAlpha(), 200);
    }

    // A pill's radius is half its height: 10 pixels in from the end the body is full height.
    juce::TextButton pill;
    pill.setSize (80, 20);
    const auto image = bench.paint (pill);
    EXPECT_GT (image.getPixelAt (10, 2).getAlpha(), 200);
    EXPECT_LT (image.getPixelAt (2, 2).getAlpha(), 60);
}

TEST (ButtonDrawing, StandaloneButtonsKeepAOnePixelLip)
{
    Bench bench;
    juce::Component header;
    bench.root.addAndMakeVisible (header);
    header.setBounds (0, 0, 400, 40);
    qm::markOnDark (header);  // flat bodies: nothing but the body below the button

    for (const bool connected : { false, true })
    {
        SCOPED_TRACE (connected ? "connected" : "standalone");
        juce::TextButton button;
        header.addAndMakeVisible (button);
        button.setBounds (0, 0, 80, 24);
        button.setConnectedEdges (connected ? juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight : 0);
        const auto image = bench.paint (button);
        EXPECT_GT (image.getPixelAt (40, 21).getAlpha(), 200);
        EXPECT_EQ (image.getPixelAt (40, 23).getAlpha() > 60, connected) << "body 22 high alone, 23 in a row";
    }
}

TEST (ButtonDrawing, DisabledButtons)
{
    Bench bench;
    juce::TextButton on, off;
    for (auto* b : { &on, &off })
    {
        b->setSize (80, 24);
        b->setEnabled (false);
    }
    on.setToggleState (true, juce::dontSendNotification);

    const auto lit = bench.paint (on).getPixelAt (40, 12);
    EXPECT_EQ (lit.getAlpha(), 255) << "an on button keeps its tinted well at full alpha";
    EXPECT_LE (qm::test::brightness (lit), qm::test::brightness (qm::theme::well.interpolatedWith (qm::theme::accent, 0.1f)) + 2.0f);
    EXPECT_GT (lit.getRed(), lit.getBlue());

    juce::TextButton enabledOff;
    enabledOff.setSize (80, 24);
    const int full = bench.paint (enabledOff).getPixelAt (40, 6).getAlpha();
    const int faded = bench.paint (off).getPixelAt (40, 6).getAlpha();
    EXPECT_EQ (full, 255);
    EXPECT_LT (faded, 180) << "an off button is drawn at 45 % alpha";
}

TEST (ButtonDrawing, ChevronsAreDrawnAndDropWhenPressed)
{
    Bench bench;
    const auto paintText = [&] (const char* text, bool down)
    {
        juce::TextButton button (text);
        bench.root.addAndMakeVisible (button);
        button.setSize (40, 40);
        return recordGlyphs (40, 40, [&] (juce::Graphics& g)
        {
            bench.look.drawButtonText (g, button, false, down);
        });
    };
    EXPECT_TRUE (paintText (">", false).empty()) << "a chevron, not a glyph";
    EXPECT_TRUE (paintText ("<", false).empty());
    EXPECT_EQ (paintText (">>", false).size(), 2u);

    const auto lowestInk = [&] (bool down)
    {
        juce::TextButton button (">");
        bench.root.addAndMakeVisible (button);
        button.setSize (40, 40);
        juce::Image image (juce::Image::ARGB, 40, 40, true);
        {
            juce::Graphics g (image);
            bench.look.drawButtonText (g, button, false, down);
        }
        int lowest = -1;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                if (image.getPixelAt (x, y).getAlpha() > 128)
                    lowest = y;
        return lowest;
    };
    EXPECT_EQ (lowestInk (true), lowestInk (false) + 1);
}

TEST (ButtonDrawing, ChoiceButtonsUseNarrowInsetsAndNeverSqueeze)
{
    qm::LookAndFeel look (qm::theme::accent);

    for (const bool compact : { true, false })
    {
        SCOPED_TRACE (compact ? "choice button" : "plain button");
        juce::TextButton button ("Constellation mode");
        button.setSize (70, 36);
        button.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
        if (compact)
            button.getProperties().set (qm::props::compactChoice, true);

        const auto glyphs = recordGlyphs (70, 36, [&] (juce::Graphics& g) { look.drawButtonText (g, button, false, false); });
        ASSERT_FALSE (glyphs.empty());
        EXPECT_NEAR (glyphs.front().origin.x, compact ? 3.0f : 8.0f, 1.5f) << "the fitted text starts at the inset";

        float minScale = 1.0f;
        for (const auto& glyph : glyphs)
            minScale = juce::jmin (minScale, glyph.horizontalScale);
        if (compact)
        {
            EXPECT_FLOAT_EQ (minScale, 1.0f);
        }
        else
        {
            EXPECT_LT (minScale, 1.0f) << "a plain button squeezes a text that does not fit";
        }
    }
}

TEST (ButtonDrawing, ToggleSwitchSitsLeftOfItsTextOrCentredWithout)
{
    Bench bench;
    juce::ToggleButton withText ("Sync"), bare;
    withText.setSize (100, 20);
    bare.setSize (100, 20);
    bench.root.addAndMakeVisible (withText);

    const float sw = 1.8f * 12.4f;
    const auto glyphs = recordGlyphs (100, 20, [&] (juce::Graphics& g) { withText.paintEntireComponent (g, true); });
    ASSERT_FALSE (glyphs.empty());
    EXPECT_NEAR (glyphs.front().origin.x, (float) juce::roundToInt (sw + 9.0f), 0.01f) << "7 pixels after the switch";

    const auto image = bench.paint (bare);
    const auto inkAt = [&] (int x) { return image.getPixelAt (x, 10).getAlpha() > 100; };
    EXPECT_FALSE (inkAt (juce::roundToInt (50.0f - sw / 2.0f) - 2));
    EXPECT_TRUE (inkAt (juce::roundToInt (50.0f - sw / 2.0f) + 2));
    EXPECT_TRUE (inkAt (juce::roundToInt (50.0f + sw / 2.0f) - 2));
    EXPECT_FALSE (inkAt (juce::roundToInt (50.0f + sw / 2.0f) + 2));
    EXPECT_TRUE (recordGlyphs (100, 20, [&] (juce::Graphics& g) { bare.paintEntireComponent (g, true); }).empty());

    // On: the thumb moves to the right end and the switch fills with the accent.
    bare.setToggleState (true, juce::dontSendNotification);
    const auto lit = bench.paint (bare);
    const auto fillAt = lit.getPixelAt (juce::roundToInt (50.0f - sw / 2.0f) + 3, 10);
    EXPECT_GT (fillAt.getRed(), 150);
}

} // namespace
