#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <utility>
#include <vector>

namespace lumora
{

/*  One decoded or synthesised sample. Filled by one thread (the loader or the synthesiser),
    then published and never changed again: every holder only reads it.
*/
struct SampleData
{
    static constexpr int kOverviewBins = 2048;

    juce::AudioBuffer<float> audio;   // channel 0 left, channel 1 right
    double sampleRate = 44100.0;
    juce::String path;                // empty for a built-in source
    juce::String name;
    std::vector<std::pair<float, float>> overview; // per bin (lowest, highest) of the mid signal

    // Needs two channels in audio; call after filling and before publishing.
    void buildOverview();

    // A float file may hold NaN or infinities, which would lodge in every filter and in the
    // memory tape downstream: they become silence. Call after filling and before publishing.
    void replaceNonFiniteWithSilence() noexcept;
};

} // namespace lumora
