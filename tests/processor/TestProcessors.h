/*
 * Test processors and parameter lookups. CountingProcessor puts BaseProcessor over the product's
 * parameter layout with a render hook that only counts its calls. LayoutHolder is a bare
 * AudioProcessor that owns a parameter tree for a given layout, with one program and state calls
 * that do nothing. parameter and indexOf find a parameter by id in a BaseProcessor's tree.
 */
#pragma once

#include "processor/BaseProcessor.h"
#include "processor/ProductParameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace halcyra_test
{

// A base processor over the product's parameters whose render hook only counts its calls.
class CountingProcessor : public lumora::BaseProcessor
{
public:
    CountingProcessor()
        : lumora::BaseProcessor (sampler_halcyra::makeLayout(), "tagline", 0xFF00FF00u, {}, 5.0)
    {
    }

    void prepareToPlay (double, int) override {}
    // Counts calls so a test can see whether rendering was invoked.
    void renderBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override { ++renders; }

    int renders = 0;
};

// The least processor that owns a parameter tree over a given layout.
struct LayoutHolder : juce::AudioProcessor
{
    // Passing *this registers the layout's parameters with this holder; nullptr means the tree has
    // no undo manager.
    explicit LayoutHolder (juce::AudioProcessorValueTreeState::ParameterLayout layout)
        : tree (*this, nullptr, "T", std::move (layout))
    {
    }

    const juce::String getName() const override { return "holder"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    // Both state calls are empty, so the holder saves and restores nothing.
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::AudioProcessorValueTreeState tree;
};

inline juce::RangedAudioParameter& parameter (lumora::BaseProcessor& p, const juce::String& id)
{
    auto* result = p.apvts.getParameter (id);
    // Throws rather than returning null, so a wrong id fails the test with its name instead of
    // crashing on a null dereference.
    if (result == nullptr)
        throw std::runtime_error (("no parameter " + id).toStdString());
    return *result;
}

inline int indexOf (lumora::BaseProcessor& p, const juce::String& id)
{
    // Position in the processor's parameter list, which the vary depth calls take as their index.
    return parameter (p, id).getParameterIndex();
}

} // namespace halcyra_test
