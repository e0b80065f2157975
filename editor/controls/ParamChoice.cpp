/*
 * Builds a combo box under a name label. It fills the box with the parameter's value strings and
 * binds it through an attachment, or disables it when the id is unknown. resized stacks the label
 * above the box.
 */
#include "editor/controls/ParamChoice.h"

#include "ui/foundation/ComponentProperties.h"
#include "ui/foundation/Fonts.h"
#include "ui/foundation/Theme.h"

namespace lumora
{

ParamChoice::ParamChoice (BaseProcessor& processor, const juce::String& parameterId)
{
    auto* parameter = processor.apvts.getParameter (parameterId);

    if (parameter != nullptr)
    {
        combo.addItemList (parameter->getAllValueStrings(), 1);
        attachment = std::make_unique<juce::ComboBoxParameterAttachment> (*parameter, combo, nullptr);
    }
    else
    {
        combo.setEnabled (false);
    }

    label.setText (parameter != nullptr ? parameter->getName (32) : parameterId, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    label.setColour (juce::Label::textColourId, qm::theme::textMuted);
    combo.setJustificationType (juce::Justification::centred);
    qm::setHelp (*this, label.getText(), {});

    addAndMakeVisible (label);
    addAndMakeVisible (combo);
}

ParamChoice::~ParamChoice()
{
    attachment.reset();
}

void ParamChoice::resized()
{
    const int height = getHeight();
    // The label is a third of the height, held between 12 and 20; the combo is up to 1.6 label
    // heights tall, centred in the rest. At height 60: label 20, rest 40, combo 32 high at y = 24.
    const int labelHeight = juce::jmax (12, juce::jmin (20, height / 3));
    const int m = juce::jmin (height, labelHeight);
    label.setFont (qm::makeFont (qm::regularTypeface(), 0.85f * (float) labelHeight));
    label.setBounds (0, 0, getWidth(), m);

    const int rest = height - m;
    const int c = juce::jmin ((int) (1.6f * (float) labelHeight), rest);
    combo.setBounds (0, m + (rest - c) / 2, getWidth(), c);
}

} // namespace lumora
