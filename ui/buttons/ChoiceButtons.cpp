/*
 * Builds a row of joined toggle text buttons and keeps their lit state in step with a choice
 * parameter or with switch parameters. The constructor makes the buttons and their click lambdas,
 * and attach or attachToggle bind parameters afterwards. Every click goes through buttonClicked:
 * in an exclusive row it relights via setSelected and pushes the index to the parameter, then
 * reports to onChange. getValue answers from the toggle map first, then from the selected index.
 */
#include "ui/buttons/ChoiceButtons.h"

#include "ui/foundation/ComponentProperties.h"
#include "ui/layout/LayoutResult.h"

namespace qm
{

ChoiceButtons::ChoiceButtons (const juce::StringArray& choices, bool independent)
    : independentToggles (independent)
{
    for (int i = 0; i < choices.size(); ++i)
    {
        auto button = std::make_unique<juce::TextButton> (choices[i]);
        button->setClickingTogglesState (true);
        button->getProperties().set (props::compactChoice, true);

        // The first button joins only on its right, the last only on its left, and middle ones on
        // both; a single button has no joined edges.
        int edges = 0;
        if (i > 0)
            edges |= juce::Button::ConnectedOnLeft;
        if (i < choices.size() - 1)
            edges |= juce::Button::ConnectedOnRight;
        button->setConnectedEdges (edges);

        // Each lambda captures its own index, so buttonClicked knows which button fired without
        // searching.
        button->onClick = [this, i] { buttonClicked (i); };
        addAndMakeVisible (*button);
        buttons.push_back (std::move (button));
    }

    // An exclusive row starts with the first choice lit, and an independent row starts with every
    // button off.
    if (! independentToggles && ! buttons.empty())
        setSelected (0);
}

ChoiceButtons::~ChoiceButtons()
{
    // The attachments watch the buttons: they go first.
    toggleIds.clear();
    toggleAttachments.clear();
    choiceAttachment.reset();
    buttons.clear();
    onChange = nullptr;
}

void ChoiceButtons::attach (juce::RangedAudioParameter& parameter, const juce::String& cellName)
{
    layout::tagParameterView (*this, parameter.getParameterID(), cellName);

    choiceAttachment.reset();
    choiceAttachment = std::make_unique<juce::ParameterAttachment> (
        parameter, [this] (float value) { setSelected (juce::roundToInt (value)); }, nullptr);
    // sendInitialUpdate runs the callback with the parameter's current value, so the row shows it
    // at once; a value of 1.6 rounds to index 2.
    choiceAttachment->sendInitialUpdate();
}

void ChoiceButtons::attach (juce::RangedAudioParameter* parameter, const juce::String& cellName)
{
    if (parameter != nullptr)
        attach (*parameter, cellName);
}

void ChoiceButtons::attachToggle (juce::RangedAudioParameter& parameter, const juce::String& cellName)
{
    if (buttons.empty())
        return;

    // Every toggle id maps to button 0, because each attachment binds the first button. Binding
    // the same id twice keeps one map entry but adds a second attachment.
    toggleIds[parameter.getParameterID()] = 0;
    toggleAttachments.push_back (std::make_unique<juce::ButtonParameterAttachment> (parameter, *buttons.front(), nullptr));

    juce::StringArray ids;
    for (const auto& entry : toggleIds)
        ids.add (entry.first);
    layout::tagSecondaryView (*this, ids, cellName);
}

void ChoiceButtons::attachToggle (juce::RangedAudioParameter* parameter, const juce::String& cellName)
{
    if (parameter != nullptr)
        attachToggle (*parameter, cellName);
}

void ChoiceButtons::setSelected (int index)
{
    selected = index;
    getProperties().set (props::choiceValue, index);
    for (int i = 0; i < (int) buttons.size(); ++i)
        buttons[(size_t) i]->setToggleState (i == index, juce::dontSendNotification);
}

juce::TextButton* ChoiceButtons::getButton (int index) const
{
    return juce::isPositiveAndBelow (index, buttons.size()) ? buttons[(size_t) index].get() : nullptr;
}

std::optional<int> ChoiceButtons::getValue (const juce::String& parameterId) const
{
    if (const auto found = toggleIds.find (parameterId); found != toggleIds.end())
        if (auto* button = getButton (found->second))
            return button->getToggleState() ? 1 : 0;

    if (choiceAttachment != nullptr)
        return selected;

    return std::nullopt;
}

void ChoiceButtons::resized()
{
    const auto n = (int) buttons.size();
    const auto w = (double) getWidth();
    for (int i = 0; i < n; ++i)
    {
        // Edges are rounded from exact fractions, so widths differ by at most one pixel and the
        // last button ends at the right edge; 100 pixels over 3 buttons gives 0–33, 33–67 and
        // 67–100.
        const auto x = juce::roundToInt (i * w / n);
        const auto right = juce::roundToInt ((i + 1) * w / n);
        buttons[(size_t) i]->setBounds (x, 0, right - x, getHeight());
    }
}

// Runs after JUCE has toggled the clicked button. A bound switch in an independent row also
// lands here when it changes from outside: its attachment sets the button with a click message.
void ChoiceButtons::buttonClicked (int index)
{
    if (! independentToggles)
    {
        setSelected (index);
        // Only a bound row sends the gesture; an unbound exclusive row just relights.
        if (choiceAttachment != nullptr)
            choiceAttachment->setValueAsCompleteGesture ((float) index);
    }

    if (onChange)
        onChange (index, buttons[(size_t) index]->getToggleState());
}

} // namespace qm
