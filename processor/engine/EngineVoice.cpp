#include "processor/engine/EngineVoice.h"

#include "processor/engine/HeadEngine.h"
#include "processor/engine/Interpolation.h"
#include "processor/engine/MathConstants.h"
#include "processor/engine/ScaleQuantizer.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace sampler_halcyra
{
namespace
{
constexpr float kPanCompensation = 1.41420996f;  // a hair below sqrt 2: centre stays at unity
constexpr float kHeadFilterDamping = 1.41442716f;
constexpr float kSilentLevel = 0.00001f;

// Wow at 0.47 Hz and flutter at 6.3 Hz, as radians per update of every 16 samples.
constexpr float kWowRadiansPerUpdate = 47.2495537f;
constexpr float kFlutterRadiansPerUpdate = 633.345093f;

inline float wrapPhase (float phase) noexcept
{
    return phase > kTwoPi ? phase - kTwoPi : phase;
}

// Moves a scale note by whole degrees, one semitone at a time until it lands in the scale.
int stepScaleDegrees (int note, int steps, int key, uint16_t mask) noexcept
{
    const int direction = steps > 0 ? 1 : -1;
    for (int degree = 0; degree < std::abs (steps); ++degree)
    {
        int semitones = 0;
        do
        {
            note += direction;
        } while (! inScale (note, key, mask) && ++semitones < 12);
    }
    return note;
}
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
    float envelope[HeadEngine::kMaxChunk];
    float voiceGain[HeadEngine::kMaxChunk];

    bool isWowUpdate (int i) const noexcept { return ((wowClockStart + i) & 15) == 0; }
};

namespace
{

inline void advanceHeadModulation (EngineHead& head, const VoiceBlock& b, float wow) noexcept
{
    head.wowPhase = wrapPhase (head.wowPhase + b.wowStep);
    head.flutterPhase = wrapPhase (head.flutterPhase + b.flutterStep);
    const float cents = (std::sin (head.flutterPhase) * 2.5f + std::sin (head.wowPhase) * 9.0f) * wow + head.pitchDrift;
    head.rateMultiplier = std::exp2 ((double) (cents / 1200.0f));
}

// The head tone's coefficients are fixed for a render call, so they are worked out once and
// copied in at each update.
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
}

// One sample of one started grain: its weighted stereo read, then the age and read position move on.
inline void stepGrain (GrainSlot& slot, float a, double rateMultiplier, const VoiceBlock& b, float& sumLeft, float& sumRight) noexcept
{
    float left = 0.0f, right = 0.0f;
    if (slot.fromTape)
    {
        int i0, i1;
        const float t = locateOnTape (slot.readPosition, b.tapeLength, i0, i1);
        left = b.tapeLeft[i0] + (b.tapeLeft[i1] - b.tapeLeft[i0]) * t;
        right = b.tapeRight[i0] + (b.tapeRight[i1] - b.tapeRight[i0]) * t;
    }
    else if (b.sourceLeft != nullptr)
    {
        const CubicPosition at = locateCubic (slot.readPosition, b.sourceFrames);
        left = interpolateCubic (b.sourceLeft, at, b.sourceFrames);
        right = interpolateCubic (b.sourceRight, at, b.sourceFrames);
    }

    ++slot.age;
    slot.readPosition += rateMultiplier * slot.increment;
    sumLeft += a * left;
    sumRight += a * right;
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
} // namespace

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
            auto& scratch = engine->stretchScratch;
            prepareStretch (b, i, end, scratch);
            for (int h = 0; h < kNumHeads; ++h)
                renderHeadStretch (h, b, i, scratch);
            emitStretch (b, i, end, scratch);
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

        // A grain started inside this loop is first heard on the next sample, whichever slot
        // it lands in, so its timing does not depend on the slot order.
        unsigned startedNow = 0;
        bool anyActive = false;
        float sumLeft = 0.0f, sumRight = 0.0f;

        for (int k = 0; k < EngineHead::kSlots; ++k)
        {
            GrainSlot& slot = head.slots[(size_t) k];
            if (! slot.active || ((startedNow >> k) & 1u) != 0)
                continue;
            anyActive = true;
            if (slot.age < 0)
            {
                ++slot.age;
                continue;
            }

            stepGrain (slot, slot.currentGain(), head.rateMultiplier, b, sumLeft, sumRight);

            if (k == currentSlot[(size_t) h] && slot.releaseStart < 0 && slot.age >= slot.length - slot.crossfade)
            {
                const int started = startGrain (h, 0);
                if (started >= 0)
                    startedNow |= 1u << started;
            }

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

        if (! slot.fromTape && b.sourceLeft != nullptr)
        {
            // The common case: the same reads and sums as stepGrain, with the gathering of the
            // neighbours split from the arithmetic so that the arithmetic vectorises.
            double position = slot.readPosition;
            const double increment = slot.increment;
            const double* multiplier = rateMultiplier + i;
            float* fraction = sc.fraction;
            float (&frames)[2][4][StretchScratch::kMaxSamples] = sc.frames;
            for (int j = 0; j < count; ++j)
            {
                const CubicPosition at = locateCubic (position, b.sourceFrames);
                int index[4];
                cubicNeighbours (at.frame, b.sourceFrames, index);
                fraction[j] = at.fraction;
                for (int k = 0; k < 4; ++k)
                {
                    frames[0][k][j] = b.sourceLeft[index[k]];
                    frames[1][k][j] = b.sourceRight[index[k]];
                }
                position += multiplier[j] * increment;
            }
            float* outL = sumLeft + i;
            float* outR = sumRight + i;
            for (int j = 0; j < count; ++j)
            {
                outL[j] += gain[j] * cubicThrough (frames[0][0][j], frames[0][1][j], frames[0][2][j], frames[0][3][j], fraction[j]);
                outR[j] += gain[j] * cubicThrough (frames[1][0][j], frames[1][1][j], frames[1][2][j], frames[1][3][j], fraction[j]);
            }
            slot.readPosition = position;
            slot.age += count;
        }
        else if (slot.fromTape)
        {
            double position = slot.readPosition;
            const double increment = slot.increment;
            const double* multiplier = rateMultiplier + i;
            float* fraction = sc.fraction;
            auto& frames = sc.frames;
            for (int j = 0; j < count; ++j)
            {
                int i0, i1;
                fraction[j] = locateOnTape (position, b.tapeLength, i0, i1);
                frames[0][0][j] = b.tapeLeft[i0];
                frames[0][1][j] = b.tapeLeft[i1];
                frames[1][0][j] = b.tapeRight[i0];
                frames[1][1][j] = b.tapeRight[i1];
                position += multiplier[j] * increment;
            }
            float* outL = sumLeft + i;
            float* outR = sumRight + i;
            for (int j = 0; j < count; ++j)
            {
                outL[j] += gain[j] * (frames[0][0][j] + (frames[0][1][j] - frames[0][0][j]) * fraction[j]);
                outR[j] += gain[j] * (frames[1][0][j] + (frames[1][1][j] - frames[1][0][j]) * fraction[j]);
            }
            slot.readPosition = position;
            slot.age += count;
        }
        else
        {
            // A sample grain without a readable sample keeps its timing in silence.
            for (int j = 0; j < count; ++j)
                stepGrain (slot, gain[j], rateMultiplier[i + j], b, sumLeft[i + j], sumRight[i + j]);
        }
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

int EngineVoice::startGrain (int h, int delay) noexcept
{
    if (! gate && envelope <= 0.0f)
        return -1;

    const Settings& s = activeSettings();
    const HeadSettings& hs = s.heads[(size_t) h];
    const HeadEngine& e = *engine;
    const float rate = e.rate;
    EngineHead& head = heads[(size_t) h];

    int slotIndex = -1;
    for (int k = 0; k < EngineHead::kSlots && slotIndex < 0; ++k)
        if (! head.slots[(size_t) k].active)
            slotIndex = k;
    if (slotIndex < 0)
    {
        slotIndex = 0;
        float quietest = head.slots[0].currentGain();
        for (int k = 1; k < EngineHead::kSlots; ++k)
        {
            const float gain = head.slots[(size_t) k].currentGain();
            if (gain < quietest)
            {
                quietest = gain;
                slotIndex = k;
            }
        }
    }
    currentSlot[(size_t) h] = slotIndex;
    GrainSlot& slot = head.slots[(size_t) slotIndex];

    const bool fromTape = s.mode == kModeMemory && h > 0;
    double ratio;
    float pitchOffset;
    if (fromTape)
    {
        ratio = std::exp2 ((double) (((float) note - 60.0f + s.tune + hs.pitch) / 12.0f)) * hs.speed;
        pitchOffset = hs.pitch;
    }
    else
    {
        float m = (float) note + hs.pitch;
        if (s.mode == kModeConstellation)
        {
            if (s.wander > nextUnipolar())
            {
                const float lean = 2.0f * nextUnipolar() - 1.0f - 0.18f * (float) head.scaleStep;
                head.scaleStep = std::clamp (head.scaleStep + (lean > 0.0f ? 1 : -1), -3, 3);
            }
            int snapped = quantizeToScale (quantizeToScale (m, s.key, s.scale), s.key, s.scale);
            if (head.scaleStep != 0)
                snapped = stepScaleDegrees (snapped, head.scaleStep, s.key, scaleMask (s.scale));
            m = (float) snapped;
            pitchOffset = m - (float) note;
        }
        else
        {
            pitchOffset = hs.pitch;
        }
        const double sourceRatio = e.sample != nullptr ? e.sample->sampleRate / (double) rate : 1.0;
        ratio = std::exp2 ((double) ((m - (float) s.root + s.tune) / 12.0f)) * sourceRatio * hs.speed;
    }

    const float drift = hs.drift * s.drift;
    head.positionOffset = std::clamp (head.positionOffset + (2.0f * nextUnipolar() - 1.0f) * 0.035f * drift,
                                      -0.25f * drift, 0.25f * drift);

    double start, length;
    if (fromTape)
    {
        const double f = rate;
        const double tape = (double) e.tapeLength;
        const double behind = std::max (0.1 * f, (double) std::clamp (hs.position + head.positionOffset, 0.0f, 1.0f) * 0.5 * tape);
        const double longest = (double) hs.loopSeconds * f;
        if (0.02 * f > longest)
            length = 0.02 * f;
        else
            length = std::clamp ((tape - behind - 0.2 * f) / (1.0 / ratio + 1.0), 0.02 * f, longest);
        start = (double) e.writePosition - behind - length;
    }
    else
    {
        const bool hasSample = e.sample != nullptr;
        const double frames = hasSample ? (double) e.sample->audio.getNumSamples() : (double) rate;
        const double f = hasSample ? e.sample->sampleRate : (double) rate;
        length = std::min (frames, std::max (0.01 * f, (double) hs.loopSeconds * f));
        const double span = std::max (frames - length, 1.0);
        const double x = (travelStart[(size_t) h] + sampleInChunk * travelStep[(size_t) h]) * f
                       + (double) (hs.position + head.positionOffset) * frames;
        start = std::fmod (x, span);
        if (start < 0.0)
            start += span;
    }

    slot.active = true;
    slot.fromTape = fromTape;
    slot.reverse = hs.reverse;
    slot.increment = hs.reverse ? -ratio : ratio;
    slot.loopStart = start;
    slot.loopLength = length;
    slot.readPosition = hs.reverse ? start + length : start;

    // Very low ratios on long sources would overflow an int count of output samples.
    const double outputLength = length / std::max (ratio, 0.001);
    slot.length = outputLength >= (double) INT_MAX ? INT_MAX : std::max (8, (int) outputLength);

    int crossfade = std::min ((int) (0.005f * rate), slot.length / 2);
    const int blended = (int) ((double) (hs.blend * s.blend * 0.5f) * slot.length);
    if (blended >= crossfade)
        crossfade = std::min (blended, std::max (slot.length / 2, 1));
    slot.crossfade = crossfade;

    slot.pitchOffset = pitchOffset;
    slot.age = -delay;
    slot.releaseStart = -1;
    slot.releaseLength = 1;
    return slotIndex;
}

} // namespace sampler_halcyra
