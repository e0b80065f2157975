#pragma once

/*  The interface library's look-and-feel: every standard JUCE widget of the editor in the dark,
    warm style, in the embedded faces. Rotary sliders go to the knob renderer; text buttons and
    toggle switches are drawn in ui/buttons/LookAndFeelButtons.cpp.

    Embedded faces everywhere. JUCE resolves every font made from a typeface *name* (the
    default sans-serif placeholder a text editor, a tooltip or a label starts with, and the
    family name that boldened() or a style flag leaves on a font made from an embedded face)
    through the *default* look-and-feel, never through the one installed on the component. So
    while a qm::LookAndFeel lives it is JUCE's default look-and-feel (the newest one wins; the
    one before it comes back when it goes), and getTypefaceForFont answers for the sans-serif
    placeholder and for the embedded families alike. Popup menus and alert windows shown
    without a look-and-feel of their own get this one for the same reason, and so does the
    window's peer, which paints through the renderer this look-and-feel makes.

    Threads: message thread only.
*/

#include <juce_gui_basics/juce_gui_basics.h>

namespace qm
{

class LookAndFeel : public juce::LookAndFeel_V4
{
public:
    explicit LookAndFeel (juce::Colour accentColour);
    ~LookAndFeel() override;

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

    // The window's renderer: qm::SoftwareRenderer, JUCE's own with a faster gradient fill.
    std::unique_ptr<juce::LowLevelGraphicsContext> createGraphicsContext (const juce::Image& image, juce::Point<int> origin,
                                                                          const juce::RectangleList<int>& initialClip) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& background,
                               bool highlighted, bool down) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;
    void changeToggleButtonWidthToFitText (juce::ToggleButton&) override;

    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    juce::Font getPopupMenuFont() override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;

    // The text-button font rule: the regular face at size, made again at 0.86 of the button's
    // width when the text is wider, but never below minimum.
    static juce::Font shrinkToFit (const juce::TextButton& button, float size, float minimum);

    const juce::Colour accent;

    // The look-and-feel's own colours, from which its colour scheme is built.
    static constexpr juce::uint32 windowColour = 0xff0c0d10, panelColour = 0xff17181c, raisedColour = 0xff24252b,
                                  outlineColour = 0xff2e2f35, textColour = 0xffefe5d8, dimTextColour = 0xff9b8f81;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeel)
};

} // namespace qm
