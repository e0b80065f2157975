// The voice's render over stretches of samples in which no head draws from the generator.

#include "processor/engine/EngineVoice.h"

#include "processor/engine/VoiceBlock.h"

#include <algorithm>

namespace sampler_halcyra
{

// Levels and read-rate factors of every head first: they decide where a head falls silent.
// The heads interleave so that their smoothing recursions overlap.
void EngineVoice::prepareStretch (const VoiceBlock& b, int from, int to, StretchScratch& sc) noexcept
{
    const Settings& s = *b.settings;
    float smoothed[kNumHeads];
    for (int h = 0; h < kNumHeads; ++h)
    {
        smoothed[h] = heads[(size_t) h].smoothedLevel;
        sc.audibleEnd[h] = to;
    }

    for (int i = from; i < to; ++i)
    {
        const bool wowUpdate = b.isWowUpdate (i);
        for (int h = 0; h < kNumHeads; ++h)
        {
            const float target = b.targetLevel[h];
            smoothed[h] += (target - smoothed[h]) * b.smoothing;
            if (sc.audibleEnd[h] < to)
                continue;
            if (smoothed[h] < kSilentLevel && target == 0.0f)
            {
                sc.audibleEnd[h] = i;
                continue;
            }
            sc.level[h][i] = smoothed[h];
            EngineHead& head = heads[(size_t) h];
            if (wowUpdate)
                advanceHeadModulation (head, b, s.wow);
            sc.rateMultiplier[h][i] = head.rateMultiplier;
        }
    }

    for (int h = 0; h < kNumHeads; ++h)
        sc.finalLevel[h] = smoothed[h];
}

void EngineVoice::renderHeadStretch (int h, const VoiceBlock& b, int from, StretchScratch& sc) noexcept
{
    EngineHead& head = heads[(size_t) h];

    const double* rateMultiplier = sc.rateMultiplier[h];
    const int audibleEnd = sc.audibleEnd[h];

    float* sumLeft = sc.sumLeft[h];
    float* sumRight = sc.sumRight[h];
    std::fill (sumLeft + from, sumLeft + audibleEnd, 0.0f);
    std::fill (sumRight + from, sumRight + audibleEnd, 0.0f);

    // Slot by slot: per sample the sums still take the slots in order 0, 1, 2.
    float* gain = sc.gain;
    for (auto& slot : head.slots)
    {
        if (! slot.active)
            continue;
        int i = from;
        for (; i < audibleEnd && slot.age < 0; ++i)
            ++slot.age;

        const int count = std::min (audibleEnd - i, slot.samplesLeft());
        if (count <= 0)
            continue;
        slot.nextGains (gain, count);

        withGrainRead (slot, b, [&] (const auto& read)
                       { readGrain (slot, read, rateMultiplier + i, gain, count, sumLeft + i, sumRight + i, sc.rows); });
        if (grainHasEnded (slot))
            slot.active = false;
    }
}

// Filters, pans and adds every head of the stretch, sample by sample so that the heads'
// filter recursions overlap and each output sample still takes the heads in order.
void EngineVoice::emitStretch (const VoiceBlock& b, int from, int to, StretchScratch& sc) noexcept
{
    for (int i = from; i < to; ++i)
    {
        const bool wowUpdate = b.isWowUpdate (i);
        // The six sums stay in registers across the heads; each still adds the heads in order.
        float outL = b.outLeft[i], outR = b.outRight[i];
        float recordL = b.recordLeft[i], recordR = b.recordRight[i];
        float replayL = b.replayLeft[i], replayR = b.replayRight[i];
        for (int h = 0; h < kNumHeads; ++h)
        {
            if (i >= sc.audibleEnd[h])
                continue;
            EngineHead& head = heads[(size_t) h];
            if (wowUpdate)
                updateHeadFilter (head, b, h);
            float left, right;
            headOutput (head, b, h, i, sc.level[h][i], sc.sumLeft[h][i], sc.sumRight[h][i], left, right);
            outL += left;
            outR += right;
            if (b.replays[h])
            {
                replayL += left;
                replayR += right;
            }
            else
            {
                recordL += left;
                recordR += right;
            }
        }
        b.outLeft[i] = outL;
        b.outRight[i] = outR;
        b.recordLeft[i] = recordL;
        b.recordRight[i] = recordR;
        b.replayLeft[i] = replayL;
        b.replayRight[i] = replayR;
    }

    for (int h = 0; h < kNumHeads; ++h)
    {
        EngineHead& head = heads[(size_t) h];
        head.smoothedLevel = sc.finalLevel[h];
        if (sc.audibleEnd[h] < to)
            head.dropGrains();
    }
}

} // namespace sampler_halcyra
