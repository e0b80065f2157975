#pragma once

#include "processor/engine/EngineHead.h"
#include "processor/engine/Settings.h"
#include "processor/state/VaryEngine.h"

#include <array>
#include <cstdint>

namespace sampler_halcyra
{

class HeadEngine;
struct StretchScratch;
struct VoiceBlock;

/*  One note of the engine: envelope, six heads and the grain chains they play.
    Audio thread only; reset also runs on the host's thread while no block is processed.
*/
struct EngineVoice
{
    qm::vary::Draw draw;
    Settings ownSettings;
    bool hasDraw = false;
    std::array<double, kNumHeads> travelPositions {};
    int note = -1;
    bool keyDown = false;
    HeadEngine* engine = nullptr;
    std::array<double, kNumHeads> travelStart {};
    std::array<double, kNumHeads> travelStep {};
    uint32_t noteSeed = 1;
    float velocity = 1.0f;
    float envelope = 0.0f;
    float attackStep = 0.001f;
    float releaseStep = 0.0001f;
    bool gate = false;
    uint32_t rng = 0x9E3779B9u;
    std::array<EngineHead, kNumHeads> heads;
    std::array<int, kNumHeads> currentSlot {};
    int driftClock = 0;
    int sampleInChunk = 0;
    int wowClock = 0;

    // The settings this voice plays with: its own while it has a draw, else the block's.
    const Settings& activeSettings() const noexcept;

    void reset() noexcept;

    // Adds n samples of this voice to the outputs and to the memory tape's buses.
    void render (float* outLeft, float* outRight, float* recordLeft, float* recordRight,
                 float* replayLeft, float* replayRight, int n) noexcept;

    // Starts a grain on head h after delay samples; returns its slot, or -1 when the voice is silent.
    int startGrain (int head, int delay) noexcept;

private:
    float nextUnipolar() noexcept { return qm::vary::unipolarFromState (qm::vary::xorshift32 (rng)); }
    // Samples head h can run from now before it may draw from the generator; 0 when it may now.
    int samplesBeforeDraw (int head, float targetLevel) const noexcept;
    void renderSample (const VoiceBlock& block, int i) noexcept;
    // A stretch of samples in which no head draws, in three passes: levels and modulation,
    // grains, output. Compiled for any x86-64 and again for wide lanes (FloatLanes.h); the
    // passes are inline so that each copy has its own.
    void renderStretch (const VoiceBlock& block, int from, int to, StretchScratch& scratch) noexcept;
    void renderStretchWide (const VoiceBlock& block, int from, int to, StretchScratch& scratch) noexcept;
    inline void renderStretchPasses (const VoiceBlock& block, int from, int to, StretchScratch& scratch, bool wideLanes) noexcept;
    inline void prepareStretch (const VoiceBlock& block, int from, int to, StretchScratch& scratch) noexcept;
    inline void renderGrainsStretch (const VoiceBlock& block, int from, StretchScratch& scratch, bool wideLanes) noexcept;
    inline void emitStretch (const VoiceBlock& block, int from, int to, StretchScratch& scratch, bool wideLanes) noexcept;
};

} // namespace sampler_halcyra
