#pragma once

// What the editor tests share: a small instrument on the processor base (a level, a step count,
// a mode choice and a switch; two programs after "Init") and a helper that runs the message loop.

#include "processor/state/BaseProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace editortest
{

class SmallProcessor final : public lumora::BaseProcessor
{
public:
    SmallProcessor()
        : lumora::BaseProcessor (makeLayout(), "A small test instrument", 0xffc9783fu,
                                 { { "Alpha", { { "level", 0.25f } } }, { "Beta", { { "level", 0.75f } } } }, 1.0)
    {
    }

    static juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "level", 1 }, "Level",
                                                                 juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f));
        layout.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { "steps", 1 }, "Steps", 1, 16, 4));
        layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "mode", 1 }, "Mode",
                                                                  juce::StringArray { "Tape", "Constellation", "Memory" }, 0));
        layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "hold", 1 }, "Hold", false));
        return layout;
    }

    void prepareToPlay (double, int) override {}
    void renderBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}

    juce::RangedAudioParameter& parameter (const juce::String& id) { return *apvts.getParameter (id); }
};

inline void runMessages (int milliseconds = 5)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

} // namespace editortest
