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

// Gives components a parent carrying the lumora look-and-feel, so painting goes through the
// editor's drawing code.
struct Bench
{
    Bench() { root.setLookAndFeel (&look); root.setSize (400, 100); }
    // root drops its look-and-feel before either member is destroyed.
    ~Bench() { root.setLookAndFeel (nullptr); }

    // Adds a parentless component under root so it inherits the look-and-feel, then paints it with
    // its children into a transparent ARGB image of its own size. A component that already has a
    // parent keeps it.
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
    // A rounded corner leaves its corner pixel nearly transparent, with alpha below 60, while a
    // connected edge is drawn square with filled corners. The centre must be solid in every case.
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
        // Row 21 is inside the body either way; row 23 has ink only for a connected button.
        EXPECT_GT (image.getPixelAt (40, 21).getAlpha(), 200);
        EXPECT_EQ (image.getPixelAt (40, 23).getAlpha() > 60, connected) << "body 22 high alone, 23 in a row";
    }
}

// Each look by its body's centre and its outline, painted at four times the size on the window
// base so the outline (one pixel from 0.5 in most looks, from 0.75 when on and disabled) covers
// a whole row: row 3 is y 0.75 to 1 of the button.
TEST (ButtonDrawing, BodiesAndOutlinesFollowTheButtonsState)
{
    Bench bench;
    juce::Component header;
    bench.root.addAndMakeVisible (header);
    header.setBounds (0, 0, 400, 40);
    qm::markOnDark (header);

    // Both edges connected: a middle segment of a row.
    constexpr int row = juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight;
    // Expected colours of the body's centre and of its outline for each state; dark places the
    // button under the on-dark header.
    const struct { bool on; int edges; bool down, enabled, dark; juce::uint32 centre, outline; const char* what; } cases[] = {
        { false, 0, false, true, false, 0xff232429, 0xff3a3a3d, "raised" },
        { false, 0, true, true, false, 0xff191a1e, 0xff584e44, "pressed: dark gradient under a warm-grey outline" },
        { false, 0, true, false, false, 0xff121316, 0xff302b29, "pressed and disabled, at 45 %" },
        { false, row, false, true, false, 0xff0f1013, 0xff2d2e33, "row segment" },
        { false, row, true, true, false, 0xff0f1013, 0xff2d2e33, "row segment held down stays a segment" },
        { true, 0, false, true, false, 0xffbb8256, 0xffa06339, "lit amber" },
        { true, 0, true, true, false, 0xffbb8256, 0xffa06339, "lit amber held down" },
        { true, row, false, true, false, 0xffbd8458, 0xffa06339, "lit amber segment" },
        { true, 0, false, false, false, 0xff221a17, 0xff6d4529, "on and disabled: tinted well, faint accent outline" },
        { false, 0, true, true, true, 0xff1f2025, 0xff313236, "on dark, pressed" },
        { true, 0, false, true, true, 0xffc9783f, 0xffcd834e, "on dark, lit" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::TextButton button;
        (c.dark ? header : bench.root).addAndMakeVisible (button);
        button.setBounds (0, 0, 80, 24);
        button.setConnectedEdges (c.edges);
        button.setToggleState (c.on, juce::dontSendNotification);
        button.setEnabled (c.enabled);

        // The image is four times the button, 320 by 96, so pixel (160, 48) is the button's centre
        // (40, 12) and (160, 3) falls on the outline row.
        juce::Image image (juce::Image::ARGB, 320, 96, true);
        {
            juce::Graphics g (image);
            g.fillAll (qm::theme::background);
            g.addTransform (juce::AffineTransform::scale (4.0f));
            // Drawing only the background, with highlight off and the case's pressed state, keeps
            // text out of the sampled pixels.
            bench.look.drawButtonBackground (g, button, button.findColour (juce::TextButton::buttonColourId), false, c.down);
        }
        EXPECT_LE (qm::test::colourDistance (image.getPixelAt (160, 48), juce::Colour (c.centre)), 3)
            << image.getPixelAt (160, 48).toDisplayString (false);
        EXPECT_LE (qm::test::colourDistance (image.getPixelAt (160, 3), juce::Colour (c.outline)), 4)
            << image.getPixelAt (160, 3).toDisplayString (false);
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

    // An on button keeps full alpha even when disabled. Its centre must be no brighter than the
    // well tinted 10 % towards the accent, plus 2, and warm, with more red than blue.
    const auto lit = bench.paint (on).getPixelAt (40, 12);
    EXPECT_EQ (lit.getAlpha(), 255) << "an on button keeps its tinted well at full alpha";
    EXPECT_LE (qm::test::brightness (lit), qm::test::brightness (qm::theme::well.interpolatedWith (qm::theme::accent, 0.1f)) + 2.0f);
    EXPECT_GT (lit.getRed(), lit.getBlue());

    juce::TextButton enabledOff;
    enabledOff.setSize (80, 24);
    // Row 6 is inside the body; 45 % of 255 is about 115, well under the limit of 180.
    const int full = bench.paint (enabledOff).getPixelAt (40, 6).getAlpha();
    const int faded = bench.paint (off).getPixelAt (40, 6).getAlpha();
    EXPECT_EQ (full, 255);
    EXPECT_LT (faded, 180) << "an off button is drawn at 45 % alpha";
}

TEST (ButtonDrawing, ChevronsAreDrawnAndDropWhenPressed)
{
    Bench bench;
    // Records the glyphs drawn for a button text by the look-and-feel's drawButtonText alone.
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
    // A single ">" or "<" draws no glyph, while two together are drawn as two glyphs.
    EXPECT_EQ (paintText (">>", false).size(), 2u);

    // Returns the lowest row holding a pixel above alpha 128, or -1 if nothing is drawn; pressing
    // must move the chevron down by exactly one pixel.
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
    // Only drawButtonText is called, so the button needs no parent and no look-and-feel of its
    // own.
    qm::LookAndFeel look (qm::theme::accent);

    for (const bool compact : { true, false })
    {
        SCOPED_TRACE (compact ? "choice button" : "plain button");
        juce::TextButton button ("Constellation mode");
        button.setSize (70, 36);
        button.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
        // The compactChoice property is expected to give the 3-pixel inset instead of 8 and to
        // keep every glyph at full width.
        if (compact)
            button.getProperties().set (qm::props::compactChoice, true);

        const auto glyphs = recordGlyphs (70, 36, [&] (juce::Graphics& g) { look.drawButtonText (g, button, false, false); });
        ASSERT_FALSE (glyphs.empty());
        EXPECT_NEAR (glyphs.front().origin.x, compact ? 3.0f : 8.0f, 1.5f) << "the fitted text starts at the inset";

        // The smallest horizontal scale over all glyphs: 1 means no glyph was squeezed. In a
        // 70-pixel button, the plain look must squeeze this text.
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

    // Switch width 1.8 × 12.4 = 22.32, so the text is expected at round(22.32 + 9) = 31.
    const float sw = 1.8f * 12.4f;
    const auto glyphs = recordGlyphs (100, 20, [&] (juce::Graphics& g) { withText.paintEntireComponent (g, true); });
    ASSERT_FALSE (glyphs.empty());
    EXPECT_NEAR (glyphs.front().origin.x, (float) juce::roundToInt (sw + 9.0f), 0.01f) << "7 pixels after the switch";

    const auto image = bench.paint (bare);
    // Ink means any pixel above alpha 100 on the middle row.
    const auto inkAt = [&] (int x) { return image.getPixelAt (x, 10).getAlpha() > 100; };
    // Without text, the switch is centred on x 50 and spans about 38.84 to 61.16. There must be no
    // ink 2 pixels outside either end (37 and 63) and ink 2 pixels inside (41 and 59).
    EXPECT_FALSE (inkAt (juce::roundToInt (50.0f - sw / 2.0f) - 2));
    EXPECT_TRUE (inkAt (juce::roundToInt (50.0f - sw / 2.0f) + 2));
    EXPECT_TRUE (inkAt (juce::roundToInt (50.0f + sw / 2.0f) - 2));
    EXPECT_FALSE (inkAt (juce::roundToInt (50.0f + sw / 2.0f) + 2));
    // A bare toggle draws no glyph at all.
    EXPECT_TRUE (recordGlyphs (100, 20, [&] (juce::Graphics& g) { bare.paintEntireComponent (g, true); }).empty());

    // On: the thumb moves to the right end and the switch fills with the accent.
    bare.setToggleState (true, juce::dontSendNotification);
    const auto lit = bench.paint (bare);
    // x 42 is 3 pixels inside the left end, away from the thumb now at the right end, so the fill
    // sets the colour; red above 150 shows it is lit.
    const auto fillAt = lit.getPixelAt (juce::roundToInt (50.0f - sw / 2.0f) + 3, 10);
    EXPECT_GT (fillAt.getRed(), 150);
}

} // namespace
