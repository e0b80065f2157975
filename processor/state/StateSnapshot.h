#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace lumora
{

// True when two state snapshots hold the same sound: equal "EXTRA" and "VARY" children and
// the same parameter values within a small relative tolerance. Root properties are ignored.
// Any thread.
bool statesEquivalent (const juce::ValueTree& a, const juce::ValueTree& b);

} // namespace lumora
