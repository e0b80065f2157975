// Where and how a head's next grain starts, and the Constellation walk along the scale.

#include "processor/engine/EngineVoice.h"

#include "processor/engine/ScaleQuantizer.h"
#include "processor/engine/VoiceBlock.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace sampler_halcyra
{
namespace
{
// Moves a scale note by whole degrees, one semitone at a time until it lands in the scale.
int stepScaleDegrees (int note, int steps, int key, uint16_t mask) noexcept
{
    // Each degree steps one semitone at a time for at most 12 semitones, so a scale mask with no
    // notes still ends the loop.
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

// Returns -1 only when the gate is off and the envelope has reached zero.
int EngineVoice::startGrain (int h, int delay) noexcept
{
    if (! gate && envelope <= 0.0f)
        return -1;

    const Settings& s = activeSettings();
    const HeadSettings& hs = s.heads[(size_t) h];
    const HeadEngine& e = *engine;
    const float rate = e.rate;
    EngineHead& head = heads[(size_t) h];

    // Takes the first free slot. When all three are busy it takes the one with the lowest current
    // gain, and a tie keeps the lower index.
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
    // currentSlot is the grain that renderSample and samplesBeforeDraw watch to know when to start
    // its successor.
    currentSlot[(size_t) h] = slotIndex;
    GrainSlot& slot = head.slots[(size_t) slotIndex];

    const bool fromTape = s.mode == kModeMemory && h > 0;
    double ratio;
    float pitchOffset;
    if (fromTape)
    {
        // Note 60 with zero tune and pitch plays at hs.speed. Note 72 doubles that rate.
        ratio = std::exp2 ((double) (((float) note - 60.0f + s.tune + hs.pitch) / 12.0f)) * (double) hs.speed;
        pitchOffset = hs.pitch;
    }
    else
    {
        float m = (float) note + hs.pitch;
        if (s.mode == kModeConstellation)
        {
            if (s.wander > nextUnipolar())
            {
                // The lean pulls toward degree zero. At scaleStep 3 a step up needs a draw above
                // 0.77, so it goes down about 77% of the time.
                const float lean = 2.0f * nextUnipolar() - 1.0f - 0.18f * (float) head.scaleStep;
                head.scaleStep = std::clamp (head.scaleStep + (lean > 0.0f ? 1 : -1), -3, 3);
            }
            int snapped = quantizeToScale ((float) quantizeToScale (m, s.key, s.scale), s.key, s.scale);
            if (head.scaleStep != 0)
                snapped = stepScaleDegrees (snapped, head.scaleStep, s.key, scaleMask (s.scale));
            m = (float) snapped;
            pitchOffset = m - (float) note;
        }
        else
        {
            pitchOffset = hs.pitch;
        }
        // Converts source frames to engine samples. A 48000 Hz sample at a 44100 Hz rate reads
        // about 1.088 frames per output sample.
        const double sourceRatio = e.sample != nullptr ? e.sample->sampleRate / (double) rate : 1.0;
        ratio = std::exp2 ((double) ((m - (float) s.root + s.tune) / 12.0f)) * sourceRatio * (double) hs.speed;
    }

    const float drift = hs.drift * s.drift;
    // A random walk of at most ±0.035·drift per grain, kept within ±0.25·drift. With zero drift it
    // stays at zero.
    head.positionOffset = std::clamp (head.positionOffset + (2.0f * nextUnipolar() - 1.0f) * 0.035f * drift,
                                      -0.25f * drift, 0.25f * drift);

    double start, length;
    if (fromTape)
    {
        const double f = rate;
        const double tape = (double) e.tapeLength;
        // Distance behind the write head: at least 0.1 s and at most half the tape.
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
        // With no sample loaded, one second at the engine rate stands in as the source span.
        const double frames = hasSample ? (double) e.sample->audio.getNumSamples() : (double) rate;
        const double f = hasSample ? e.sample->sampleRate : (double) rate;
        length = std::min (frames, std::max (0.01 * f, (double) hs.loopSeconds * f));
        const double span = std::max (frames - length, 1.0);
        const double x = (travelStart[(size_t) h] + sampleInChunk * travelStep[(size_t) h]) * f
                       + (double) (hs.position + head.positionOffset) * frames;
        // Example: frames 48000 and length 12000 give span 36000, so x = 40000 gives start 4000.
        // Negative x wraps to the top of the span.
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
    // Output samples the grain plays, at least 8. For example, length 4800 at ratio 2 gives 2400.
    slot.length = outputLength >= (double) INT_MAX ? INT_MAX : std::max (8, (int) outputLength);

    // At rate 48000 the base fade is 240 samples. With blend 1·1 and length 2400, blended is 1200,
    // which replaces the base fade, capped at half the length.
    int crossfade = std::min ((int) (0.005f * rate), slot.length / 2);
    const int blended = (int) ((double) (hs.blend * s.blend * 0.5f) * slot.length);
    if (blended >= crossfade)
        crossfade = std::min (blended, std::max (slot.length / 2, 1));
    slot.crossfade = crossfade;

    slot.pitchOffset = pitchOffset;
    // A negative age counts the delay down before the grain starts playing.
    slot.age = -delay;
    // -1 means not releasing, and only such a current grain starts a successor.
    slot.releaseStart = -1;
    slot.releaseLength = 1;
    return slotIndex;
}

} // namespace sampler_halcyra
