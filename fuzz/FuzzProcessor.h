#pragma once

#include "processor/FactoryPresets.h"
#include "processor/ProductParameters.h"
#include "processor/state/BaseProcessor.h"
#include "processor/state/StateSnapshot.h"

#include <cstdint>

namespace halcyra_fuzz
{

// The processor base with the product's parameters and programs and a deterministic extra
// state, so a run depends on its input alone (no sources start loading).
class FuzzProcessor : public lumora::BaseProcessor
{
public:
    FuzzProcessor()
        : lumora::BaseProcessor (sampler_halcyra::makeLayout(), "fuzz", 0xFF000000u,
                                 sampler_halcyra::makeFactoryPresets(), 1.0)
    {
    }

    void prepareToPlay (double, int) override {}
    void renderBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    void saveExtraState (juce::ValueTree& extra) override { extra.setProperty ("source", source, nullptr); }
    void loadExtraState (const juce::ValueTree& extra) override { source = extra.getProperty ("source", "none").toString(); }

    juce::String source { "none" };
};

// One processor for the whole run, under JUCE's message manager on the fuzzing thread.
// Deliberately never destroyed: libFuzzer exits from inside its loop.
inline FuzzProcessor& processor()
{
    static auto* juce = new juce::ScopedJuceInitialiser_GUI();
    static auto* p = new FuzzProcessor();
    juce::ignoreUnused (juce);
    return *p;
}

} // namespace halcyra_fuzz

namespace juce
{
// JUCE's own one-message dispatch (what runDispatchLoopUntil calls), without its 1 ms sleep.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace halcyra_fuzz
{

// Runs the posted state-load follow-ups after every input so the message queue stays short
// (a long queue makes every later dispatch slower).
inline void drainMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

// Whatever was loaded must save and load back to the same sound.
inline void checkRoundTrip (FuzzProcessor& p)
{
    const auto loaded = p.makeStateSnapshot();
    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    p.setStateInformation (saved.getData(), (int) saved.getSize());
    if (! lumora::statesEquivalent (loaded, p.makeStateSnapshot()))
        __builtin_trap();
}

} // namespace halcyra_fuzz
