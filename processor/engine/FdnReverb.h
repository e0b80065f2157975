#pragma once

#include "processor/engine/FloatLanes.h"
#include "processor/engine/OnePole.h"

#include <array>
#include <vector>

namespace sampler_halcyra
{

/*  Stereo feedback-delay reverb: pre-delay, four allpass diffusers per channel, eight damped
    and modulated lines mixed through a Householder matrix, then a low cut. Output is wet only.

    Threads: prepare and reset on the host's thread while no block runs (reset also from the
    processor's reset); setParameters and process on the audio thread.
*/
class FdnReverb
{
public:
    static constexpr int kLines = 8;
    static constexpr int kDiffusers = 8;

    struct DelayLine
    {
        std::vector<float> buffer;
        int mask = 0;
        int writeIndex = 0;
    };

    struct Allpass
    {
        std::vector<float> buffer;
        int mask = 0;
        int writeIndex = 0;
        int delay = 1;
        float coefficient = 0.5f;
    };

    void prepare (double sampleRate);
    void reset() noexcept;
    void setParameters (float size, float decaySeconds, float dampingHz, float modulation,
                        float diffusion, float lowCutHz, float preDelayMs) noexcept;
    void process (float inLeft, float inRight, float& outLeft, float& outRight) noexcept;
    // n samples of process, bit for bit, worked stage by stage over runs of samples; the outputs
    // may be the inputs.
    // wideLanes picks the copy of the runs (FloatLanes.h); the same bits either way.
    void processBlock (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int n,
                       bool wideLanes = processorHasWideLanes()) noexcept;

    float rate = 44100.0f;
    std::array<DelayLine, kLines> lines;
    std::array<OnePole, kLines> damping;
    std::array<float, kLines> lineLength {};
    std::array<float, kLines> lineGain {};
    std::array<float, kLines> lfoPhase {};
    float modDepth = 0.0f;
    float lfoStep = 0.0f;
    float preDelay = 0.0f;
    float roomScale = 1.0f;
    DelayLine preDelayLeft, preDelayRight;
    std::array<Allpass, kDiffusers> diffusers;
    std::array<OnePole, 2> lowCut;

private:
    // The longest run of samples that processBlock takes stage by stage (shorter where a line is).
    static constexpr int kRun = 128;

    // processRun compiled for any x86-64 and again for wide lanes (FloatLanes.h).
    inline void processRun (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int n) noexcept;
    void processRunNarrow (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int n) noexcept;
    void processRunWide (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int n) noexcept;

    // Per-line LFO increments, (1 + 0.137 i) times lfoStep, refreshed with the parameters.
    std::array<float, kLines> lineLfoStep {};
};

} // namespace sampler_halcyra
