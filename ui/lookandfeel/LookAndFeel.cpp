/*
 * Defines a JUCE look-and-feel that sets theme colours for the standard components and resolves
 * fonts to the embedded faces. It also draws combo boxes, labels, linear and rotary sliders and
 * popup menu backgrounds itself, and renders images with SoftwareRenderer. Each instance registers
 * in a process-wide list when constructed and becomes JUCE's default; when it is destroyed, the
 * newest remaining one takes over, or the default is cleared. Drawing that depends on the backdrop
 * asks isOnDark and switches between a flat style and a shaded one. Combo box drawing and text
 * placement share the same 2.4 aspect threshold for the arrow.
 */
#include "ui/lookandfeel/LookAndFeel.h"

#include "ui/Compat.h"
#include "ui/foundation/ComponentProperties.h"
#include "ui/foundation/Fonts.h"
#include "ui/foundation/SoftwareRenderer.h"
#include "ui/knobs/KnobRenderer.h"
#include "ui/foundation/Theme.h"

#include <algorithm>
#include <vector>

namespace qm
{
namespace
{
// The living look-and-feels, oldest first; the newest is JUCE's default.
std::vector<LookAndFeel*>& livingLooks()
{
    // A function-local static, so the list exists before the first constructor runs, whatever the
    // order of static initialisation.
    static std::vector<LookAndFeel*> looks;
    return looks;
}

void makeDefault (juce::LookAndFeel* look)
{
    juce::LookAndFeel::setDefaultLookAndFeel (look);
    // Faces already looked up by name were resolved by the previous default.
    juce::Typeface::clearTypefaceCache();
}

// A slider's text box is a label whose parent component is a Slider; drawLabel uses this test to
// pick the value face.
bool isSliderTextBox (const juce::Label& label)
{
    return dynamic_cast<juce::Slider*> (label.getParentComponent()) != nullptr;
}

// Body rectangle on half-pixel edges, one unit narrower and two shorter than the box, so the
// shadow drawn one unit lower shows below it; 100 × 24 gives 0.5, 0.5, 99, 22. Sizes below 1 or 2
// clamp to 0.
juce::Rectangle<float> bodyOf (int width, int height)
{
    return { 0.5f, 0.5f, (float) juce::jmax (width - 1, 0), (float) juce::jmax (height - 2, 0) };
}
} // namespace

LookAndFeel::LookAndFeel (juce::Colour accentColour)
    : accent (accentColour)
{
    // Sans-serif placeholder fonts resolve to the regular family, and getTypefaceForFont then
    // picks the right weight.
    setDefaultSansSerifTypeface (regularTypeface());

    // The per-component colours below are set after the scheme, so they take precedence for the
    // ids listed.
    setColourScheme ({ windowColour, panelColour, raisedColour, outlineColour, textColour,
                       theme::accent.getARGB(), textColour, 0xff1d1e23, textColour });

    // Fully transparent ARGB, used where a component should draw no outline or background of its
    // own.
    const juce::uint32 transparent = 0x00000000;
    const std::pair<int, juce::uint32> ids[] = {
        { juce::ResizableWindow::backgroundColourId, theme::background.getARGB() },
        { juce::DocumentWindow::textColourId, textColour },
        { juce::Label::textColourId, theme::textSoft.getARGB() },
        { juce::Label::backgroundWhenEditingColourId, theme::control.getARGB() },
        { juce::Label::textWhenEditingColourId, textColour },
        { juce::Label::outlineWhenEditingColourId, theme::accent.getARGB() },
        { juce::Slider::rotarySliderFillColourId, theme::accent.getARGB() },
        { juce::Slider::rotarySliderOutlineColourId, theme::controlEdge.getARGB() },
        { juce::Slider::trackColourId, theme::accent.getARGB() },
        { juce::Slider::backgroundColourId, theme::well.getARGB() },
        { juce::Slider::thumbColourId, theme::control.getARGB() },
        { juce::Slider::textBoxTextColourId, theme::textSoft.getARGB() },
        { juce::Slider::textBoxOutlineColourId, transparent },
        { juce::Slider::textBoxBackgroundColourId, transparent },
        { juce::Slider::textBoxHighlightColourId, theme::accent.withAlpha ((juce::uint8) 0x59).getARGB() },
        { juce::TextButton::buttonColourId, theme::control.getARGB() },
        { juce::TextButton::buttonOnColourId, theme::accent.getARGB() },
        { juce::TextButton::textColourOffId, theme::text.getARGB() },
        { juce::TextButton::textColourOnId, theme::text.getARGB() },
        { juce::ToggleButton::textColourId, theme::textSoft.getARGB() },
        { juce::ToggleButton::tickColourId, theme::accent.getARGB() },
        { juce::ToggleButton::tickDisabledColourId, theme::textDim.getARGB() },
        { juce::ComboBox::backgroundColourId, transparent },
        { juce::ComboBox::outlineColourId, transparent },
        { juce::ComboBox::textColourId, theme::text.getARGB() },
        { juce::ComboBox::arrowColourId, theme::textSoft.getARGB() },
        { juce::ComboBox::buttonColourId, theme::control.getARGB() },
        { juce::PopupMenu::backgroundColourId, 0xff18191d },
        { juce::PopupMenu::textColourId, theme::text.getARGB() },
        { juce::PopupMenu::headerTextColourId, theme::textMuted.getARGB() },
        { juce::PopupMenu::highlightedBackgroundColourId, theme::accent.getARGB() },
        { juce::PopupMenu::highlightedTextColourId, theme::text.getARGB() },
        { juce::TextEditor::backgroundColourId, theme::control.getARGB() },
        { juce::TextEditor::textColourId, textColour },
        { juce::TextEditor::outlineColourId, theme::line.getARGB() },
        { juce::TextEditor::focusedOutlineColourId, theme::accent.getARGB() },
        { juce::TextEditor::highlightColourId, theme::accent.withAlpha ((juce::uint8) 0x4c).getARGB() },
        { juce::CaretComponent::caretColourId, textColour },
        { juce::AlertWindow::backgroundColourId, panelColour },
        { juce::AlertWindow::textColourId, textColour },
        { juce::AlertWindow::outlineColourId, theme::line.getARGB() },
        { juce::TooltipWindow::backgroundColourId, 0xff131418 },
        { juce::TooltipWindow::textColourId, theme::text.getARGB() },
        { juce::TooltipWindow::outlineColourId, theme::ink.getARGB() },
        { juce::ScrollBar::thumbColourId, theme::warmGrey.withAlpha ((juce::uint8) 0x99).getARGB() },
        { juce::ListBox::backgroundColourId, panelColour },
        { juce::ListBox::outlineColourId, transparent },
        { juce::TabbedButtonBar::tabTextColourId, theme::textMuted.getARGB() },
        { juce::TabbedButtonBar::frontTextColourId, textColour },
        { juce::TabbedComponent::outlineColourId, theme::line.getARGB() },
        { juce::GroupComponent::outlineColourId, theme::line.getARGB() },
        { juce::GroupComponent::textColourId, theme::textMuted.getARGB() },
    };

    for (const auto& [id, argb] : ids)
        setColour (id, juce::Colour (argb));

    // Registered last, as the newest instance; the most recently constructed look-and-feel becomes
    // JUCE's default.
    livingLooks().push_back (this);
    makeDefault (this);
}

LookAndFeel::~LookAndFeel()
{
    auto& looks = livingLooks();
    // Removes this instance wherever it sits in the list. The default moves only if this instance
    // is the current default, and then to the newest remaining instance, or to null when none
    // remain.
    looks.erase (std::remove (looks.begin(), looks.end(), this), looks.end());

    if (&juce::LookAndFeel::getDefaultLookAndFeel() == this)
        makeDefault (looks.empty() ? nullptr : looks.back());
}

std::unique_ptr<juce::LowLevelGraphicsContext> LookAndFeel::createGraphicsContext (const juce::Image& image,
                                                                                   juce::Point<int> origin,
                                                                                   const juce::RectangleList<int>& initialClip)
{
    // Every image graphics context created through this look-and-feel is a SoftwareRenderer, given
    // the same image, origin and clip.
    return std::make_unique<SoftwareRenderer> (image, origin, initialClip);
}

juce::Typeface::Ptr LookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    const auto name = font.getTypefaceName();
    const auto regular = regularTypeface();
    const bool sansSerif = name == juce::Font::getDefaultSansSerifFontName();

    // A font made from an embedded face loses the face to boldened() or a style flag but keeps
    // its family name: the embedded family answers for it, as for the sans-serif placeholder.
    if (sansSerif || (regular != nullptr && name == regular->getName()))
    {
        // Italic takes priority over bold, so an italic bold font gets the italic face; bold alone
        // uses the medium face.
        auto face = font.isItalic() ? italicTypeface() : font.isBold() ? mediumTypeface() : regular;

        if (face != nullptr)
            return face;
    }
    else if (const auto value = valueTypeface(); value != nullptr && name == value->getName())
    {
        // Value-face fonts go through valueFont at the same height and boldness; a null face there
        // falls through to JUCE's lookup.
        if (auto face = valueFont (font.getHeight(), font.isBold()).getTypefacePtr())
            return face;
    }

    // Any other family, or a missing embedded face, is resolved by JUCE.
    return juce::LookAndFeel::getTypefaceForFont (font);
}

// Text may use 86% of the button width; wider text scales the size down in proportion, but not
// below minimum. Width 100, size 13 and text 120 wide give 86 × 13 / 120, about 9.3. A zero-width
// button keeps the requested size.
juce::Font LookAndFeel::shrinkToFit (const juce::TextButton& button, float size, float minimum)
{
    auto font = makeFont (regularTypeface(), size);
    const float room = 0.86f * (float) button.getWidth();
    const float textWidth = compat::getStringWidth (font, button.getButtonText());

    if (room > 0.0f && textWidth > room)
        font = makeFont (regularTypeface(), juce::jmax (room * size / textWidth, minimum));

    return font;
}

juce::Font LookAndFeel::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    // 52% of the button height, kept between 9 and 13: a 20-tall button asks for 10.4 before
    // shrinking and never goes below 8 after.
    return shrinkToFit (button, juce::jlimit (9.0f, 13.0f, 0.52f * (float) buttonHeight), 8.0f);
}

juce::Font LookAndFeel::getAlertWindowTitleFont()
{
    return makeFont (mediumTypeface(), 15.0f, juce::Font::bold);
}

juce::Font LookAndFeel::getAlertWindowMessageFont()
{
    return makeFont (regularTypeface(), 12.5f);
}

juce::Font LookAndFeel::getAlertWindowFont()
{
    return makeFont (regularTypeface(), 12.5f);
}

void LookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
    g.setColour (theme::line);
    // One-pixel outline around the whole menu.
    g.drawRect (0, 0, width, height, 1);
}

juce::Font LookAndFeel::getPopupMenuFont()
{
    return makeFont (regularTypeface(), 13.5f);
}

// Draws the box body and arrow only; the text is the box's child label, placed by
// positionComboBoxText. Disabled boxes draw at 45% alpha, and the corner radius is 30% of the
// height, at most 5.
void LookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown,
                                int, int, int, int, juce::ComboBox& box)
{
    const float a = box.isEnabled() ? 1.0f : 0.45f;
    const float w = (float) width, h = (float) height;
    const float r = juce::jmin (0.3f * h, 5.0f);
    const bool dark = isOnDark (&box);
    const bool over = box.isMouseOver (true);

    // On a dark backdrop the box is a flat fill that brightens slightly on hover and more when
    // pressed; elsewhere it gets a drop shadow, a vertical gradient and an outline that lightens
    // on hover.
    if (dark)
    {
        g.setColour (theme::control.brighter (isButtonDown ? 0.1f : over ? 0.06f : 0.0f).withMultipliedAlpha (a));
        g.fillRoundedRectangle (0.0f, 0.0f, w, h, r);
    }
    else
    {
        const auto body = bodyOf (width, height);
        g.setColour (juce::Colours::black.withAlpha (0.32f * a));
        g.fillRoundedRectangle (body.translated (0.0f, 1.0f), r);

        g.setGradientFill (juce::ColourGradient ((isButtonDown ? juce::Colour (0xff131417) : theme::control).withMultipliedAlpha (a), 0.0f, 0.5f,
                                                 (isButtonDown ? juce::Colour (0xff1a1b1f) : juce::Colour (0xff18191d)).withMultipliedAlpha (a),
                                                 0.0f, body.getBottom() + 0.5f, false));
        g.fillRoundedRectangle (body, r);

        g.setColour ((over ? theme::warmGrey.withAlpha ((juce::uint8) 0xb2) : juce::Colour (0xff3a3a3d)).withMultipliedAlpha (a));
        g.drawRoundedRectangle (1.0f, 1.0f, juce::jmax (w - 2.0f, 0.0f), juce::jmax (h - 3.0f, 0.0f), r, 1.0f);
    }

    // The arrow is drawn only when the box is at least 2.4 times as wide as it is tall, the same
    // test positionComboBoxText uses to reserve room. A 20-tall box needs a width of 48 and gets a
    // 6-unit chevron placed 6 units from the right edge.
    if (w >= 2.4f * h)
    {
        const float s = juce::jmin (0.3f * h, 8.0f);
        const juce::Point<float> c { w - s - 6.0f, h / 2.0f };
        juce::Path arrow;
        arrow.startNewSubPath (c.x - 0.42f * s, c.y - 0.2f * s);
        arrow.lineTo (c.x, c.y + 0.22f * s);
        arrow.lineTo (c.x + 0.42f * s, c.y - 0.2f * s);
        g.setColour ((dark ? theme::text : theme::textSoft).withMultipliedAlpha (a));
        g.strokePath (arrow, juce::PathStrokeType (1.25f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    // Keyboard focus on the box or any child adds an accent ring drawn over everything else.
    if (box.hasKeyboardFocus (true))
    {
        g.setColour (theme::accent);
        g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), r, 1.2f);
    }
}

juce::Font LookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    return makeFont (regularTypeface(), juce::jlimit (9.0f, 13.0f, 0.52f * (float) box.getHeight()));
}

void LookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    const int width = box.getWidth(), height = box.getHeight();
    // Room for the arrow uses the same 2.4 aspect test as drawComboBox, up to 20; the inset is a
    // tenth of the width, up to 8. A 120 × 20 box gives room 20, inset 8 and a label 84 wide at x
    // 8, or at x 18 when centred.
    const int room = (float) width >= 2.4f * (float) height ? juce::jmin (height + 2, 20) : 0;
    const int inset = juce::jmin (width / 10, 8);
    const bool centred = box.getJustificationType().testFlags (juce::Justification::horizontallyCentred);

    label.setBounds (inset + (centred ? room / 2 : 0), 0, width - 2 * inset - room, height);
    label.setFont (getComboBoxFont (box));
    label.setColour (juce::Label::textColourId, theme::text);

    // The label's border is cleared so the inset above is the only padding; the repaint happens
    // only when the border actually changed.
    if (! label.getBorderSize().isEmpty())
    {
        label.setBorderSize ({});
        label.repaint();
    }
}

void LookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // Labels being edited fall back to JUCE's V2 drawing.
    if (label.isBeingEdited())
    {
        juce::LookAndFeel_V2::drawLabel (g, label);
        return;
    }

    const auto area = label.getBorderSize().subtractedFrom (label.getLocalBounds());
    const float alpha = label.isEnabled() ? 1.0f : 0.5f;

    if (isSliderTextBox (label))
    {
        const auto font = makeFont (valueTypeface(), getLabelFont (label).getHeight());
        // As many lines as fit at the value font height, and at least one: a 30-tall area at 12.5
        // allows 2.
        const int lines = juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight()));
        g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
        g.setFont (font);
        g.drawFittedText (label.getText(), area, label.getJustificationType(), lines, label.getMinimumHorizontalScale());
        return;
    }

    // On a dark backdrop, a label without its own text colour draws on one line in the main text
    // colour; a label with an explicit colour is left to the default drawing.
    if (isOnDark (&label) && ! label.isColourSpecified (juce::Label::textColourId))
    {
        g.setColour (theme::text.withMultipliedAlpha (alpha));
        g.setFont (getLabelFont (label));
        g.drawFittedText (label.getText(), area, label.getJustificationType(), 1, label.getMinimumHorizontalScale());
        return;
    }

    juce::LookAndFeel_V2::drawLabel (g, label);
}

juce::Font LookAndFeel::getLabelFont (juce::Label& label)
{
    // Keeps the label's own font height but always uses the regular face.
    return makeFont (regularTypeface(), label.getFont().getHeight());
}

void LookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                    float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                    juce::Slider& slider)
{
    // Two- and three-value sliders use JUCE's V4 drawing unchanged.
    if (slider.isTwoValue() || slider.isThreeValue())
    {
        juce::LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        return;
    }

    // The fill counts as the slider's own only when the slider itself sets trackColourId;
    // otherwise the theme accent is used, and bar mode draws it translucent.
    const bool ownFill = slider.isColourSpecified (juce::Slider::trackColourId);
    const bool enabled = slider.isEnabled();
    const auto fill = (ownFill ? slider.findColour (juce::Slider::trackColourId) : theme::accent);
    const auto bounds = juce::Rectangle<int> (x, y, width, height).toFloat();

    if (slider.isBar())
    {
        const bool dark = isOnDark (&slider);
        g.setColour (dark ? theme::control : theme::well);
        g.fillRoundedRectangle (bounds, 4.0f);

        // Value region: for LinearBar it runs from the left edge to sliderPos, otherwise from
        // sliderPos down to the bottom.
        const auto value = style == juce::Slider::LinearBar
                         ? juce::Rectangle<float> (juce::jmin (sliderPos, (float) x), (float) y, juce::jmax (sliderPos - (float) x, 0.0f), (float) height)
                         : juce::Rectangle<float> ((float) x, sliderPos, (float) width, juce::jmax ((float) (y + height) - sliderPos, 0.0f));
        {
            // The full rounded bar is filled through a clip of the value region, so the fill keeps
            // the bar's rounded ends with a square edge at the value; the saved state restores the
            // clip afterwards.
            juce::Graphics::ScopedSaveState saved (g);
            g.reduceClipRegion (value.toNearestInt());
            auto colour = ownFill ? fill : fill.withAlpha ((juce::uint8) 0x8c);
            g.setColour (enabled ? colour : colour.withMultipliedAlpha (0.5f));
            g.fillRoundedRectangle (bounds, 4.0f);
        }

        g.setColour (dark ? juce::Colours::black.withAlpha ((juce::uint8) 0x4c) : theme::line);
        g.drawRoundedRectangle (bounds.getX() + 0.5f, bounds.getY() + 0.5f, juce::jmax (bounds.getWidth() - 1.0f, 0.0f),
                                juce::jmax (bounds.getHeight() - 1.0f, 0.0f), 4.0f, 1.0f);
        return;
    }

    // Every non-bar style other than LinearHorizontal is drawn vertically.
    const bool horizontal = style == juce::Slider::LinearHorizontal;
    const float fx = (float) x, fy = (float) y, fw = (float) width, fh = (float) height;
    const auto track = horizontal ? juce::Rectangle<float> (fx, fy + fh / 2.0f - 2.0f, fw, 4.0f)
                                  : juce::Rectangle<float> (fx + fw / 2.0f - 2.0f, fy, 4.0f, fh);
    g.setColour (theme::controlEdge);
    g.fillRoundedRectangle (track, 2.0f);
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x40));
    g.drawRoundedRectangle (track, 2.0f, 0.75f);

    // A range that spans zero fills from the zero position to the thumb; otherwise the fill starts
    // at the left or bottom end. Vertical positions grow upwards, hence fy + fh - fh × zero, so a
    // range of -1 to 1 puts zero at the middle of the track.
    const bool bipolar = slider.getMinimum() < 0.0 && slider.getMaximum() > 0.0;
    const auto zero = (float) slider.valueToProportionOfLength (0.0);
    const float from = horizontal ? (bipolar ? fx + fw * zero : fx)
                                  : (bipolar ? fy + fh - fh * zero : fy + fh);
    const float lo = juce::jmin (from, sliderPos), hi = juce::jmax (from, sliderPos);
    const auto filled = horizontal ? juce::Rectangle<float> (lo, track.getY(), hi - lo, 4.0f)
                                   : juce::Rectangle<float> (track.getX(), lo, 4.0f, hi - lo);
    g.setColour (enabled ? fill : fill.withMultipliedAlpha (0.5f));
    g.fillRoundedRectangle (filled, 2.0f);

    // The thumb is 9 units along the track and up to 16 across, centred on sliderPos, with a
    // shadow one unit lower.
    const auto thumb = horizontal ? juce::Rectangle<float> (sliderPos - 4.5f, fy + fh / 2.0f - juce::jmin (fh, 16.0f) / 2.0f, 9.0f, juce::jmin (fh, 16.0f))
                                  : juce::Rectangle<float> (fx + fw / 2.0f - juce::jmin (fw, 16.0f) / 2.0f, sliderPos - 4.5f, juce::jmin (fw, 16.0f), 9.0f);
    g.setColour (juce::Colour (0xb4000000));
    g.fillRoundedRectangle (thumb.translated (0.0f, 1.0f), 3.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2b2c31), 0.0f, thumb.getY(), juce::Colour (0xff111215), 0.0f, thumb.getBottom(), false));
    g.fillRoundedRectangle (thumb, 3.0f);
    g.setColour (slider.isMouseOverOrDragging() ? theme::warmGrey : juce::Colour (0xff55504a));
    g.drawRoundedRectangle (thumb.reduced (0.5f), 3.0f, 1.0f);

    // Focus ring 1.5 units outside the thumb.
    if (slider.hasKeyboardFocus (true))
    {
        g.setColour (theme::accent);
        g.drawRoundedRectangle (thumb.expanded (1.5f), 3.5f, 1.0f);
    }
}

void LookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                    float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    // The knobRole property on the slider picks the knob style. Without it, or outside 0 to 2, the
    // knob is drawn as role 0 in the largest centred square.
    const auto* roleValue = slider.getProperties().getVarPointer (props::knobRole);
    const int role = roleValue != nullptr ? (int) *roleValue : -1;
    const KnobPaintState state (slider, sliderPos, rotaryStartAngle, rotaryEndAngle);
    const auto bounds = juce::Rectangle<int> (x, y, width, height).toFloat();

    if (role >= 0 && role <= 2)
    {
        drawKnob (g, bounds, state, role);
        return;
    }

    const float side = (float) juce::jmin (width, height);

    // Squares smaller than 8 units draw nothing.
    if (side < 8.0f)
        return;

    drawKnob (g, juce::Rectangle<float> (side, side).withCentre (bounds.getCentre()), state, 0);
}

juce::Label* LookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    // JUCE's text box, given the value face at 12.5, no outline or background, and an accent
    // outline while editing.
    auto* label = juce::LookAndFeel_V4::createSliderTextBox (slider);
    label->setFont (makeFont (valueTypeface(), 12.5f));
    label->setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    label->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label->setColour (juce::Label::outlineWhenEditingColourId, theme::accent);
    return label;
}

} // namespace qm
