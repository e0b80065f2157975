#pragma once

#include "processor/state/StateSnapshot.h"
#include "support/TestProcessor.h"

#include <cstdint>

namespace halcyra_fuzz
{

// One processor for the whole run, under JUCE's message manager on the fuzzing thread: the tests'
// processor, so a run depends on its input alone (no sources start loading). Deliberately never
// destroyed: libFuzzer exits from inside its loop.
inline halcyra_test::TestProcessor& processor()
{
    static auto* juce = new juce::ScopedJuceInitialiser_GUI();
    static auto* p = new halcyra_test::TestProcessor();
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
inline void checkRoundTrip (lumora::BaseProcessor& p)
{
    const auto loaded = p.makeStateSnapshot();
    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    p.setStateInformation (saved.getData(), (int) saved.getSize());
    if (! lumora::statesEquivalent (loaded, p.makeStateSnapshot()))
        __builtin_trap();
}

} // namespace halcyra_fuzz
