/*
 * Draws each icon button's glyph from paths scaled to the button. paintButton picks a colour with
 * iconColour and a box with iconBox, then hands both to drawIcon, which strokes or fills one glyph
 * per icon number. The helpers give every stroke rounded caps and joins and place discs by their
 * centre.
 */
#include "ui/buttons/IconButton.h"

#include "ui/foundation/ComponentProperties.h"
#include "ui/foundation/Theme.h"

namespace qm
{

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

juce::PathStrokeType roundStroke (float width)
{
    return { width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
}

void fillDisc (juce::Graphics& g, float cx, float cy, float diameter)
{
    g.fillEllipse (cx - diameter / 2.0f, cy - diameter / 2.0f, diameter, diameter);
}
} // namespace

IconButton::IconButton (const juce::String& name, int iconNumber)
    : juce::Button (name), icon (iconNumber)
{
}

juce::Rectangle<float> IconButton::iconBox (float width, float height, bool down)
{
    // For a 40 by 20 button, size is 20, the box starts at x = 20 − 10 + 4.4 = 14.4 and y = 4.4,
    // and it is 11.2 square.
    const auto size = juce::jmin (width, height);
    const auto left = width / 2.0f - size / 2.0f + 0.22f * size;
    auto top = height / 2.0f - size / 2.0f + 0.22f * size;
    if (down)
        top += 0.5f;
    return { left, top, 0.56f * size, 0.56f * size };
}

juce::Colour IconButton::iconColour (bool onDark, bool enabled, bool litOrHighlighted)
{
    // On a dark ground a disabled icon uses faded help text and a lit or hovered one turns white;
    // otherwise the choice is between the text shades, with dimmed text when disabled.
    if (onDark)
    {
        if (! enabled)
            return theme::helpText.withAlpha ((juce::uint8) 0x66);
        return litOrHighlighted ? juce::Colours::white : theme::text;
    }

    if (! enabled)
        return theme::textDim.withAlpha ((juce::uint8) 0x80);
    return litOrHighlighted ? theme::text : theme::textSoft;
}

void IconButton::drawIcon (juce::Graphics& g, int iconNumber, juce::Rectangle<float> box, float size, juce::Colour colour)
{
    // Out-of-range numbers return before the colour is set, so the graphics context is left
    // untouched.
    if (iconNumber < 0 || iconNumber >= iconCount)
        return;

    const auto l = box.getX();
    const auto t = box.getY();
    const auto b = box.getWidth();
    // F is half the box side and (K, J) is its centre, so each glyph coordinate below is a
    // fraction of F measured from the centre or the box corner.
    const auto F = b / 2.0f;
    const auto K = l + F;
    const auto J = t + F;
    // E is the stroke width: 7.5 % of the button's smaller side, but never under 1.2 pixels. A
    // 20-pixel button gets 1.5.
    const auto E = juce::jmax (0.075f * size, 1.2f);

    g.setColour (colour);
    juce::Path p;

    switch (iconNumber)
    {
        case undo:
        case redo:
        {
            // o mirrors the glyph, so undo's arrowhead sits at the left end of the arc and redo's
            // at the right.
            const auto o = iconNumber == undo ? 1.0f : -1.0f;
            p.addCentredArc (K, J + 0.15f * F, 0.75f * F, 0.75f * F, 0.0f, -o * pi / 2.0f, o * 0.55f * pi, true);
            g.strokePath (p, roundStroke (E));

            const auto P = K - o * 0.75f * F;
            juce::Path head;
            head.addTriangle (P - 0.32f * F, J + 0.10f * F, P + 0.32f * F, J + 0.10f * F, P, J + 0.53f * F);
            g.fillPath (head);
            break;
        }

        case chevronUp:
        case chevronDown:
        case chevronLeft:
        case chevronRight:
        {
            // Each row is the direction the chevron points. The tip lies 0.21 F from the centre
            // that way and the arms reach 0.42 F to either side; for chevronUp the tip is at (K, J
            // − 0.21 F). Indexing relies on the four chevrons being consecutive from chevronUp.
            static constexpr float directions[4][2] = { { 0, -1 }, { 0, 1 }, { -1, 0 }, { 1, 0 } };
            const auto n = directions[iconNumber - chevronUp][0];
            const auto m = directions[iconNumber - chevronUp][1];
            p.startNewSubPath (K - 0.21f * F * n - 0.42f * F * m, J - 0.21f * F * m - 0.42f * F * n);
            p.lineTo (K + 0.21f * F * n, J + 0.21f * F * m);
            p.lineTo (K - 0.21f * F * n + 0.42f * F * m, J - 0.21f * F * m + 0.42f * F * n);
            g.strokePath (p, roundStroke (E));
            break;
        }

        case save:
        {
            const auto x0 = l + 0.1f * F;
            const auto y0 = t + 0.1f * F;
            // Z is the outline's side, the box less 0.1 F on each edge; the filled tab at the top
            // and the outlined lower panel are placed as fractions of Z.
            const auto Z = juce::jmax (b - 0.2f * F, 0.0f);
            p.addRoundedRectangle (x0, y0, Z, Z, 0.15f * F);
            g.strokePath (p, roundStroke (E));
            g.fillRect (juce::Rectangle<float> (x0 + 0.25f * Z, y0, 0.5f * Z, 0.3f * Z));
            g.drawRect (juce::Rectangle<float> (x0 + 0.22f * Z, y0 + 0.55f * Z, 0.56f * Z, 0.45f * Z), 0.8f * E);
            break;
        }

        case dice:
        {
            const auto D = juce::jmax (b - 0.16f * F, 0.0f);
            p.addRoundedRectangle (l + 0.08f * F, t + 0.08f * F, D, D, 0.28f * F);
            g.strokePath (p, roundStroke (E));
            // Pips are 0.3 F across but at least 2.2 pixels, so they stay visible on small
            // buttons; the three are set on one diagonal.
            const auto pip = juce::jmax (0.3f * F, 2.2f);
            fillDisc (g, K, J, pip);
            fillDisc (g, K - 0.42f * F, J - 0.42f * F, pip);
            fillDisc (g, K + 0.42f * F, J + 0.42f * F, pip);
            break;
        }

        case info:
        {
            const auto side = juce::jmax (b - 0.1f * F, 0.0f);
            p.addEllipse (l + 0.05f * F, t + 0.05f * F, side, side);
            g.strokePath (p, roundStroke (E));
            // The stem is one stroke width wide and sits under a dot placed 0.4 F above the
            // centre.
            g.fillRect (juce::Rectangle<float> (K - 0.5f * E, J - 0.1f * F, E, 0.6f * F));
            fillDisc (g, K, J - 0.4f * F, 1.4f * E);
            break;
        }

        case power:
            // The arc runs from 0.22 pi to 1.78 pi clockwise from twelve o'clock, leaving a gap at
            // the top for the vertical stroke.
            p.addCentredArc (K, J + 0.08f * F, 0.78f * F, 0.78f * F, 0.0f, 0.22f * pi, 1.78f * pi, true);
            p.startNewSubPath (K, J - 0.95f * F);
            p.lineTo (K, J - 0.1f * F);
            g.strokePath (p, roundStroke (E));
            break;

        case folder:
            p.startNewSubPath (l, t + 0.3f * F);
            p.lineTo (l + 0.7f * F, t + 0.3f * F);
            p.lineTo (l + 0.9f * F, t + 0.55f * F);
            p.lineTo (l + b, t + 0.55f * F);
            p.lineTo (l + b, t + b - 0.2f * F);
            p.lineTo (l, t + b - 0.2f * F);
            p.closeSubPath();
            g.strokePath (p, roundStroke (E));
            break;

        case plus:
            p.startNewSubPath (K - 0.7f * F, J);
            p.lineTo (K + 0.7f * F, J);
            p.startNewSubPath (K, J - 0.7f * F);
            p.lineTo (K, J + 0.7f * F);
            g.strokePath (p, roundStroke (E));
            break;

        case cross:
            p.startNewSubPath (K - 0.55f * F, J - 0.55f * F);
            p.lineTo (K + 0.55f * F, J + 0.55f * F);
            p.startNewSubPath (K + 0.55f * F, J - 0.55f * F);
            p.lineTo (K - 0.55f * F, J + 0.55f * F);
            g.strokePath (p, roundStroke (E));
            break;

        default:
            break;
    }
}

void IconButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto colour = iconColour (isOnDark (this), isEnabled(), getToggleState() || highlighted);
    drawIcon (g, icon, iconBox (w, h, down), juce::jmin (w, h), colour);
}

} // namespace qm
