/*
 * Supplies this look-and-feel's fonts, all made from the regular embedded face. They are sized
 * from uiScale while useUiScale is on, otherwise from the widget's height. The constructor also
 * sets the label and toggle-button text colour, and everything else falls through to
 * qm::LookAndFeel.
 */
#include "ui/lookandfeel/LumoraLookAndFeel.h"

#include "ui/foundation/Fonts.h"

namespace lumora
{

LookAndFeel::LookAndFeel (juce::Colour accentColour)
    : qm::LookAndFeel (accentColour), accent (accentColour)
{
    setColour (juce::Label::textColourId, juce::Colour (labelTextColour));
    setColour (juce::ToggleButton::textColourId, juce::Colour (labelTextColour));
}

LookAndFeel::~LookAndFeel() = default;

juce::Font LookAndFeel::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    if (useUiScale)
        return qm::makeFont (qm::regularTypeface(), uiScale * 11.5f);

    // At height 24, 0.46 × 24 gives 11.04, inside [9, 36], and shrinkToFit may lower it, but not
    // below 9.
    return shrinkToFit (button, juce::jlimit (9.0f, 36.0f, 0.46f * (float) buttonHeight), 9.0f);
}

juce::Font LookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    const float size = useUiScale ? uiScale * 12.0f : juce::jlimit (9.0f, 36.0f, 0.46f * (float) box.getHeight());
    return qm::makeFont (qm::regularTypeface(), size);
}

juce::Font LookAndFeel::getPopupMenuFont()
{
    // This size stays fixed and does not follow uiScale.
    return qm::makeFont (qm::regularTypeface(), 15.0f);
}

juce::Font LookAndFeel::getLabelFont (juce::Label& label)
{
    auto* slider = dynamic_cast<juce::Slider*> (label.getParentComponent());
    const int h = label.getHeight();

    // Only a slider's own text box is resized; other labels, and any label not yet laid out, keep
    // their font.
    if (slider == nullptr || h <= 0)
        return label.getFont();

    const auto style = slider->getSliderStyle();
    const bool rotary = style == juce::Slider::Rotary || style == juce::Slider::RotaryHorizontalDrag
                     || style == juce::Slider::RotaryVerticalDrag || style == juce::Slider::RotaryHorizontalVerticalDrag;
    // A rotary box of height 20 gets 15.6; a linear one gets 10.
    return qm::makeFont (qm::regularTypeface(), juce::jlimit (9.0f, 40.0f, (float) h * (rotary ? 0.78f : 0.5f)));
}

} // namespace lumora
