#pragma once

// What the widget tests share: a processor with a few real parameters for binding (a three-way
// choice, two switches and a level; only its parameter tree matters), a log of what reaches a
// parameter, a click through the message loop and a source item in one line.

#include "StubProcessor.h"

#include "ui/layout/LayoutDescription.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace uitest
{

class TestProcessor final : public halcyra_test::StubProcessor
{
public:
    TestProcessor()
        : halcyra_test::StubProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
          state (*this, nullptr, "PARAMS", makeLayout())
    {
    }

    static juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "mode", 1 }, "Mode",
                                                                  juce::StringArray { "Tape", "Constellation", "Memory" }, 0));
        layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "h1on", 1 }, "Head 1", true));
        layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "h2on", 1 }, "Head 2", false));
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "level", 1 }, "Level",
                                                                 juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f));
        return layout;
    }

    juce::RangedAudioParameter& parameter (const juce::String& id) { return *state.getParameter (id); }

    // Moves a parameter as a host does: normalised, with the host notified, no gesture.
    void automate (const juce::String& id, float plainValue)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (plainValue));
    }

    juce::AudioProcessorValueTreeState state;
};

// Records what reaches a parameter: values and gesture edges, in order.
struct ParameterLog final : juce::AudioProcessorParameter::Listener
{
    explicit ParameterLog (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~ParameterLog() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float value) override { events.push_back ("value " + juce::String (value, 2)); }
    void parameterGestureChanged (int, bool starting) override { events.push_back (starting ? "begin" : "end"); }

    juce::AudioProcessorParameter& parameter;
    std::vector<juce::String> events;
};

// A click as the user makes it, delivered through the message loop.
inline void click (juce::Button& button)
{
    button.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
}

inline qm::layout::SourceItem sourceItem (const char* id, int kind, float width, const char* text = "",
                                         juce::StringArray choices = {}, int minWidth = 0, int colour = -1)
{
    qm::layout::SourceItem item;
    item.id = id;
    item.text = text;
    item.kind = kind;
    item.width = width;
    item.minWidth = minWidth;
    item.choices = std::move (choices);
    item.colour = colour;
    return item;
}

} // namespace uitest
