#pragma once

#include "processor/engine/EngineVoice.h"
#include "processor/engine/GrainReads.h"
#include "processor/engine/HeadEngine.h"
#include "processor/engine/MathConstants.h"
#include "processor/engine/StretchScratch.h"

#include <cmath>

// The voice's working parts shared by its render, its stretch render and its grain starts.
// Only EngineVoice's sources include this.

namespace sampler_halcyra
{

// Below this a head whose level goes to 0 counts as silent and drops its grains.
inline constexpr float kSilentLevel = 0.00001f;

// What one render call of a voice holds fixed, worked out once instead of per sample.
struct VoiceBlock
{
    const Settings* settings;
    float smoothing;
    float driftDepth;
    float wowStep, flutterStep;
    float panLeft[kNumHeads], panRight[kNumHeads], targetLevel[kNumHeads];
    float* outLeft;
    float* outRight;
    float* leftBus[kNumHeads];
    float* rightBus[kNumHeads];
    float* recordLeft;
    float* recordRight;
    float* replayLeft;
    float* replayRight;
    bool replays[kNumHeads];
    bool filterWanted[kNumHeads];
    StateVariableFilter headFilter[kNumHeads];
    const float* sourceLeft;
    const float* sourceRight;
    int sourceFrames;
    const float* tapeLeft;
    const float* tapeRight;
    int tapeLength;
    int wowClockStart;
    // The heads whose filter an update has set in this call, a bit each: the block being fixed,
    // later updates in the call would set each the very same way.
    mutable int headFiltersSet = 0;
    float envelope[HeadEngine::kMaxChunk];
    float voiceGain[HeadEngine::kMaxChunk];

    bool isWowUpdate (int i) const noexcept { return ((wowClockStart + i) & 15) == 0; }
    // The first sample from i on that updates the wow; every 16th after it does too.
    int nextWowUpdate (int i) const noexcept { return i + ((16 - ((wowClockStart + i) & 15)) & 15); }
};

inline float wrapPhase (float phase) noexcept
{
    return phase > kTwoPi ? phase - kTwoPi : phase;
}

// A head's read-rate factor from the sines of its flutter and wow phases.
inline double headRateMultiplier (const EngineHead& head, float flutterSine, float wowSine, float wow) noexcept
{
    const float cents = (flutterSine * 2.5f + wowSine * 9.0f) * wow + head.pitchDrift;
    return std::exp2 ((double) (cents / 1200.0f));
}

inline void advanceHeadModulation (EngineHead& head, const VoiceBlock& b, float wow) noexcept
{
    head.wowPhase = wrapPhase (head.wowPhase + b.wowStep);
    head.flutterPhase = wrapPhase (head.flutterPhase + b.flutterStep);
    head.rateMultiplier = headRateMultiplier (head, std::sin (head.flutterPhase), std::sin (head.wowPhase), wow);
}

// The head tone's coefficients are fixed for a render call, so they are worked out once and
// copied in at an update; after a head's first update in the call the others change nothing.
inline void updateHeadFilter (EngineHead& head, const VoiceBlock& b, int h) noexcept
{
    if (b.filterWanted[h])
    {
        if (! head.filterOn)
        {
            head.filterLeft.clear();
            head.filterRight.clear();
            head.filterOn = true;
        }
        head.filterLeft.copyCoefficients (b.headFilter[h]);
        head.filterRight.copyCoefficients (b.headFilter[h]);
    }
    else
    {
        head.filterOn = false;
    }
    b.headFiltersSet |= 1 << h;
}

inline bool grainHasEnded (const GrainSlot& slot) noexcept
{
    return slot.age >= slot.length || (slot.releaseStart >= 0 && slot.age - slot.releaseStart >= slot.releaseLength);
}

// One head's filtered, panned output for sample i.
inline void headOutput (EngineHead& head, const VoiceBlock& b, int h, int i, float level, float sumLeft, float sumRight,
                        float& left, float& right) noexcept
{
    if (head.filterOn)
    {
        sumLeft = head.filterLeft.processLowPass (sumLeft);
        sumRight = head.filterRight.processLowPass (sumRight);
    }
    const float gain = b.voiceGain[i] * level;
    left = gain * sumLeft * b.panLeft[h];
    right = gain * sumRight * b.panRight[h];
}

// Calls visit with the read kind of a started grain.
template <typename Visit>
inline void withGrainRead (const GrainSlot& slot, const VoiceBlock& b, Visit&& visit) noexcept
{
    if (slot.fromTape)
        visit (LinearTapeRead { b.tapeLeft, b.tapeRight, b.tapeLength });
    else if (b.sourceLeft != nullptr)
        visit (CubicSampleRead { b.sourceLeft, b.sourceRight, b.sourceFrames });
    else
        visit (SilentRead {});
}

} // namespace sampler_halcyra
