#pragma once

// What the benchmarks that drive the whole processor share: the rate and block they run at,
// setting a parameter by its plain value, and the eight notes of a full load.

#include "processor/SamplerHalcyraProcessor.h"

#include <array>

namespace halcyra_bench
{

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr std::array<int, 8> kChordKeys { 48, 52, 55, 59, 60, 64, 67, 71 };

inline void set (sampler_halcyra::SamplerHalcyraProcessor& p, const juce::String& id, float plain)
{
    auto* parameter = p.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

// Note-ons of the eight chord keys at the start of a block.
inline juce::MidiBuffer chordNoteOns()
{
    juce::MidiBuffer notes;
    for (int key : kChordKeys)
        notes.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), 0);
    return notes;
}

} // namespace halcyra_bench
