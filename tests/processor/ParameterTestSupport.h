#pragma once

#include "processor/state/BaseProcessor.h"
#include "StubProcessor.h"
#include "support/TestProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

// Parameter lookups for the processor tests, and a holder for a parameter layout of their own.

namespace halcyra_test
{

// The least processor that owns a parameter tree over a given layout.
struct LayoutHolder : StubProcessor
{
    explicit LayoutHolder (juce::AudioProcessorValueTreeState::ParameterLayout layout)
        : tree (*this, nullptr, "T", std::move (layout))
    {
    }

    juce::AudioProcessorValueTreeState tree;
};

// The parameter with that id; throws when there is none, so a test fails instead of crashing.
inline juce::RangedAudioParameter& parameter (lumora::BaseProcessor& p, const juce::String& id)
{
    auto* result = p.apvts.getParameter (id);
    if (result == nullptr)
        throw std::runtime_error (("no parameter " + id).toStdString());
    return *result;
}

inline int indexOf (lumora::BaseProcessor& p, const juce::String& id)
{
    return parameter (p, id).getParameterIndex();
}

} // namespace halcyra_test
