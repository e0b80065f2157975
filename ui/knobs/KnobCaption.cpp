/*
 * Draws the two rows under a dial. Both go through splitValueText, measure and drawSplit: the text
 * is split at its last space, the number optionally rounded, and both parts measured in their own
 * fonts. The pair is then centred with x0 = centre − total / 2. drawKnobCaption shows the split
 * value only while the slider is hovered or dragged, and otherwise the plain name centred.
 * drawKnobReadout always paints the pill and then the split value. Colours depend on whether the
 * slider is enabled, pressed or at its minimum.
 */
#include "ui/knobs/KnobCaption.h"

#include "ui/Compat.h"
#include "ui/foundation/Fonts.h"
#include "ui/foundation/Theme.h"

namespace qm
{
namespace
{
// The slider's value lies at the very start of its travel.
bool atMinimum (juce::Slider& slider)
{
    // Anything below 0.2% of the travel counts as the minimum, not just exactly zero.
    return slider.valueToProportionOfLength (slider.getValue()) < 0.002;
}

// Without a unit, gap and unitWidth stay 0, so total() is the number's width alone.
struct SplitLayout
{
    ValueText parts;
    juce::Font numberFont, unitFont;
    float numberWidth = 0.0f, unitWidth = 0.0f, gap = 0.0f;

    float total() const { return numberWidth + gap + unitWidth; }
    bool hasUnit() const { return parts.unit.isNotEmpty(); }
};

SplitLayout measure (const juce::String& text, bool roundNumbers, juce::Font numberFont, juce::Font unitFont, float gap)
{
    SplitLayout layout { splitValueText (text, roundNumbers), numberFont, unitFont };
    layout.numberWidth = compat::getStringWidth (numberFont, layout.parts.number);

    if (layout.hasUnit())
    {
        layout.unitWidth = compat::getStringWidth (unitFont, layout.parts.unit);
        layout.gap = gap;
    }

    return layout;
}

// Number and unit from x0, the unit lowered so both share the number's baseline.
void drawSplit (juce::Graphics& g, const SplitLayout& layout, float x0, float y, float height,
                juce::Colour numberColour, juce::Colour unitColour)
{
    const auto justification = juce::Justification::centredLeft;

    g.setColour (numberColour);
    g.setFont (layout.numberFont);
    // One pixel of slack over the measured width.
    g.drawText (layout.parts.number, juce::Rectangle<float> (x0, y, layout.numberWidth + 1.0f, height), justification, false);

    if (layout.hasUnit())
    {
        // Shifts the unit's box down by half the difference in ascents: number ascent 10 and unit
        // ascent 8 lower it by 1.
        const float drop = (layout.numberFont.getAscent() - layout.unitFont.getAscent()) / 2.0f;
        g.setColour (unitColour);
        g.setFont (layout.unitFont);
        g.drawText (layout.parts.unit,
                    juce::Rectangle<float> (x0 + layout.numberWidth + layout.gap, y + drop, layout.unitWidth + 1.0f, height),
                    justification, false);
    }
}
} // namespace

ValueText splitValueText (const juce::String& text, bool roundNumbers)
{
    ValueText parts;
    // -1 when there is no space; requiring at least 1 stops a leading space from splitting off an
    // empty number.
    const int space = text.lastIndexOfChar (' ');

    // "12.5 %" gives space 4, number "12.5" and unit "%".
    if (space >= 1)
    {
        parts.number = text.substring (0, space);
        parts.unit = text.substring (space + 1);
    }
    else
    {
        parts.number = text;
    }

    // Only plain decimals are rounded: "12.4" becomes "12", while "1e3" or "-inf" stay as written.
    if (roundNumbers && parts.number.containsOnly ("-0123456789."))
        parts.number = juce::String (juce::roundToInt (parts.number.getDoubleValue()));

    return parts;
}

void drawKnobCaption (juce::Graphics& g, juce::Rectangle<float> area, float scale, juce::Slider& slider,
                      const juce::String& text, bool roundNumbers)
{
    const float h = juce::jmax (11.0f * scale, 10.3f);

    // Grows a too-short row to 1.2h around its centre so the text is not clipped.
    if (area.getHeight() < 1.2f * h)
        area = area.withSizeKeepingCentre (area.getWidth(), 1.2f * h);

    if (slider.isMouseOverOrDragging())
    {
        const auto layout = measure (text, roundNumbers, valueFont (h, true),
                                     makeFont (regularTypeface(), juce::jmax (11.0f * scale, 10.0f)),
                                     juce::jmax (2.0f * scale, 1.5f));
        const float x0 = area.getCentreX() - layout.total() / 2.0f;
        // Muted at the minimum, deep accent while the button is down, otherwise a light warm tone.
        const auto numberColour = atMinimum (slider) ? theme::textMuted
                                : slider.isMouseButtonDown() ? theme::accentDeep
                                : juce::Colour (0xffebd9c3);
        drawSplit (g, layout, x0, area.getY(), area.getHeight(), numberColour, theme::textMuted);
        return;
    }

    g.setFont (makeFont (regularTypeface(), h));
    // At rest the name is centred in the row, dimmed when the slider is disabled.
    g.setColour (slider.isEnabled() ? juce::Colour (0xccd0bfa6) : theme::textDim);
    g.drawText (text, area, juce::Justification::centred, false);
}

void drawKnobReadout (juce::Graphics& g, juce::Rectangle<float> area, float scale, juce::Slider& slider,
                      const juce::String& text, bool roundNumbers)
{
    const bool enabled = slider.isEnabled();
    // Pressed and hover count only when enabled, and pressing also counts as hover.
    const bool pressed = enabled && slider.isMouseButtonDown();
    const bool hover = enabled && (pressed || slider.isMouseOverOrDragging());

    const float h = juce::jmax (11.0f * scale, 10.0f);
    const auto layout = measure (text, roundNumbers, valueFont (h, true),
                                 makeFont (regularTypeface(), juce::jmax (10.5f * scale, 10.0f)),
                                 juce::jmax (2.5f * scale, 1.5f));

    const float ph = juce::jmax (1.45f * h, area.getHeight());
    const float wanted = layout.total() + 18.0f * scale;
    // 44 units, capped to the row, are used when wider than the text plus 18 units of padding;
    // otherwise the wanted width is used, capped 2 units short of the row. At scale 1, a 60 row
    // and a 30 text: 48 > 44, so pw = min(58, 48) = 48.
    const float pw = juce::jmin (area.getWidth(), 44.0f * scale) > wanted ? juce::jmin (area.getWidth(), 44.0f * scale)
                                                                          : juce::jmin (area.getWidth() - 2.0f * scale, wanted);
    const auto pill = juce::Rectangle<float> (pw, ph).withCentre (area.getCentre());
    // Half the height gives fully round ends.
    const float r = ph / 2.0f;
    const float t = juce::jmax (0.75f * scale, 1.0f);

    juce::Path shape;
    shape.addRoundedRectangle (pill, r);

    g.setGradientFill (juce::ColourGradient (pressed ? juce::Colour (0xff2a1d14) : theme::background, 0.0f, pill.getY(),
                                             pressed ? juce::Colour (0xff1c1510) : juce::Colour (0xff131418), 0.0f, pill.getBottom(), false));
    g.fillPath (shape);

    {
        // The clip rounds the corners of the 3-unit shadow band across the top; it is restored at
        // the block's end.
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (shape);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0x72000000), 0.0f, pill.getY(),
                                                 juce::Colours::transparentBlack, 0.0f, pill.getY() + 3.0f * scale, false));
        g.fillRect (pill.withHeight (3.0f * scale));
    }

    // A faint line just below the pill, between the centres of its round ends.
    g.setColour (juce::Colour (0x14ffffff));
    g.drawLine (pill.getX() + r, pill.getBottom() + t / 2.0f, pill.getRight() - r, pill.getBottom() + t / 2.0f, t);

    g.setColour (pressed ? theme::accent : hover ? theme::warmGrey.withAlpha ((juce::uint8) 0xbf) : theme::line);
    // Reduced by half the thickness so the stroke stays inside the pill.
    g.drawRoundedRectangle (pill.reduced (t / 2.0f), r, t);

    const float x0 = pill.getCentreX() - layout.total() / 2.0f;
    const auto numberColour = ! enabled ? theme::textDim
                            : pressed ? theme::accentDeep
                            : atMinimum (slider) ? theme::textMuted
                            : theme::text;
    drawSplit (g, layout, x0, pill.getY(), ph, numberColour, enabled ? theme::textMuted : theme::textDim);
}

} // namespace qm
