#pragma once

/*  The editor framework's look-and-feel: qm::LookAndFeel with larger fonts, tied to the
    editor's scale while useUiScale is on (the editor sets both at every resize in layout
    mode). Everything else is inherited.

    Threads: message thread only.
*/

#include "ui/lookandfeel/LookAndFeel.h"

namespace lumora
{

class LookAndFeel : public qm::LookAndFeel
{
public:
    explicit LookAndFeel (juce::Colour accentColour);
    ~LookAndFeel() override;

    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::Font getPopupMenuFont() override;
    juce::Font getLabelFont (juce::Label&) override;

    const juce::Colour accent;
    float uiScale = 1.0f;       // design-to-pixel scale for fonts, read only while useUiScale
    bool useUiScale = false;

    static constexpr juce::uint32 labelTextColour = 0xd9f3e7d8;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeel)
};

} // namespace lumora
