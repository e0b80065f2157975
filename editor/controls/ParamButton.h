#pragma once

/*  A toggle button bound to a switch parameter through JUCE's button attachment; its text is
    the parameter's name. An id the processor does not hold leaves it unbound and disabled.

    Threads: message thread only.
*/

#include "processor/state/BaseProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace lumora
{

class ParamButton : public juce::TextButton
{
public:
    ParamButton (lumora::BaseProcessor& processor, const juce::String& parameterId);
    ~ParamButton() override;

    bool isBound() const noexcept { return attachment != nullptr; }

    std::unique_ptr<juce::ButtonParameterAttachment> attachment;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamButton)
};

} // namespace lumora
