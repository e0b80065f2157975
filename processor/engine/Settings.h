#pragma once

#include "processor/ProductParameters.h"

#include <array>

namespace sampler_halcyra
{

// Marker pan: any pan above 1 means "use the head's own default pan".
inline constexpr float kDefaultPanMarker = 2.0f;

/*  One head's share of the engine settings, already scaled to engine units.
    Plain data: written and read on the audio thread only.
*/
struct HeadSettings
{
    float position = 0.0f;      // 0..1 of the source
    float loopSeconds = 2.0f;
    float pitch = 0.0f;         // semitones
    float level = 0.8f;         // 0..1, 0 while the head is switched off
    bool reverse = false;
    float speed = 1.0f;         // read ratio
    float travel = 0.0f;
    float drift = 1.0f;
    float pan = kDefaultPanMarker;
    float blend = 1.0f;
    float tone = 20000.0f;      // Hz
};

/*  Everything the engine reads from parameters. The engine keeps one copy per block; a voice
    with its own vary draw keeps another. Plain data, audio thread only.
*/
struct Settings
{
    int mode = 0;               // 0 Tape, 1 Constellation, 2 Memory
    int activeHeads = 4;        // highest head number that is on, 1..6
    std::array<HeadSettings, kNumHeads> heads {};
    float drift = 0.3f;
    float travel = 0.0f;
    float spread = 0.7f;
    float wow = 0.2f;
    float blend = 0.3f;
    float feedback = 0.3f;
    float erode = 0.3f;
    float wander = 0.2f;
    int key = 0;
    int scale = 0;
    int seed = 0;
    int root = 60;
    float attack = 1.0f;        // seconds
    float release = 3.0f;       // seconds
    float velocitySensitivity = 0.5f;
    float tune = 0.0f;          // semitones
};

enum EngineMode
{
    kModeTape = 0,
    kModeConstellation = 1,
    kModeMemory = 2
};

} // namespace sampler_halcyra
