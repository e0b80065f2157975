#pragma once

/*  A row of joined text buttons, one per choice. Exclusive rows light exactly one button, like
    a segmented switch, and can be bound to a choice parameter; in an independent row each
    button toggles by itself and can be bound to a switch parameter. onChange reports every
    click, and in an independent row also every change of a bound switch from outside
    (automation, a state load), so whoever mirrors the row never lags behind it.

    Threads: message thread only. JUCE's attachments carry changes from other threads over.
*/

#include "ui/layout/ParameterView.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace qm
{

class ChoiceButtons : public juce::Component,
                      public layout::ParameterView
{
public:
    // Called with the button's index and its toggle state.
    std::function<void (int, bool)> onChange;

    ChoiceButtons (const juce::StringArray& choices, bool independentToggles);
    ~ChoiceButtons() override;

    /*  Binds an exclusive row to a choice parameter: the row shows the parameter's index at
        once and follows it; a click sets it as one complete gesture. The row is tagged with the
        parameter id and the cell name (the id when there is no cell). A null parameter (an id
        that was not found) leaves the row unbound.
    */
    void attach (juce::RangedAudioParameter& parameter, const juce::String& cellName);
    void attach (juce::RangedAudioParameter* parameter, const juce::String& cellName);

    /*  Binds the first button of an independent row to a switch parameter and tags the row
        with all the ids bound so far. Does nothing on a row without buttons or for a null
        parameter.
    */
    void attachToggle (juce::RangedAudioParameter& parameter, const juce::String& cellName);
    void attachToggle (juce::RangedAudioParameter* parameter, const juce::String& cellName);

    // Lights button `index` alone, without notifying; an index outside the row lights none.
    void setSelected (int index);
    int getSelected() const noexcept { return selected; }

    bool hasIndependentToggles() const noexcept { return independentToggles; }
    int getNumButtons() const noexcept { return (int) buttons.size(); }
    juce::TextButton* getButton (int index) const;

    std::optional<int> getValue (const juce::String& parameterId) const override;

    void resized() override;

private:
    void buttonClicked (int index);

    std::vector<std::unique_ptr<juce::TextButton>> buttons;
    std::unique_ptr<juce::ParameterAttachment> choiceAttachment;
    std::vector<std::unique_ptr<juce::ButtonParameterAttachment>> toggleAttachments;
    std::map<juce::String, int> toggleIds;
    const bool independentToggles;
    int selected = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChoiceButtons)
};

} // namespace qm
