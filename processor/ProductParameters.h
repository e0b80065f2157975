#pragma once

#include "processor/state/ParameterHelpers.h"

#include <array>

namespace sampler_halcyra
{

inline constexpr int kNumHeads = 6;
inline constexpr int kNumParameters = 93;

struct DefaultHead
{
    bool on;
    float pos;
    float loop;
    float pitch;
    float level;
    bool rev;
};

// The fresh instrument's heads; the settings reader and the engine fall back to the same rows.
inline constexpr std::array<DefaultHead, kNumHeads> defaultHeads { {
    { true, 10.0f, 3.1f, 0.0f, 80.0f, false },
    { true, 35.0f, 2.3f, 0.0f, 70.0f, false },
    { true, 55.0f, 4.7f, 12.0f, 55.0f, false },
    { true, 75.0f, 1.9f, 0.0f, 60.0f, true },
    { false, 20.0f, 0.6f, 7.0f, 50.0f, false },
    { false, 50.0f, 5.3f, -12.0f, 60.0f, false },
} };

// Default pan of each head as a fraction of full left/right.
inline constexpr std::array<float, kNumHeads> defaultHeadPans { -0.15f, 0.6f, -0.6f, 0.3f, -0.9f, 0.9f };

// "h<n><suffix>" for head n from 1 to 6.
juce::String headParameterId (int head, const char* suffix);

juce::AudioProcessorValueTreeState::ParameterLayout makeLayout();

} // namespace sampler_halcyra
