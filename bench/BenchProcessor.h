#pragma once

// What the benchmarks that drive the whole processor share: the rate and block they run at,
// setting a parameter by its plain value, the eight notes of a full load, and a view frame they
// make.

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

// A frame the processor wrote after a second of eight notes on six heads.
inline sampler_halcyra::ViewSnapshot playedFrame (sampler_halcyra::SamplerHalcyraProcessor& p)
{
    set (p, "mode", 2.0f);
    for (int head = 1; head <= sampler_halcyra::kNumHeads; ++head)
        set (p, sampler_halcyra::headParameterId (head, "on"), 1.0f);

    p.prepareToPlay (kRate, kBlock);
    p.openEditorCount = 1;
    juce::AudioBuffer<float> buffer (2, kBlock);
    juce::MidiBuffer notes = chordNoteOns(), empty;
    p.processBlock (buffer, notes);
    for (int block = 0; block < (int) kRate / kBlock; ++block)
        p.processBlock (buffer, empty);
    p.openEditorCount = 0;
    return p.takeNewestViewSnapshot();
}

// Hands a frame to the views as the render hook does, under a new sequence number.
inline void publishFrame (sampler_halcyra::SamplerHalcyraProcessor& p, const sampler_halcyra::ViewSnapshot& frame,
                          int64_t sequence)
{
    auto& slot = p.viewExchange.writeFrame();
    slot = frame;
    slot.sequence = sequence;
    p.viewExchange.publish();
}

} // namespace halcyra_bench
