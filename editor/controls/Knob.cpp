/*
 * Builds a dial around a vary slider that is bound to one parameter, with two layouts. The
 * constructor picks the label text and binds the slider through a JUCE attachment. When the vary
 * engine serves the parameter, it also wires the slider's vary callbacks to that engine and starts
 * a polling timer. Mouse, modifier, slider and timer events all lead to refreshValueLabel, which
 * chooses name, value or vary text. paint draws only in cell mode, and resized chooses between the
 * metric-scaled cell layout and the plain label-under-dial layout.
 */
#include "editor/controls/Knob.h"

#include "ui/foundation/ComponentProperties.h"
#include "ui/foundation/Fonts.h"
#include "ui/knobs/KnobCaption.h"
#include "ui/foundation/Theme.h"

namespace lumora
{

namespace
{
// The slot of a parameter the vary engine serves, or -1 (switches, choices and ids past the
// served range have none).
int varySlotOf (const BaseProcessor& processor, const juce::String& parameterId)
{
    const int index = processor.vary.indexOfParameter (parameterId);
    // Indices 0 to kMaxParameters - 1 pass through; anything else, a negative index included,
    // gives -1.
    return index >= 0 && index < qm::vary::kMaxParameters ? index : -1;
}
} // namespace

Knob::Knob (BaseProcessor& processor, const juce::String& parameterId, const juce::String& labelGiven)
{
    auto* parameter = processor.apvts.getParameter (parameterId);

    // An explicit label wins, then the parameter's name cut to 32 characters, then the raw id.
    labelText = labelGiven.isNotEmpty() ? labelGiven
              : parameter != nullptr    ? parameter->getName (32)
                                        : parameterId;

    label.setText (labelText, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    label.setInterceptsMouseClicks (false, false);
    label.setColour (juce::Label::textColourId, qm::theme::textSoft);

    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider.setName (labelText);

    if (parameter != nullptr)
    {
        attachment = std::make_unique<juce::SliderParameterAttachment> (*parameter, slider, nullptr);
        // A double-click restores the default value, converted from its 0..1 form to the slider's
        // real range.
        slider.setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()));
        varySlot = varySlotOf (processor, parameterId);
    }
    else
    {
        // An id the tree does not hold: shown, but bound to nothing and not to be turned.
        slider.setEnabled (false);
    }

    slider.addListener (this);
    slider.addMouseListener (this, false);

    if (varySlot >= 0)
    {
        auto& vary = processor.vary;
        const int n = varySlot;
        // These lambdas hold references to the processor and its vary engine, so both must outlive
        // the knob.
        slider.getVaryRange = [&vary, n] { return vary.getDepth (n); };
        slider.setVaryRange = [&vary, n] (float v) { vary.setDepth (n, v); };
        // An undo snapshot is taken before and after each vary drag; the end also notifies change
        // listeners and refreshes the label.
        slider.onVaryDragStart = [&processor] { processor.pushUndoState(); };
        slider.onVaryDragEnd = [this, &processor]
        {
            processor.pushUndoState();
            processor.sendChangeMessage();
            refreshValueLabel();
        };
        slider.getVaryLive = [&vary, n] { return vary.getLiveDraw (n); };
        // The timer runs only for knobs that have a vary slot.
        startTimer (varyTimerMs);
    }

    // The Alt+drag hint is added to the help only when the parameter can vary.
    qm::setHelp (*this, labelText, varySlot >= 0 ? " (Alt+drag: random range)" : "");

    addAndMakeVisible (label);
    addAndMakeVisible (slider);
}

Knob::~Knob()
{
    // The timer is stopped and the listeners removed first, so no callback reaches a knob that is
    // being destroyed.
    stopTimer();
    slider.removeListener (this);
    slider.removeMouseListener (this);
}

bool Knob::showsVaryText() const
{
    // During a vary drag the vary text always shows. Otherwise it needs the pointer over the knob,
    // Alt held, both vary callbacks set and a depth above zero.
    if (slider.isVaryDragging())
        return true;
    const bool hasRange = slider.getVaryRange != nullptr && slider.setVaryRange != nullptr;
    return slider.isMouseOverOrDragging() && juce::ModifierKeys::currentModifiers.isAltDown() && hasRange
           && slider.getVaryRange() > 0.0f;
}

void Knob::refreshValueLabel()
{
    const bool over = slider.isMouseOverOrDragging();
    // Priority is vary text, then the formatted value while hovered or dragged, then the name;
    // hovering also brightens the colour.
    const auto text = showsVaryText() ? slider.getVaryText()
                    : over            ? slider.getTextFromValue (slider.getValue())
                                      : labelText;

    label.setText (text, juce::dontSendNotification);
    label.setColour (juce::Label::textColourId, over ? qm::theme::text : qm::theme::textSoft);
    if (cellMode)
        repaint();
}

void Knob::paint (juce::Graphics& g)
{
    if (! cellMode || metrics.cellWidth <= 0.0f)
        return;

    const float width = (float) getWidth();
    // s scales the role's metrics to the real width: a cell width of 60 drawn 90 wide gives s =
    // 1.5. The readout is drawn only when its scaled bottom, less half a pixel, fits within the
    // height.
    const float s = width / metrics.cellWidth;
    const bool readoutFits = metrics.readoutHeight > 0.0f
                             && (metrics.readoutY + metrics.readoutHeight) * s - 0.5f <= (float) getHeight();

    if (! readoutFits)
    {
        // With no room for a readout, the caption shows the label text, which refreshValueLabel
        // swaps for value or vary text.
        qm::drawKnobCaption (g, { 0.0f, s * metrics.captionY, width, s * metrics.captionHeight }, s, slider,
                             label.getText(), wideRange);
        return;
    }

    const auto readout = showsVaryText() ? slider.getVaryText() : slider.getTextFromValue (slider.getValue());

    // The caption font is 12 times s, never below 10.3, so s = 0.8 gives 10.3 rather than 9.6. Its
    // box is at least 1.2 font heights tall and centred on the caption band.
    const float f = juce::jmax (12.0f * s, 10.3f);
    const float c = juce::jmax (1.2f * f, s * metrics.captionHeight);
    g.setFont (qm::makeFont (qm::regularTypeface(), f));
    g.setColour (slider.isEnabled() ? qm::theme::textSoft : qm::theme::textDim);
    g.drawText (labelText, juce::Rectangle<float> (0.0f, s * metrics.captionY + (s * metrics.captionHeight - c) / 2.0f, width, c),
                juce::Justification::centred, false);

    qm::drawKnobReadout (g, { 0.0f, s * metrics.readoutY, width, s * metrics.readoutHeight }, s, slider, readout, wideRange);
}

void Knob::resized()
{
    const int width = getWidth();
    const int height = getHeight();

    if (cellMode && metrics.cellWidth > 0.0f)
    {
        const float s = (float) width / metrics.cellWidth;
        const int d = juce::roundToInt (s * metrics.diameter);
        slider.setBounds (juce::roundToInt (((float) width - s * metrics.diameter) / 2.0f),
                          juce::roundToInt (s * metrics.topPad), d, d);
        label.setBounds (0, juce::roundToInt (s * metrics.captionY), width, juce::roundToInt (s * metrics.captionHeight));
        return;
    }

    // Plain mode example at height 140: the label is 20 high (floor 12) with a 17.2 font. The dial
    // is min(120, width, 88) across, and when the width allows 88 its top is at 140 - 20 - 4 - 88
    // = 28.
    const int labelHeight = juce::jmax (12, height / 7);
    const int m = juce::jmin (height, labelHeight);
    label.setFont (qm::makeFont (qm::regularTypeface(), 0.86f * (float) labelHeight));
    label.setBounds (0, height - m, width, m);

    const int d = juce::jmax (0, juce::jmin (height - m, width, (int) (4.4f * (float) labelHeight)));
    slider.setBounds ((width - d) / 2, height - m - labelHeight / 5 - d, d, d);
}

void Knob::mouseEnter (const juce::MouseEvent&) { refreshValueLabel(); }
void Knob::mouseExit (const juce::MouseEvent&) { refreshValueLabel(); }
void Knob::mouseUp (const juce::MouseEvent&) { refreshValueLabel(); }
// Alt pressed or released while the pointer rests on the knob: the vary text follows at once.
void Knob::modifierKeysChanged (const juce::ModifierKeys&) { refreshValueLabel(); }

void Knob::sliderValueChanged (juce::Slider*) { refreshValueLabel(); }

void Knob::sliderDragStarted (juce::Slider*)
{
    // Only cell mode refreshes the label when a drag starts.
    if (cellMode)
        refreshValueLabel();
}

void Knob::sliderDragEnded (juce::Slider*) { refreshValueLabel(); }

void Knob::timerCallback()
{
    slider.timerCallback();
    // While a vary drag runs, the label is refreshed on every tick.
    if (slider.isVaryDragging())
        refreshValueLabel();
}

} // namespace lumora
