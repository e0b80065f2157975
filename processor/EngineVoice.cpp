/*
 * Plays one held note through a set of heads, each mixing a few overlapping grain slots that read
 * either the engine's tape buffer or the loaded sample. render works out per-call values such as
 * pans, levels and envelope steps once, then walks the samples: it advances the wow and drift
 * clocks, the envelope and each head's smoothed level, sums the head's grains, filters and pans
 * the sum, and adds it to the output and to the record or replay bus. When the current grain of a
 * head reaches its crossfade, render calls startGrain, which picks a slot and sets that grain's
 * speed ratio, start, length and crossfade. A voice whose note is released and whose envelope has
 * reached zero resets itself.
 */
#include "EngineVoice.h"

#include "HeadEngine.h"
#include "ScaleQuantizer.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace sampler_halcyra
{
namespace
{
constexpr float kPi = 3.14159265358979323846f;
constexpr float kTwoPi = 6.28318530717958647692f;
constexpr float kPanCompensation = 1.41420996f;  // a hair below sqrt 2: centre stays at unity
constexpr float kHeadFilterDamping = 1.41442716f;
// A head whose target level is zero and whose smoothed level has fallen below this drops its
// grains instead of rendering them.
constexpr float kSilentLevel = 0.00001f;

// Wow at 0.47 Hz and flutter at 6.3 Hz, as radians per update of every 16 samples.
constexpr float kWowRadiansPerUpdate = 47.2495537f;
// At 48 kHz the flutter phase advances 633.345 / 48000 ≈ 0.0132 rad per update, so one cycle takes
// about 476 updates of 16 samples, or 0.159 s.
constexpr float kFlutterRadiansPerUpdate = 633.345093f;

inline float wrapPhase (float phase) noexcept
{
    // Subtracts only a single turn, which keeps the phase in range as long as each step is under
    // 2π; for the flutter step, that holds at any rate above about 101 Hz.
    return phase > kTwoPi ? phase - kTwoPi : phase;
}

// Moves a scale note by whole degrees, one semitone at a time until it lands in the scale.
int stepScaleDegrees (int note, int steps, int key, uint16_t mask) noexcept
{
    // Each degree makes at most 12 semitone moves, so a note for which inScale never holds cannot
    // loop forever; steps of zero return the note unchanged.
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
    // A voice with its own settings plays those; otherwise it reads the engine's settings through
    // the pointer on every call.
    return hasDraw ? ownSettings : engine->settings;
}

void EngineVoice::reset() noexcept
{
    // A note of -1 marks the voice idle, and render returns at once.
    note = -1;
    keyDown = false;
    gate = false;
    envelope = 0.0f;
    for (auto& head : heads)
        head.dropGrains();
}

void EngineVoice::updateHeadModulation (EngineHead& head, const HeadSettings& hs, float wow) noexcept
{
    const float rate = engine->rate;
    // Radians per update divided by the sample rate give the phase step for this 16-sample update.
    head.wowPhase = wrapPhase (head.wowPhase + kWowRadiansPerUpdate / rate);
    head.flutterPhase = wrapPhase (head.flutterPhase + kFlutterRadiansPerUpdate / rate);
    // With wow at 1, both sines at their peaks and no drift, this gives 11.5 cents, and
    // rateMultiplier becomes 2^(11.5/1200) ≈ 1.00667.
    const float cents = (std::sin (head.flutterPhase) * 2.5f + std::sin (head.wowPhase) * 9.0f) * wow + head.pitchDrift;
    head.rateMultiplier = std::exp2 ((double) (cents / 1200.0f));

    if (hs.tone < 19900.0f)
    {
        if (! head.filterOn)
        {
            head.filterLeft.clear();
            head.filterRight.clear();
            head.filterOn = true;
        }
        head.filterLeft.setCutoff (hs.tone, rate, kHeadFilterDamping);
        head.filterRight.setCutoff (hs.tone, rate, kHeadFilterDamping);
    }
    else
    {
        // A tone of 19900 or more bypasses the filter entirely.
        head.filterOn = false;
    }
}

void EngineVoice::render (float* outLeft, float* outRight, float* recordLeft, float* recordRight,
                          float* replayLeft, float* replayRight, int n) noexcept
{
    if (note < 0)
        return;

    const Settings& s = activeSettings();
    const HeadEngine& e = *engine;
    const float rate = e.rate;

    // At 48 kHz with a 2.5 s attack the step is 1/120000 per sample; the max with 1 makes a zero
    // time jump the envelope in a single sample.
    attackStep = 1.0f / std::max (rate * s.attack, 1.0f);
    releaseStep = 1.0f / std::max (rate * s.release, 1.0f);
    // Sensitivity 0 gives a gain of 1 whatever the velocity; with sensitivity 0.5 and velocity 0.4
    // the gain is 0.7.
    const float velocityGain = s.velocitySensitivity * velocity + (1.0f - s.velocitySensitivity);
    // Four heads give 0.5, so the summed heads keep roughly the same power; the max guards against
    // zero active heads.
    const float headNormalisation = 1.0f / std::sqrt ((float) std::max (s.activeHeads, 1));
    // One-pole coefficient with a 20 ms time constant: at 48 kHz it is 1 - exp(-1/960) ≈ 0.00104.
    const float smoothing = 1.0f - std::exp (-1.0f / (rate * 0.02f));
    const float driftDepth = s.drift * (s.mode == kModeConstellation ? 4.0f : 22.0f);

    // Everything below is fixed for the call, so it is worked out once instead of per sample.
    float panLeft[kNumHeads], panRight[kNumHeads], targetLevel[kNumHeads];
    float* leftBus[kNumHeads];
    float* rightBus[kNumHeads];
    for (int h = 0; h < kNumHeads; ++h)
    {
        const HeadSettings& hs = s.heads[(size_t) h];
        // A pan above 1 selects the head's default pan. An angle of 0 sends everything left, and a
        // centred p of 0 gives π/4, where 0.7071 × kPanCompensation ≈ 1 on each side.
        float p = hs.pan > 1.0f ? defaultHeadPans[(size_t) h] : hs.pan;
        p = std::clamp (p * s.spread, -1.0f, 1.0f);
        const float angle = (p + 1.0f) * (kPi / 4.0f);
        panLeft[h] = std::cos (angle) * kPanCompensation;
        panRight[h] = std::sin (angle) * kPanCompensation;
        // Only the first activeHeads heads get a target; the level is squared, so 0.5 becomes
        // 0.25.
        targetLevel[h] = h + 1 <= s.activeHeads ? hs.level * hs.level : 0.0f;
        // In memory mode head 0 feeds the record bus and the later heads feed the replay bus; in
        // other modes every head feeds the record bus.
        const bool replays = s.mode == kModeMemory && h > 0;
        leftBus[h] = replays ? replayLeft : recordLeft;
        rightBus[h] = replays ? replayRight : recordRight;
    }

    const lumora::SampleData* source = e.sample;
    const int sourceFrames = source != nullptr ? source->audio.getNumSamples() : 0;
    // A source is readable only with at least 8 frames and one channel. A mono source reads
    // channel 0 for both sides, through min(1, channels - 1).
    const bool sourceReadable = source != nullptr && sourceFrames >= 8 && source->audio.getNumChannels() > 0;
    const float* sourceLeft = sourceReadable ? source->audio.getReadPointer (0) : nullptr;
    const float* sourceRight = sourceReadable ? source->audio.getReadPointer (std::min (1, source->audio.getNumChannels() - 1)) : nullptr;
    const float* tapeL = e.tapeLeft.data();
    const float* tapeR = e.tapeRight.data();
    const int tapeLength = e.tapeLength;
    const double tapeSpan = (double) tapeLength;

    for (int i = 0; i < n; ++i)
    {
        sampleInChunk = i;
        // w comes from a counter that cycles 0 to 15, so each head's wow, flutter and filter are
        // updated once every 16 samples.
        const int w = wowClock;
        wowClock = (wowClock + 1) & 15;

        // Every 256 samples each head has a 2% chance of a new drift target, and its drift closes
        // 5% of the gap to the target.
        if (++driftClock >= 256)
        {
            driftClock = 0;
            for (int h = 0; h < kNumHeads; ++h)
            {
                EngineHead& head = heads[(size_t) h];
                if (nextUnipolar() < 0.02f)
                    head.pitchDriftTarget = (2.0f * nextUnipolar() - 1.0f) * driftDepth * s.heads[(size_t) h].drift;
                head.pitchDrift += (head.pitchDriftTarget - head.pitchDrift) * 0.05f;
            }
        }

        if (gate)
            envelope = std::min (envelope + attackStep, 1.0f);
        else
            envelope = std::max (envelope - releaseStep, 0.0f);

        const float voiceGain = envelope * velocityGain * headNormalisation;

        for (int h = 0; h < kNumHeads; ++h)
        {
            EngineHead& head = heads[(size_t) h];
            const float target = targetLevel[h];
            head.smoothedLevel += (target - head.smoothedLevel) * smoothing;
            // The head drops its grains only when its target is zero, so a quiet but enabled head
            // keeps playing.
            if (head.smoothedLevel < kSilentLevel && target == 0.0f)
            {
                head.dropGrains();
                continue;
            }

            if (w == 0)
                updateHeadModulation (head, s.heads[(size_t) h], s.wow);

            // A grain started inside this loop is first heard on the next sample, whichever
            // slot it lands in, so its timing does not depend on the slot order.
            unsigned startedNow = 0;
            bool anyActive = false;
            float sumLeft = 0.0f, sumRight = 0.0f;

            for (int k = 0; k < EngineHead::kSlots; ++k)
            {
                GrainSlot& slot = head.slots[(size_t) k];
                // Bit k marks a slot started earlier in this sample, and that slot waits until the
                // next one.
                if (! slot.active || ((startedNow >> k) & 1u) != 0)
                    continue;
                anyActive = true;
                // A negative age counts down a start delay; the grain stays silent and its read
                // position does not move.
                if (slot.age < 0)
                {
                    ++slot.age;
                    continue;
                }

                const float a = slot.currentGain();
                float left = 0.0f, right = 0.0f;
                if (slot.fromTape)
                {
                    double p = slot.readPosition;
                    // Wraps the read position into the tape: with a span of 1000, a position of -5
                    // becomes 995.
                    if (! (p >= 0.0 && p < tapeSpan))
                    {
                        p = std::fmod (p, tapeSpan);
                        if (p < 0.0)
                            p += tapeSpan;
                    }
                    int i0 = (int) p;
                    // Adding tapeSpan to a tiny negative remainder can round up to tapeSpan
                    // itself, which would index one past the end.
                    if (i0 >= tapeLength)
                        i0 = 0;
                    // The last frame interpolates towards frame 0, so reads run smoothly across
                    // the tape's seam.
                    const int i1 = i0 + 1 < tapeLength ? i0 + 1 : 0;
                    const float t = (float) (p - (double) i0);
                    left = tapeL[i0] + (tapeL[i1] - tapeL[i0]) * t;
                    right = tapeR[i0] + (tapeR[i1] - tapeR[i0]) * t;
                }
                else if (sourceReadable)
                {
                    const CubicPosition at = locateCubic (slot.readPosition, sourceFrames);
                    left = interpolateCubic (sourceLeft, at, sourceFrames);
                    right = interpolateCubic (sourceRight, at, sourceFrames);
                }

                ++slot.age;
                slot.readPosition += head.rateMultiplier * slot.increment;
                sumLeft += a * left;
                sumRight += a * right;

                // Only the head's newest grain hands over, and only once. With a length of 48000
                // and a crossfade of 240, the successor starts at age 47760, so the two overlap
                // for the crossfade.
                if (k == currentSlot[(size_t) h] && slot.releaseStart < 0 && slot.age >= slot.length - slot.crossfade)
                {
                    const int started = startGrain (h, 0);
                    if (started >= 0)
                        startedNow |= 1u << started;
                }

                // The successor may have taken this very slot; it is young, so this leaves it be.
                if (slot.age >= slot.length || (slot.releaseStart >= 0 && slot.age - slot.releaseStart >= slot.releaseLength))
                    slot.active = false;
            }

            // While the key is held, a head with no grain at all (right after note-on, or after it
            // has been silenced) starts one.
            if (! anyActive && gate)
                startGrain (h, 0);

            if (head.filterOn)
            {
                sumLeft = head.filterLeft.process (sumLeft);
                sumRight = head.filterRight.process (sumRight);
            }

            const float gain = voiceGain * head.smoothedLevel;
            const float left = gain * sumLeft * panLeft[h];
            const float right = gain * sumRight * panRight[h];
            outLeft[i] += left;
            outRight[i] += right;
            leftBus[h][i] += left;
            rightBus[h][i] += right;
        }
    }

    // The voice frees itself only after release, once the envelope has reached zero.
    if (! gate && envelope <= 0.0f)
        reset();
}

int EngineVoice::startGrain (int h, int delay) noexcept
{
    // Returns -1 once the voice has been released and fully faded, so render sets no bit for it.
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
    // With every slot busy, the quietest grain is stolen; because the compare is strict, a tie
    // keeps the lowest index.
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
    // render chains successors only from this slot, so older grains fade out without spawning
    // more.
    currentSlot[(size_t) h] = slotIndex;
    GrainSlot& slot = head.slots[(size_t) slotIndex];

    const bool fromTape = s.mode == kModeMemory && h > 0;
    double ratio;
    float pitchOffset;
    if (fromTape)
    {
        // Tape pitch is relative to note 60: note 72 with no tune or pitch and speed 1 gives a
        // ratio of 2^(12/12) = 2.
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
                // The lean pushes back against the current step: at +3 it is 2u - 1.54, which is
                // positive only when u > 0.77, and the clamp holds the step within ±3 degrees.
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
        // Makes up for the sample's own rate: a 44.1 kHz sample played at 48 kHz gives 0.91875.
        const double sourceRatio = e.sample != nullptr ? e.sample->sampleRate / (double) rate : 1.0;
        ratio = std::exp2 ((double) ((m - (float) s.root + s.tune) / 12.0f)) * sourceRatio * hs.speed;
    }

    const float drift = hs.drift * s.drift;
    // The offset random-walks by at most 0.035 × drift per grain and stays within ±0.25 × drift.
    head.positionOffset = std::clamp (head.positionOffset + (2.0f * nextUnipolar() - 1.0f) * 0.035f * drift,
                                      -0.25f * drift, 0.25f * drift);

    double start, length;
    if (fromTape)
    {
        const double f = rate;
        const double tape = (double) e.tapeLength;
        // The grain reads at least 0.1 s behind the write head, and the position (0 to 1) moves it
        // back by up to half the tape.
        const double behind = std::max (0.1 * f, (double) std::clamp (hs.position + head.positionOffset, 0.0f, 1.0f) * 0.5 * tape);
        const double longest = (double) hs.loopSeconds * f;
        if (0.02 * f > longest)
            length = 0.02 * f;
        else
            length = std::clamp ((tape - behind - 0.2 * f) / (1.0 / ratio + 1.0), 0.02 * f, longest);
        // The start may be negative; render wraps it into the tape when it reads.
        start = (double) e.writePosition - behind - length;
    }
    else
    {
        const bool hasSample = e.sample != nullptr;
        const double frames = hasSample ? (double) e.sample->audio.getNumSamples() : (double) rate;
        const double f = hasSample ? e.sample->sampleRate : (double) rate;
        // The loop lasts at least 10 ms and never more than the whole source; without a sample,
        // one second at the output rate stands in for the source.
        length = std::min (frames, std::max (0.01 * f, (double) hs.loopSeconds * f));
        const double span = std::max (frames - length, 1.0);
        const double x = (travelStart[(size_t) h] + sampleInChunk * travelStep[(size_t) h]) * f
                       + (double) (hs.position + head.positionOffset) * frames;
        // The travel offset and the position fraction are wrapped into the span, so the loop fits
        // inside the source. With 100000 frames, a length of 20000, a position of 0.5 and no
        // travel, the span is 80000 and the start is 50000.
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
    // Reversed grains start at the loop's end and move backwards.
    slot.readPosition = hs.reverse ? start + length : start;

    // Very low ratios on long sources would overflow an int count of output samples.
    const double outputLength = length / std::max (ratio, 0.001);
    // Every grain lasts at least 8 output samples.
    slot.length = outputLength >= (double) INT_MAX ? INT_MAX : std::max (8, (int) outputLength);

    // The base crossfade is 5 ms, capped at half the grain. Blend can widen it: with hs.blend 1,
    // s.blend 0.45 and a length of 48000, blended is 10800, which beats 240 and is used.
    int crossfade = std::min ((int) (0.005f * rate), slot.length / 2);
    const int blended = (int) ((double) (hs.blend * s.blend * 0.5f) * slot.length);
    if (blended >= crossfade)
        crossfade = std::min (blended, std::max (slot.length / 2, 1));
    slot.crossfade = crossfade;

    slot.pitchOffset = pitchOffset;
    // A positive delay leaves the grain silent for that many samples.
    slot.age = -delay;
    // A releaseStart of -1 means the grain has not been released.
    slot.releaseStart = -1;
    slot.releaseLength = 1;
    return slotIndex;
}

} // namespace sampler_halcyra
