#pragma once

#include "processor/engine/GrainReads.h"
#include "processor/engine/Settings.h"

namespace sampler_halcyra
{

// Per-head working rows of one stretch of samples, shared by the voices as they render in turn.
// Only EngineVoice's sources and the engine that owns it include this.
struct StretchScratch
{
    static constexpr int kMaxSamples = 512;
    // Per sample, the heads' smoothed levels in the lanes the voice's output works in: heads 0
    // to 3, then heads 4, 5, 4, 5.
    alignas (16) float level[kMaxSamples][8];
    // Four spare samples at the end of each row: the output reads four samples at a time.
    float sumLeft[kNumHeads][kMaxSamples + 4];
    float sumRight[kNumHeads][kMaxSamples + 4];
    float finalLevel[kNumHeads];
    int audibleEnd[kNumHeads];
    double rateMultiplier[kNumHeads][kMaxSamples];
    // Four grains at a time: their gains and read positions, and a row for a lane with no grain.
    float gain[4][kMaxSamples];
    double position[4][kMaxSamples];
    double sparePosition[kMaxSamples];
    GrainReadRows<kMaxSamples> rows;
};

} // namespace sampler_halcyra
