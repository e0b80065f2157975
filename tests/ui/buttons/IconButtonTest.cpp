/*
 * Checks the painting of IconButton. Every icon number is painted in each enabled, toggled,
 * highlighted and dark-ground state, pressed and unpressed. The test counts opaque pixels inside
 * and outside the icon box, allowing a margin for the stroke, and checks that the most opaque
 * pixel has the colour the theme expects. Further tests pin the box geometry with worked numbers
 * and check that icon numbers outside the set paint nothing.
 */
#include "ui/foundation/ComponentProperties.h"
#include "ui/buttons/IconButton.h"
#include "ui/foundation/Theme.h"

#include "ui/UiTestHelpers.h"

#include <gtest/gtest.h>

namespace
{
// Makes the protected paintButton callable, and inherits the constructors.
struct Probe : qm::IconButton
{
    using qm::IconButton::IconButton;
    using qm::IconButton::paintButton;
};

struct Ink
{
    int inside = 0;         // inked pixels inside the icon box grown by half a stroke
    int outside = 0;        // inked pixels anywhere else
    juce::Colour strongest; // the most opaque inked pixel
};

// Paints the button into a transparent image and splits its inked pixels into those inside and
// outside the allowed box. For a 40×40 button the stroke is max(0.075·40, 1.2) = 3, so the box
// grows by 3/2 + 1 = 2.5 px before it is rounded out to whole pixels.
Ink paintIcon (Probe& button, bool highlighted, bool down)
{
    const auto w = button.getWidth();
    const auto h = button.getHeight();
    const auto image = qm::test::paintInto (w, h, juce::Colours::transparentBlack,
                                            [&] (juce::Graphics& g) { button.paintButton (g, highlighted, down); });

    const auto size = (float) juce::jmin (w, h);
    const auto stroke = juce::jmax (0.075f * size, 1.2f);
    const auto allowed = Probe::iconBox ((float) w, (float) h, down).expanded (stroke / 2.0f + 1.0f).getSmallestIntegerContainer();

    const auto none = juce::Colours::transparentBlack;
    Ink ink;
    ink.inside = qm::test::countInk (image, allowed, none, 0);
    // Ink outside is the total over the whole image minus the ink inside the allowed box.
    ink.outside = qm::test::countInk (image, image.getBounds(), none, 0) - ink.inside;
    // By opacity, not by distance: a barely covered pixel unpremultiplies to any colour.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (const auto c = image.getPixelAt (x, y); c.getAlpha() > ink.strongest.getAlpha())
                ink.strongest = c;
    return ink;
}

// Same hue as the wanted colour, and at least its opacity (translucent strokes that cross
// build up more).
bool sameColour (juce::Colour a, juce::Colour b)
{
    // Each channel may differ by 3. If the wanted colour is opaque, the pixel must be at least 252
    // alpha. If it is translucent, the pixel must stay below 250, so an opaque stroke cannot pass
    // for a translucent one.
    const auto close = [] (int x, int y) { return std::abs (x - y) <= 3; };
    return close (a.getRed(), b.getRed()) && close (a.getGreen(), b.getGreen()) && close (a.getBlue(), b.getBlue())
           && a.getAlpha() + 3 >= b.getAlpha() && (b.getAlpha() < 255 ? a.getAlpha() < 250 : a.getAlpha() >= 252);
}
} // namespace

TEST (IconButton, EveryIconInksItsBoxOnlyInEachStateColour)
{
    struct State
    {
        const char* what;
        bool dark, enabled, toggled, highlighted;
        juce::Colour expected;
    };
    // Each state pairs with the colour its strokes must have. The disabled states expect
    // translucent colours.
    const State states[] = {
        { "resting", false, true, false, false, qm::theme::textSoft },
        { "highlighted", false, true, false, true, qm::theme::text },
        { "toggled on", false, true, true, false, qm::theme::text },
        { "disabled and highlighted", false, false, false, true, qm::theme::textDim.withAlpha ((juce::uint8) 0x80) },
        { "resting on dark", true, true, false, false, qm::theme::text },
        { "toggled on dark", true, true, true, false, juce::Colours::white },
        { "disabled on dark", true, false, true, false, qm::theme::helpText.withAlpha ((juce::uint8) 0x66) },
    };

    for (const auto& state : states)
        for (int icon = 0; icon < qm::IconButton::iconCount; ++icon)
        {
            SCOPED_TRACE (juce::String (state.what) + ", icon " + juce::String (icon));
            juce::Component ground;
            ground.setBounds (0, 0, 60, 60);
            // The dark mark goes on the parent, so the button must find it through its ancestors.
            if (state.dark)
                qm::markOnDark (ground);

            Probe button ("b", icon);
            button.setBounds (10, 10, 40, 40);
            ground.addAndMakeVisible (button);
            button.setEnabled (state.enabled);
            button.setToggleState (state.toggled, juce::dontSendNotification);

            // The box moves when the button is down, so the allowed area is recomputed for each
            // pressed state.
            for (const bool down : { false, true })
            {
                const auto ink = paintIcon (button, state.highlighted, down);
                // More than 20 inked pixels, so an icon that paints almost nothing still fails.
                EXPECT_GT (ink.inside, 20);
                EXPECT_EQ (ink.outside, 0);
                EXPECT_TRUE (sameColour (ink.strongest, state.expected))
                    << ink.strongest.toDisplayString (true) << " wanted " << state.expected.toDisplayString (true);
            }
        }
}

TEST (IconButton, BoxIsCentredInTheSquareAndDropsHalfAPixelWhenDown)
{
    // The box is 0.56 of the shorter side, 10 → 5.6, centred: x = (10 − 5.6)/2 = 2.2 and y = (40 −
    // 5.6)/2 = 17.2. When down it drops 0.5 to 17.7.
    const auto box = qm::IconButton::iconBox (10.0f, 40.0f, false);
    EXPECT_FLOAT_EQ (box.getWidth(), 5.6f);
    EXPECT_FLOAT_EQ (box.getHeight(), 5.6f);
    EXPECT_FLOAT_EQ (box.getX(), 2.2f);
    EXPECT_FLOAT_EQ (box.getY(), 17.2f);
    EXPECT_FLOAT_EQ (qm::IconButton::iconBox (10.0f, 40.0f, true).getY(), 17.7f);
}

TEST (IconButton, NumbersOutsideTheSetPaintNothing)
{
    // Negative and large icon numbers must leave the whole image untouched.
    for (const int icon : { -1, 13, 99 })
    {
        Probe button ("b", icon);
        button.setBounds (0, 0, 30, 30);
        const auto ink = paintIcon (button, true, false);
        EXPECT_EQ (ink.inside + ink.outside, 0) << icon;
    }
}
