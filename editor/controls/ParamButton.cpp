/*
 * Builds a toggle button named after a parameter and bound through a button attachment, or
 * disabled when the id is unknown.
 */
#include "editor/controls/ParamButton.h"

#include "ui/foundation/ComponentProperties.h"

namespace lumora
{

ParamButton::ParamButton (BaseProcessor& processor, const juce::String& parameterId)
{
    auto* parameter = processor.apvts.getParameter (parameterId);
    setButtonText (parameter != nullptr ? parameter->getName (32) : parameterId);
    setClickingTogglesState (true);
    qm::setHelp (*this, getButtonText(), {});

    if (parameter != nullptr)
        attachment = std::make_unique<juce::ButtonParameterAttachment> (*parameter, *this, nullptr);
    else
        setEnabled (false);
}

ParamButton::~ParamButton()
{
    // Drops the binding in the destructor body.
    attachment.reset();
}

} // namespace lumora
