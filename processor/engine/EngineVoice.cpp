#include "processor/engine/EngineVoice.h"

#include "processor/engine/VoiceBlock.h"

#include <algorithm>
#include <cmath>

namespace sampler_halcyra
{
namespace
{
constexpr float kPanCompensation = 1.41420996f;  // a hair below sqrt 2: centre stays at unity
constexpr float kHeadFilterDamping = 1.41442716f;

// Wow at 0.47 Hz and flutter at 6.3 Hz, as radians per update of every 16 samples.
constexpr float kWowRadiansPerUpdate = 47.2495537f;
constexpr float kFlutterRadiansPerUpdate = 633.345093f;
} // namespace

const Settings& EngineVoice::activeSettings() const noexcept
{
    return hasDraw ? ownSettings : engine->settings;
}

void EngineVoice::reset() noexcept
{
    note = -1;
    keyDown = false;
    gate = false;
    envelope = 0.0f;
    for (auto& head : heads)
        head.dropGrains();
}



/*  Heads meet only in the voice's generator, which grain starts and the drift clock draw from
    in sample-then-head order, and in the output sums, which take the heads in the same order
    either way. So between samples where some head may draw, each head runs on its own over a
    stretch of samples with the very same arithmetic; samples where one may draw run head by
    head as the reference order says.
*/
void EngineVoice::render (float* outLeft, float* outRight, float* recordLeft, float* recordRight,
                          float* replayLeft, float* replayRight, int n) noexcept
{
    if (note < 0 || n <= 0)
        return;
    jassert (n <= HeadEngine::kMaxChunk);
    n = std::min (n, HeadEngine::kMaxChunk);

    const Settings& s = activeSettings();
    const HeadEngine& e = *engine;
    const float rate = e.rate;

    attackStep = 1.0f / std::max (rate * s.attack, 1.0f);
    releaseStep = 1.0f / std::max (rate * s.release, 1.0f);
    const float velocityGain = s.velocitySensitivity * velocity + (1.0f - s.velocitySensitivity);
    const float headNormalisation = 1.0f / std::sqrt ((float) std::max (s.activeHeads, 1));

    VoiceBlock b;
    b.settings = &s;
    b.smoothing = 1.0f - std::exp (-1.0f / (rate * 0.02f));
    b.driftDepth = s.drift * (s.mode == kModeConstellation ? 4.0f : 22.0f);
    b.wowStep = kWowRadiansPerUpdate / rate;
    b.flutterStep = kFlutterRadiansPerUpdate / rate;
    b.outLeft = outLeft;
    b.outRight = outRight;
    b.recordLeft = recordLeft;
    b.recordRight = recordRight;
    b.replayLeft = replayLeft;
    b.replayRight = replayRight;
    for (int h = 0; h < kNumHeads; ++h)
    {
        const HeadSettings& hs = s.heads[(size_t) h];
        float p = hs.pan > 1.0f ? defaultHeadPans[(size_t) h] : hs.pan;
        p = std::clamp (p * s.spread, -1.0f, 1.0f);
        const float angle = (p + 1.0f) * (kPi / 4.0f);
        b.panLeft[h] = std::cos (angle) * kPanCompensation;
        b.panRight[h] = std::sin (angle) * kPanCompensation;
        b.targetLevel[h] = h + 1 <= s.activeHeads ? hs.level * hs.level : 0.0f;
        const bool replays = s.mode == kModeMemory && h > 0;
        b.replays[h] = replays;
        b.filterWanted[h] = hs.tone < 19900.0f;
        if (b.filterWanted[h])
            b.headFilter[h].setCutoff (hs.tone, rate, kHeadFilterDamping);
        b.leftBus[h] = replays ? replayLeft : recordLeft;
        b.rightBus[h] = replays ? replayRight : recordRight;
    }

    const lumora::SampleData* source = e.sample;
    b.sourceFrames = source != nullptr ? source->audio.getNumSamples() : 0;
    const bool readable = source != nullptr && b.sourceFrames >= 8 && source->audio.getNumChannels() > 0;
    b.sourceLeft = readable ? source->audio.getReadPointer (0) : nullptr;
    b.sourceRight = readable ? source->audio.getReadPointer (std::min (1, source->audio.getNumChannels() - 1)) : nullptr;
    b.tapeLeft = e.tapeLeft.data();
    b.tapeRight = e.tapeRight.data();
    b.tapeLength = e.tapeLength;
    b.wowClockStart = wowClock;

    // The envelope does not depend on the heads, so its whole run is known in advance.
    float env = envelope;
    for (int i = 0; i < n; ++i)
    {
        env = gate ? std::min (env + attackStep, 1.0f) : std::max (env - releaseStep, 0.0f);
        b.envelope[i] = env;
        b.voiceGain[i] = env * velocityGain * headNormalisation;
    }

    const bool stretches = ! e.renderSampleBySample;
    for (int i = 0; i < n;)
    {
        // The drift clock draws on the sample where it reaches 256.
        int end = std::min (n, i + (255 - driftClock));
        if (stretches)
            for (int h = 0; h < kNumHeads && end > i; ++h)
                end = std::min (end, i + samplesBeforeDraw (h, b.targetLevel[h]));
        else
            end = i;

        if (end > i)
        {
            auto& scratch = *engine->stretchScratch;
            if (e.wideLanes)
                renderStretchWide (b, i, end, scratch);
            else
                renderStretch (b, i, end, scratch);
            driftClock += end - i;
            i = end;
        }
        else
        {
            renderSample (b, i);
            ++i;
        }
    }

    wowClock = (b.wowClockStart + n) & 15;
    envelope = env;
    if (! gate && envelope <= 0.0f)
        reset();
}

int EngineVoice::samplesBeforeDraw (int h, float target) const noexcept
{
    const EngineHead& head = heads[(size_t) h];
    // A head that is and stays silent drops its grains and starts none.
    if (target == 0.0f && head.smoothedLevel < kSilentLevel)
        return HeadEngine::kMaxChunk;

    const GrainSlot& current = head.slots[(size_t) currentSlot[(size_t) h]];
    bool anyActive = false;
    for (const auto& slot : head.slots)
        anyActive = anyActive || slot.active;
    if (! anyActive)
        return gate ? 0 : HeadEngine::kMaxChunk;
    if (! current.active || current.releaseStart >= 0)
        return 0;

    // The current grain starts its successor once its age after a started sample reaches L - X.
    const int64_t age = current.age;
    const int64_t due = std::max<int64_t> ({ 0, -age, (int64_t) current.length - current.crossfade - age - 1 });
    return (int) std::min<int64_t> (due, HeadEngine::kMaxChunk);
}

void EngineVoice::renderSample (const VoiceBlock& b, int i) noexcept
{
    const Settings& s = *b.settings;
    sampleInChunk = i;
    const bool wowUpdate = b.isWowUpdate (i);

    if (++driftClock >= 256)
    {
        driftClock = 0;
        for (int h = 0; h < kNumHeads; ++h)
        {
            EngineHead& head = heads[(size_t) h];
            if (nextUnipolar() < 0.02f)
                head.pitchDriftTarget = (2.0f * nextUnipolar() - 1.0f) * b.driftDepth * s.heads[(size_t) h].drift;
            head.pitchDrift += (head.pitchDriftTarget - head.pitchDrift) * 0.05f;
        }
    }

    envelope = b.envelope[i];

    for (int h = 0; h < kNumHeads; ++h)
    {
        EngineHead& head = heads[(size_t) h];
        const float target = b.targetLevel[h];
        head.smoothedLevel += (target - head.smoothedLevel) * b.smoothing;
        if (head.smoothedLevel < kSilentLevel && target == 0.0f)
        {
            head.dropGrains();
            continue;
        }

        if (wowUpdate)
        {
            advanceHeadModulation (head, b, s.wow);
            updateHeadFilter (head, b, h);
        }

        // The slots play in order 0, 1, 2, each one that is active when the walk reaches it: a
        // successor started in a later slot plays in this very sample, one in an earlier slot
        // from the next.
        bool anyActive = false;
        float sumLeft = 0.0f, sumRight = 0.0f;

        for (int k = 0; k < EngineHead::kSlots; ++k)
        {
            GrainSlot& slot = head.slots[(size_t) k];
            if (! slot.active)
                continue;
            anyActive = true;
            if (slot.age < 0)
            {
                ++slot.age;
                continue;
            }

            const float gain = slot.currentGain();
            withGrainRead (slot, b, [&] (const auto& read)
                           { readGrain (slot, read, &head.rateMultiplier, &gain, 1, &sumLeft, &sumRight, engine->stretchScratch->rows); });

            if (k == currentSlot[(size_t) h] && slot.releaseStart < 0 && slot.age >= slot.length - slot.crossfade)
                startGrain (h, 0);

            // The successor may have taken this very slot; it is young, so this leaves it be.
            if (grainHasEnded (slot))
                slot.active = false;
        }

        if (! anyActive && gate)
            startGrain (h, 0);

        float left, right;
        headOutput (head, b, h, i, head.smoothedLevel, sumLeft, sumRight, left, right);
        b.outLeft[i] += left;
        b.outRight[i] += right;
        b.leftBus[h][i] += left;
        b.rightBus[h][i] += right;
    }
}

} // namespace sampler_halcyra
