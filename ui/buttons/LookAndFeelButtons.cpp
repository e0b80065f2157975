// The button methods of qm::LookAndFeel: text-button bodies in their several looks, button
// text, toggle switches and the toggle width rule.

#include "ui/lookandfeel/LookAndFeel.h"

#include "ui/Compat.h"
#include "ui/foundation/ComponentProperties.h"
#include "ui/foundation/Fonts.h"
#include "ui/foundation/Theme.h"

#include <cmath>

namespace qm
{
namespace
{
struct Corners
{
    // True where the corner is rounded; false squares it so the button meets its neighbour flush.
    bool topLeft, topRight, bottomLeft, bottomRight;
};

// Every shape of a button body: a rounded rectangle whose corners are rounded only where
// neither of their edges joins a neighbour.
juce::Path roundedRect (juce::Rectangle<float> r, float corner, Corners c)
{
    juce::Path path;
    path.addRoundedRectangle (r.getX(), r.getY(), r.getWidth(), r.getHeight(), corner, corner,
                              c.topLeft, c.topRight, c.bottomLeft, c.bottomRight);
    return path;
}

juce::ColourGradient vertical (juce::Colour top, float y0, juce::Colour bottom, float y1)
{
    // Both ends have x = 0, so the gradient varies with y only and is uniform across the width.
    return juce::ColourGradient (top, 0.0f, y0, bottom, 0.0f, y1, false);
}

float brightness (juce::Colour c)
{
    const float r = c.getFloatRed(), g = c.getFloatGreen(), b = c.getFloatBlue();
    // Weighted brightness that counts green most and blue least; pure white gives sqrt(0.241 +
    // 0.691 + 0.068) = 1. drawButtonText compares it with 0.55 to choose dark or light lettering.
    return std::sqrt (0.241f * r * r + 0.691f * g * g + 0.068f * b * b);
}

juce::Font toggleTextFont (float h)
{
    // The size is 0.62 of the height, capped at 12.5 per 22 pixels of height and kept within 9 to
    // 30. A 22-pixel toggle gets min(13.64, 12.5) = 12.5.
    return makeFont (regularTypeface(), juce::jlimit (9.0f, 30.0f, juce::jmin (0.62f * h, juce::jmax (h / 22.0f, 1.0f) * 12.5f)));
}
} // namespace

void LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                                        bool highlighted, bool down)
{
    const float w = (float) button.getWidth(), h = (float) button.getHeight();
    const bool on = button.getToggleState();
    const int edges = button.getConnectedEdgeFlags();
    const bool connected = edges != 0;
    const bool dark = isOnDark (&button);
    const bool enabled = button.isEnabled();
    // a scales the alpha of most fills below, so a disabled button draws at 45 %; the
    // on-but-disabled branch and the focus ring do not use it.
    const float a = enabled ? 1.0f : 0.45f;

    const bool left = (edges & juce::Button::ConnectedOnLeft) != 0, right = (edges & juce::Button::ConnectedOnRight) != 0;
    const bool top = (edges & juce::Button::ConnectedOnTop) != 0, bottom = (edges & juce::Button::ConnectedOnBottom) != 0;
    // A corner is rounded only when neither of its two edges is connected, so a middle segment
    // joined left and right is square all round.
    const Corners corners { ! (left || top), ! (right || top), ! (left || bottom), ! (right || bottom) };
    // Joined segments get a radius of at most 6, while a free button is a full capsule with a
    // radius of half its height.
    const float r = connected ? juce::jmin (0.3f * h, 6.0f) : 0.5f * h;
    // m is the body height: a free button leaves two pixels below it for its shadows, and a joined
    // one leaves one.
    const float m = connected ? juce::jmax (h - 1.0f, 0.0f) : juce::jmax (h - 2.0f, 0.0f);
    const juce::Rectangle<float> main { 0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), m };
    const juce::Rectangle<float> whole { 0.0f, 0.0f, w, h };

    const auto shape = [&] (juce::Rectangle<float> rect) { return roundedRect (rect, r, corners); };
    const auto innerOutline = [&] (juce::Colour colour)
    {
        g.setColour (colour);
        g.strokePath (shape ({ 1.0f, 1.0f, juce::jmax (w - 2.0f, 0.0f), juce::jmax (m - 1.0f, 0.0f) }),
                      juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    };
    const auto fill = [&] (juce::Rectangle<float> rect) { g.fillPath (shape (rect)); };

    // On a dark ground the body is flat: accent when on, control colour when off, darker while
    // pressed and brighter while hovered. The early return also skips the focus ring.
    if (dark)
    {
        auto body = on ? theme::accent : theme::control;
        body = down ? body.darker (0.15f) : highlighted ? body.brighter (0.12f) : body;
        g.setColour (body.withMultipliedAlpha (a));
        fill (main);
        innerOutline (juce::Colours::white.withAlpha (0.08f * a));
        return;
    }

    // A colour set on the button only takes over for its own state, so an on button that has only
    // an off colour still falls through to the themed looks.
    const bool ownOn = on && button.isColourSpecified (juce::TextButton::buttonOnColourId);
    const bool ownOff = ! on && button.isColourSpecified (juce::TextButton::buttonColourId);

    if (ownOn || ownOff)
    {
        auto body = ownOn ? button.findColour (juce::TextButton::buttonOnColourId) : background;
        body = down ? body.darker (0.12f) : highlighted ? body.brighter (0.08f) : body;
        g.setColour (body.withMultipliedAlpha (a));
        fill (main);
        innerOutline (juce::Colours::black.withAlpha (0.576f * a));
    }
    else if (! on && ! connected && ! down)
    {
        // A raised button.
        g.setColour (juce::Colours::black.withAlpha (0.22f * a));
        // Two offset dark copies under the body make a soft drop shadow, with the farther copy
        // fainter.
        fill (main.withPosition (1.1f, 2.3f));
        g.setColour (juce::Colours::black.withAlpha (0.38f * a));
        fill (main.withPosition (0.8f, 1.4f));

        const float lift = highlighted ? 0.03f : 0.0f;
        g.setGradientFill (vertical (juce::Colour (0xff2a2b31).brighter (lift).withMultipliedAlpha (a), 0.5f,
                                     juce::Colour (0xff1c1d22).brighter (lift).withMultipliedAlpha (a), m + 0.5f));
        fill (main);
        innerOutline ((highlighted ? theme::warmGrey.withAlpha (0.7f) : juce::Colour (0xff3a3a3d)).withMultipliedAlpha (a));

        juce::Graphics::ScopedSaveState saved (g);
        // Clipping to an inset shape keeps the top sheen inside the outline; the sheen fades out
        // by 45 % of the body height.
        g.reduceClipRegion (shape ({ 1.5f, 1.5f, juce::jmax (w - 3.0f, 0.0f), juce::jmax (m - 2.0f, 0.0f) }));
        g.setGradientFill (vertical (juce::Colours::white.withAlpha (0.1f * a), 0.5f, juce::Colours::white.withAlpha (0.0f), 0.45f * m + 0.5f));
        fill (main);
    }
    else if (! on && connected)
    {
        // A segment of a joined row, held down or not.
        g.setColour ((highlighted ? theme::well.brighter (0.04f) : theme::well).withMultipliedAlpha (a));
        // A joined off segment is a recessed well: the whole rectangle with an outline and a dark
        // shade along its top, at most 5 pixels deep.
        fill (whole);
        g.setColour (theme::line.withMultipliedAlpha (a));
        g.strokePath (shape ({ 0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f) }), juce::PathStrokeType (1.0f));

        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (shape ({ 1.0f, 1.0f, juce::jmax (w - 2.0f, 0.0f), juce::jmax (h - 2.0f, 0.0f) }));
        g.setGradientFill (vertical (juce::Colours::black.withAlpha (0.34f * a), 0.0f, juce::Colours::transparentBlack, juce::jmin (0.3f * h, 5.0f)));
        fill (whole);
    }
    else if (on && ! enabled)
    {
        // On but disabled: a tinted well at full alpha, so the choice still reads.
        const auto rect = connected ? whole : main;
        // Joined segments fill the whole rectangle and free ones only the body; the outline is
        // inset by 0.75 so its one-pixel stroke stays inside.
        g.setColour (theme::well.interpolatedWith (theme::accent, 0.1f));
        fill (rect);
        g.setColour (theme::accent.withAlpha ((juce::uint8) 0x73));
        g.strokePath (shape (rect.reduced (0.75f)), juce::PathStrokeType (1.0f));
    }
    else
    {
        // Lit amber, or an off button held down.
        const auto T = on ? juce::Colour (highlighted ? 0xffefc497 : 0xffe5b484) : juce::Colour (0xff15161a);
        const auto B = on ? juce::Colour (0xff96552d) : juce::Colour (0xff1c1d22);

        if (! connected)
        {
            g.setColour (juce::Colours::white.withAlpha (0.07f * a));
            fill (main.translated (0.0f, 1.0f));
        }

        g.setGradientFill (vertical (T.withMultipliedAlpha (a), 0.5f, B.withMultipliedAlpha (a), m + 0.5f));
        fill (main);

        {
            juce::Graphics::ScopedSaveState saved (g);
            g.reduceClipRegion (shape (main));

            // A lit button gets a gloss over its top half and a bright one-pixel line at its top;
            // a pressed off button gets a 4-pixel inner shadow instead.
            if (on)
            {
                g.setGradientFill (vertical (juce::Colours::white.withAlpha (0.22f * a), 0.5f, juce::Colours::white.withAlpha (0.0f), 0.5f * m + 0.5f));
                g.fillRect (juce::Rectangle<float> (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (0.5f * m, 0.0f)));
                g.setColour (juce::Colour (0x00f3c08e).withAlpha (0.8f * a));
                g.fillRect (juce::Rectangle<float> (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), 1.0f));
            }
            else
            {
                g.setGradientFill (vertical (juce::Colours::black.withAlpha (0.22f * a), 0.5f, juce::Colours::transparentBlack, 4.5f));
                g.fillRect (juce::Rectangle<float> (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), 4.0f));
            }
        }

        innerOutline ((on ? theme::accentDeep.darker (0.25f) : theme::warmGrey).withMultipliedAlpha (0.8f * a));
    }

    if (button.hasKeyboardFocus (false))
    {
        g.setColour (theme::accent);
        g.strokePath (shape ({ 0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f) }), juce::PathStrokeType (1.2f));
    }
}

void LookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool down)
{
    const int w = button.getWidth(), h = button.getHeight();
    const bool on = button.getToggleState();
    const bool dark = isOnDark (&button);
    const bool enabled = button.isEnabled();
    const bool connected = button.getConnectedEdgeFlags() != 0;

    juce::Colour colour;

    // The button's own text colours win first. Next, an own on-colour picks near-black or theme
    // text by its brightness, so lettering stays readable on light fills.
    if (on && button.isColourSpecified (juce::TextButton::textColourOnId))
        colour = button.findColour (juce::TextButton::textColourOnId);
    else if (! on && button.isColourSpecified (juce::TextButton::textColourOffId))
        colour = button.findColour (juce::TextButton::textColourOffId);
    else if (on && button.isColourSpecified (juce::TextButton::buttonOnColourId))
        colour = brightness (button.findColour (juce::TextButton::buttonOnColourId)) > 0.55f ? juce::Colour (0xff111215) : theme::text;
    else if (dark)
        colour = theme::text;
    else if (on)
        colour = juce::Colour (0xff1c130c);
    else
        colour = theme::text;

    // A disabled lit button off the dark ground switches to muted text instead of fading; every
    // other disabled button keeps its colour at half alpha.
    if (on && ! enabled && ! dark)
        colour = theme::textMuted;

    if (! enabled && ! (on && ! dark))
        colour = colour.withMultipliedAlpha (0.5f);

    g.setColour (colour);
    const auto text = button.getButtonText();

    // These two texts are drawn as stroked chevrons scaled to the button instead of as letters,
    // and they drop a pixel while pressed.
    if (text == "<" || text == ">")
    {
        const float s = 0.16f * (float) juce::jmin (w, h);
        const float v = text == "<" ? -1.0f : 1.0f;
        const float cx = (float) w / 2.0f, cy = (float) h / 2.0f + (down ? 1.0f : 0.0f);
        juce::Path chevron;
        chevron.startNewSubPath (cx - v * s / 2.0f, cy - s);
        chevron.lineTo (cx + v * s / 2.0f, cy);
        chevron.lineTo (cx - v * s / 2.0f, cy + s);
        g.strokePath (chevron, juce::PathStrokeType (juce::jmax (0.32f * s, 1.4f), juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        return;
    }

    const bool compact = button.getProperties().getWithDefault (props::compactChoice, false);
    // A compact choice keeps an inset of one pixel per 12 of height, at least one; other buttons
    // take half the height, up to 8. A 24-pixel button gets 2 or 8.
    const int inset = compact ? juce::jmax (1, juce::roundToInt ((float) h / 12.0f)) : juce::jmin (h / 2, 8);
    int textHeight = juce::jmax (h - 2, 0);

    // A free button off the dark ground loses one more text pixel, matching its body, which is a
    // pixel shorter than a joined one.
    if (! connected && ! dark)
        textHeight = juce::jmax (textHeight - 1, 0);

    g.setFont (getTextButtonFont (button, h));
    // Compact choices allow no horizontal squashing (minimum scale 1), so long labels are cut
    // short; other buttons may shrink to 80 %.
    g.drawFittedText (readableLabel (text), inset, 1 + (down ? 1 : 0), juce::jmax (w - 2 * inset, 0), textHeight,
                      juce::Justification::centred, 1, compact ? 1.0f : 0.8f);
}

void LookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool)
{
    const float w = (float) button.getWidth(), h = (float) button.getHeight();
    const bool on = button.getToggleState();
    const bool hasText = button.getButtonText().isNotEmpty();
    const float a = button.isEnabled() ? 1.0f : 0.45f;

    // The track height is 0.62 of the button height, kept within 8 to 14. Its width is 1.8 times
    // that, but no more than the button width less 2. A 20-pixel toggle gets a 12.4 by 22.32
    // track.
    const float sh = juce::jmax (8.0f, juce::jmin (0.62f * h, 14.0f));
    const float sw = juce::jmin (w - 2.0f, 1.8f * sh);
    // With text the track sits near the left edge and the label follows it; without text it is
    // centred.
    const juce::Rectangle<float> track { hasText ? 2.0f : w / 2.0f - sw / 2.0f, h / 2.0f - sh / 2.0f, sw, sh };
    const float corner = sh / 2.0f;
    const auto tick = button.isColourSpecified (juce::ToggleButton::tickColourId) ? button.findColour (juce::ToggleButton::tickColourId)
                                                                                  : theme::accent;

    g.setColour ((on ? tick : theme::controlEdge).withMultipliedAlpha (a));
    g.fillRoundedRectangle (track, corner);
    g.setColour ((on ? tick.darker (0.35f) : highlighted ? theme::warmGrey : juce::Colour (0xff3e3d3c)).withMultipliedAlpha (a));
    g.drawRoundedRectangle (track.reduced (0.5f), corner, 1.0f);

    const float thumb = sh - 3.0f;
    // The thumb sits 1.5 pixels inside the track, at the right end when on and the left end when
    // off, with a dark shadow 0.8 below it.
    const float tx = on ? track.getRight() - 1.5f - thumb : track.getX() + 1.5f;
    const float ty = track.getY() + 1.5f;
    g.setColour (juce::Colours::black.withAlpha (0.8f * a));
    g.fillEllipse (tx, ty + 0.8f, thumb, thumb);
    g.setGradientFill (vertical (juce::Colour (0xff2b2c31).withMultipliedAlpha (a), ty, juce::Colour (0xff111215).withMultipliedAlpha (a), ty + thumb));
    g.fillEllipse (tx, ty, thumb, thumb);

    if (button.hasKeyboardFocus (false))
    {
        g.setColour (theme::accent);
        g.drawRoundedRectangle (track.expanded (2.0f), corner + 2.0f, 1.0f);
    }

    if (hasText)
    {
        g.setColour (button.findColour (juce::ToggleButton::textColourId).withMultipliedAlpha (a));
        g.setFont (toggleTextFont (h));
        g.drawFittedText (button.getButtonText(), juce::roundToInt (sw + 9.0f), 0, juce::roundToInt (juce::jmax (w - sw - 9.0f, 0.0f)),
                          juce::roundToInt (h), juce::Justification::centredLeft, 1, 0.8f);
    }
}

void LookAndFeel::changeToggleButtonWidthToFitText (juce::ToggleButton& button)
{
    const auto width = compat::getStringWidth (makeFont (regularTypeface(), 12.5f), button.getButtonText());
    // The label is measured in a fixed 12.5-point font, the size toggleTextFont gives a
    // 22-pixel-high toggle, and 36 pixels are added for the switch and the gap.
    button.setSize (juce::roundToInt (width) + 36, button.getHeight());
}

} // namespace qm
