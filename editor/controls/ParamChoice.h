#pragma once

/*  A combo box bound to a choice parameter through JUCE's combo box attachment, under the
    parameter's name. An id the processor does not hold leaves it unbound and disabled.

    Threads: message thread only.
*/

#include "processor/state/BaseProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace lumora
{

class ParamChoice : public juce::Component
{
public:
    ParamChoice (lumora::BaseProcessor& processor, const juce::String& parameterId);
    ~ParamChoice() override;

    bool isBound() const noexcept { return attachment != nullptr; }

    void resized() override;

    juce::ComboBox combo;
    juce::Label label;
    std::unique_ptr<juce::ComboBoxParameterAttachment> attachment;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamChoice)
};

} // namespace lumora
