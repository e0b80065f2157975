#pragma once

#include "processor/engine/GrainSlot.h"
#include "processor/engine/StateVariableFilter.h"

#include <array>

namespace sampler_halcyra
{

/*  One tape head of a voice: its grains, tone filter and slow modulation state.
    Audio thread only.
*/
struct EngineHead
{
    static constexpr int kSlots = 3;

    std::array<GrainSlot, kSlots> slots;
    StateVariableFilter filterLeft, filterRight;
    bool filterOn = false;
    float positionOffset = 0.0f;
    float pitchDrift = 0.0f;
    float pitchDriftTarget = 0.0f;
    float smoothedLevel = 0.0f;
    float wowPhase = 0.0f;
    float flutterPhase = 0.0f;
    double rateMultiplier = 1.0;
    int scaleStep = 0;

    void dropGrains() noexcept
    {
        for (auto& slot : slots)
            slot.active = false;
    }
};

} // namespace sampler_halcyra
