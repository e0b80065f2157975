/*
 * Renders the engine in chunks of at most chunkSize samples. Each chunk zeroes the outputs and the
 * four record and replay buses, lets every voice add into them, advances the shared travel
 * positions, writes the buses onto the sixteen-second memory tape, and then runs the tone
 * low-pass, reverb, DC blocker and soft clip over the mix. prepare must succeed before render
 * gives anything but silence, and it is the only place the tape and buses are sized. A voice
 * holding a vary draw renders from its own copy of the settings and its own travel positions,
 * while every other voice follows the engine's. noteOn picks a voice, seeds its random state,
 * fades out or drops the grains it still holds, and starts one grain per head.
 */
#include "processor/engine/HeadEngine.h"

#include "processor/engine/StretchScratch.h"

#include <algorithm>
#include <cmath>

namespace sampler_halcyra
{
namespace
{
constexpr float kToneDamping = 1.6666666f;
// Below this magnitude softClip passes the sample through unchanged.
constexpr float kClipKnee = 0.7f;

inline float softClip (float y) noexcept
{
    const float magnitude = std::abs (y);
    if (magnitude < kClipKnee)
        return y;
    // The excess over the knee is squashed by tanh, so the output nears 1.0 but never passes it
    // and joins the straight part with slope 1; for example, y = 1.0 gives 0.7 + 0.3 * tanh(1),
    // about 0.928.
    const float shaped = kClipKnee + 0.3f * std::tanh ((magnitude - kClipKnee) / 0.3f);
    return y < 0.0f ? -shaped : shaped;
}

// Full travel, 1 + 1, moves a loop through the source at half real time.
inline double travelStepPerSample (const Settings& s, int head, float rate) noexcept
{
    // At a rate of 48000, a summed travel of 2 gives 0.5 / 48000 per sample, which is 0.5 per
    // second.
    return (double) (s.travel + s.heads[(size_t) head].travel) * 0.25 / (double) rate;
}
} // namespace

// The scratch space is allocated once here so that rendering never allocates; each voice keeps a
// pointer back to this engine.
HeadEngine::HeadEngine() : stretchScratch (std::make_unique<StretchScratch>())
{
    for (auto& voice : voices)
        voice.engine = this;
}

HeadEngine::~HeadEngine() = default;

void HeadEngine::prepare (double sampleRate, int maximumBlockSize)
{
    // A host that prepares with no usable rate gets silence rather than a division by zero.
    if (! (sampleRate > 0.0) || ! std::isfinite (sampleRate))
    {
        prepared = false;
        return;
    }

    rate = (float) sampleRate;
    // Sixteen seconds of samples per channel, and at least one so that the tape can always wrap.
    tapeLength = std::max (1, (int) (sampleRate * 16.0));
    tapeLeft.assign ((size_t) tapeLength, 0.0f);
    tapeRight.assign ((size_t) tapeLength, 0.0f);

    // runOutputStage keeps kMaxChunk-sized arrays on the stack, so a chunk must never be longer
    // than that; the clamp keeps chunkSize between 64 and 512.
    chunkSize = std::clamp (maximumBlockSize, kMinChunk, kMaxChunk);
    for (auto* bus : { &recordLeft, &recordRight, &replayLeft, &replayRight })
        bus->assign ((size_t) chunkSize, 0.0f);

    reverb.prepare (sampleRate);

    // The blockers serve as high-passes through y minus the low-pass, cutting near 12 Hz; the
    // cut-off is held under 0.49 of the rate for very low rates.
    const float dcCoefficient = onePoleCoefficient (std::min (12.0f, 0.49f * rate), rate);
    for (auto& blocker : dcBlockers)
        blocker.coefficient = dcCoefficient;

    prepared = true;
    reset();
}

// Everything that runs on from sample to sample starts again from silence, so that nothing a
// bad source left behind (a NaN in a filter or on the tape) outlives a reset.
void HeadEngine::reset() noexcept
{
    for (auto& voice : voices)
    {
        voice.reset();
        for (auto& head : voice.heads)
        {
            head.filterLeft.clear();
            head.filterRight.clear();
            head.filterOn = false;
        }
    }
    reverb.reset();
    for (int c = 0; c < 2; ++c)
    {
        toneFilters[(size_t) c].clear();
        erosionFilters[(size_t) c].reset();
        dcBlockers[(size_t) c].reset();
    }
    clearMemory();
    writePosition = 0;
    pictureBin = 0;
    pictureBinPeak = 0.0f;
    outputPeak = 0.0f;
    sustain = false;
}

void HeadEngine::clearMemory() noexcept
{
    std::fill (tapeLeft.begin(), tapeLeft.end(), 0.0f);
    std::fill (tapeRight.begin(), tapeRight.end(), 0.0f);
    memoryPicture.fill (0.0f);
}

void HeadEngine::setOutputStage (float tonePercent, float spacePercent, float sizePercent, float volumeDb) noexcept
{
    // Exponential sweep: 0% gives 400 Hz, 100% gives 20000 Hz, and 50% gives 400 times the square
    // root of 50, about 2828 Hz.
    toneCutoff = 400.0f * std::pow (50.0f, std::clamp (tonePercent * 0.01f, 0.0f, 1.0f));
    reverbAmount = std::clamp (spacePercent * 0.01f, 0.0f, 1.0f);
    const float size = sizePercent * 0.01f;
    reverb.setParameters (2.4f * size + 0.4f, 9.0f * size + 1.5f, 6500.0f, 0.4f, 0.75f, 60.0f, 20.0f);
    // Decibels to linear gain: -6 dB gives about 0.501.
    outputGain = std::pow (10.0f, volumeDb / 20.0f);
}

void HeadEngine::render (float* left, float* right, int n) noexcept
{
    if (n <= 0)
        return;
    if (! prepared)
    {
        std::fill (left, left + n, 0.0f);
        std::fill (right, right + n, 0.0f);
        outputPeak = 0.0f;
        return;
    }

    // Callers outside the plug-in's callback (tests, tools) get the same speed on decaying tails.
    juce::ScopedNoDenormals noDenormals;

    // Splitting into chunks keeps every write within the per-chunk buses and the stack arrays of
    // the output stage.
    while (n > 0)
    {
        const int count = std::min (n, chunkSize);
        renderChunk (left, right, count);
        left += count;
        right += count;
        n -= count;
    }
}

void HeadEngine::renderChunk (float* left, float* right, int n) noexcept
{
    // Voices add into the outputs and the buses rather than overwriting them, so all six must
    // start at zero.
    std::fill (left, left + n, 0.0f);
    std::fill (right, right + n, 0.0f);
    for (auto* bus : { &recordLeft, &recordRight, &replayLeft, &replayRight })
        std::fill (bus->begin(), bus->begin() + n, 0.0f);

    std::array<double, kNumHeads> blockStep {};
    for (int h = 0; h < kNumHeads; ++h)
        blockStep[(size_t) h] = travelStepPerSample (settings, h, rate);

    // Checked once per chunk, so a voice changes between its own settings and the shared ones only
    // at chunk boundaries.
    const bool varying = vary != nullptr && vary->activeCount.load (std::memory_order_relaxed) > 0;
    for (auto& voice : voices)
    {
        // The voice's settings are rebuilt from the current shared settings every chunk, so
        // parameter changes still reach it; it continues from its own travel positions and moves
        // them on by its own step after rendering.
        if (voice.hasDraw && voice.note >= 0 && settingsCallback && varying)
        {
            voice.ownSettings = settings;
            settingsCallback (voice.ownSettings, voice.draw);
            for (int h = 0; h < kNumHeads; ++h)
            {
                voice.travelStep[(size_t) h] = travelStepPerSample (voice.ownSettings, h, rate);
                voice.travelStart[(size_t) h] = voice.travelPositions[(size_t) h];
            }
            voice.render (left, right, recordLeft.data(), recordRight.data(), replayLeft.data(), replayRight.data(), n);
            for (int h = 0; h < kNumHeads; ++h)
                voice.travelPositions[(size_t) h] += n * voice.travelStep[(size_t) h];
        }
        else
        {
            // Without an active vary this voice drops its draw for good and starts from the shared
            // positions, which are advanced only after all voices have rendered, so every voice
            // starts the chunk from the same place.
            voice.hasDraw = false;
            voice.travelStart = travelPositions;
            voice.travelStep = blockStep;
            voice.render (left, right, recordLeft.data(), recordRight.data(), replayLeft.data(), replayRight.data(), n);
        }
    }

    for (int h = 0; h < kNumHeads; ++h)
        travelPositions[(size_t) h] += n * blockStep[(size_t) h];

    // Runs after the voices because it uses the record and replay buses they filled during this
    // chunk.
    writeTape (n);
    runOutputStage (left, right, n);
}

void HeadEngine::writeTape (int n) noexcept
{
    // With erode 0, keep is 0.985 and inputGain is 0.409; with erode 1, keep is 0.435 and
    // inputGain is 0.739. Feedback from the replay bus applies only in Memory mode.
    const float keep = 0.985f - 0.55f * settings.erode;
    const float feed = settings.mode == kModeMemory ? settings.feedback * 0.85f : 0.0f;
    const float inputGain = 1.0f - 0.6f * keep;
    // Erode 0 gives 16000 Hz and erode 1 gives 0.08 times that, 1280 Hz, kept under 0.49 of the
    // rate.
    const float cutoff = std::clamp (16000.0f * std::pow (0.08f, settings.erode), 1.0f, 0.49f * rate);
    const float coefficient = onePoleCoefficient (cutoff, rate);
    const int binSize = std::max (1, tapeLength / kPictureBins);

    float* const tapeL = tapeLeft.data();
    float* const tapeR = tapeRight.data();
    const float* const recordL = recordLeft.data();
    const float* const recordR = recordRight.data();
    const float* const replayL = replayLeft.data();
    const float* const replayR = replayRight.data();
    const int length = tapeLength;
    // Member state is copied into locals for the loop and written back after it.
    float erodeLeft = erosionFilters[0].state, erodeRight = erosionFilters[1].state;
    int w = writePosition;
    int bin = pictureBin;
    float binPeak = pictureBinPeak;
    for (int i = 0; i < n; ++i)
    {
        // The old tape content under the write head is low-passed before being mixed back, so each
        // pass dulls what the tape already held.
        erodeLeft += (tapeL[w] - erodeLeft) * coefficient;
        erodeRight += (tapeR[w] - erodeRight) * coefficient;
        const float newLeft = (feed * replayL[i] + recordL[i]) * inputGain + erodeLeft * keep;
        const float newRight = (feed * replayR[i] + recordR[i]) * inputGain + erodeRight * keep;
        // x / (1 + 0.3|x|) stays below 1/0.3 in magnitude, which bounds the tape however long
        // feedback keeps building.
        const float writtenLeft = newLeft / (1.0f + 0.3f * std::abs (newLeft));
        const float writtenRight = newRight / (1.0f + 0.3f * std::abs (newRight));
        tapeL[w] = writtenLeft;
        tapeR[w] = writtenRight;

        // When the write head enters a new bin, the finished bin's peak is stored; the current
        // sample then counts toward the new bin, and a bin's peak is the sum of the two channels'
        // magnitudes.
        const int binHere = std::min (kPictureBins - 1, w / binSize);
        if (binHere != bin)
        {
            memoryPicture[(size_t) bin] = binPeak;
            binPeak = 0.0f;
            bin = binHere;
        }
        w = w + 1 < length ? w + 1 : 0;
        binPeak = std::max (binPeak, std::abs (writtenLeft) + std::abs (writtenRight));
    }
    erosionFilters[0].state = erodeLeft;
    erosionFilters[1].state = erodeRight;
    writePosition = w;
    pictureBin = bin;
    pictureBinPeak = binPeak;
}

void HeadEngine::runOutputStage (float* left, float* right, int n) noexcept
{
    const float wet = reverbAmount;
    // A full reverb mix still keeps half of the dry signal: wet 1 gives dry 0.5.
    const float dry = 1.0f - 0.5f * wet;
    const float gain = outputGain;
    const float cutoff = toneCutoff;
    const float sampleRate = rate;
    StateVariableFilter toneLeft = toneFilters[0], toneRight = toneFilters[1];
    OnePole dcLeft = dcBlockers[0], dcRight = dcBlockers[1];
    // Tone, then the reverb over the whole chunk, then the mix: each stage runs in its own order.
    // The cut-off holds through the chunk, so the coefficients are set once.
    float filteredLeft[kMaxChunk], filteredRight[kMaxChunk];
    toneLeft.setCutoff (cutoff, sampleRate, kToneDamping);
    toneRight.copyCoefficients (toneLeft);
    for (int i = 0; i < n; ++i)
    {
        filteredLeft[i] = toneLeft.processLowPass (left[i]);
        filteredRight[i] = toneRight.processLowPass (right[i]);
    }
    // The reverb writes its wet signal over left and right, which is why the filtered dry signal
    // is kept in separate arrays.
    reverb.processBlock (filteredLeft, filteredRight, left, right, n, wideLanes);

    float peak = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        float yLeft = (dry * filteredLeft[i] + wet * left[i]) * gain;
        float yRight = (dry * filteredRight[i] + wet * right[i]) * gain;
        // Subtracting the low-pass removes DC and content below about 12 Hz before the clip.
        yLeft = softClip (yLeft - dcLeft.process (yLeft));
        yRight = softClip (yRight - dcRight.process (yRight));

        left[i] = yLeft;
        right[i] = yRight;
        peak = std::max (peak, std::max (std::abs (yLeft), std::abs (yRight)));
    }
    toneFilters[0] = toneLeft;
    toneFilters[1] = toneRight;
    dcBlockers[0] = dcLeft;
    dcBlockers[1] = dcRight;
    // Only the last chunk's peak remains after render returns.
    outputPeak = peak;
}

int HeadEngine::chooseVoice() const noexcept
{
    for (int v = 0; v < kVoices; ++v)
        if (voices[(size_t) v].note < 0)
            return v;

    // With no free voice, the oldest released voice is taken, and otherwise the oldest voice of
    // all; the strict comparisons keep the lower index on a tie.
    int oldestReleased = -1;
    int oldest = 0;
    for (int v = 0; v < kVoices; ++v)
    {
        if (! voices[(size_t) v].keyDown
            && (oldestReleased < 0 || startCounters[(size_t) v] < startCounters[(size_t) oldestReleased]))
            oldestReleased = v;
        if (startCounters[(size_t) v] < startCounters[(size_t) oldest])
            oldest = v;
    }
    return oldestReleased >= 0 ? oldestReleased : oldest;
}

void HeadEngine::noteOn (int key, int velocityValue) noexcept
{
    const int index = chooseVoice();
    EngineVoice& voice = voices[(size_t) index];

    // The counter only increases, so a larger start counter always means a later note.
    startCounters[(size_t) index] = ++noteCounter;
    voice.keyDown = true;
    voice.noteSeed = qm::vary::xorshift32 (voiceSeed);

    const bool drawing = vary != nullptr && settingsCallback && vary->activeCount.load (std::memory_order_relaxed) > 0;
    if (drawing)
    {
        voice.hasDraw = true;
        uint32_t s;
        // With a seed set, the same key and seed always give the same draw; without one, each note
        // draws from freeSeed.
        if (settings.seed > 0)
            s = ((uint32_t) key * 0x9E37u) ^ ((uint32_t) settings.seed * 0x9E3779B1u) ^ 0x7F4A7C15u;
        else
            s = qm::vary::xorshift32 (freeSeed);
        // A xorshift state of zero would stay zero, so it is replaced.
        uint32_t x = s != 0 ? s : 0x9E3779B9u;
        vary->newDraw (voice.draw.values, x);
        const int shown = std::min (qm::vary::kMaxParameters, vary->boundCount());
        for (int i = 0; i < shown; ++i)
            vary->liveDraw[i].store (voice.draw.values[i], std::memory_order_relaxed);
        voice.ownSettings = settings;
        settingsCallback (voice.ownSettings, voice.draw);
        voice.travelPositions = travelPositions;
    }
    else
    {
        voice.hasDraw = false;
    }

    // The envelope restarts from zero only for an unused voice or one that has fully released; a
    // voice taken while it still sounds keeps its envelope level.
    const bool fresh = voice.note < 0 || (! voice.gate && voice.envelope <= 0.0f);
    voice.gate = true;
    if (fresh)
        voice.envelope = 0.0f;

    voice.velocity = (float) velocityValue / 127.0f;
    voice.note = key;

    // A seed set makes the grain randomness repeat for each key; otherwise noteSeed with its low
    // bit set gives a non-zero state.
    const int seed = voice.activeSettings().seed;
    if (seed > 0)
        voice.rng = (uint32_t) key * 104729u + (uint32_t) seed * 7919u + 17u;
    else
        voice.rng = voice.noteSeed | 1u;
    // The seeded formula can wrap to zero, which would stall xorshift.
    if (voice.rng == 0)
        voice.rng = 1;

    // The note's first grains start where travel stands now, not where the voice's last chunk began.
    voice.sampleInChunk = 0;
    for (int h = 0; h < kNumHeads; ++h)
    {
        voice.travelStart[(size_t) h] = voice.hasDraw ? voice.travelPositions[(size_t) h] : travelPositions[(size_t) h];
        voice.travelStep[(size_t) h] = travelStepPerSample (voice.activeSettings(), h, rate);
    }

    auto nextUnipolar = [&voice] { return qm::vary::unipolarFromState (qm::vary::xorshift32 (voice.rng)); };
    // A 12 ms fade: 576 samples at 48000.
    const int releaseLength = std::max (1, (int) (0.012f * rate));
    for (int h = 0; h < kNumHeads; ++h)
    {
        EngineHead& head = voice.heads[(size_t) h];
        for (auto& slot : head.slots)
        {
            if (! slot.active)
                continue;
            // Grains still waiting to start are dropped, and sounding grains fade out from their
            // current age unless they are already releasing.
            if (slot.age < 0)
                slot.active = false;
            else if (slot.releaseStart < 0)
            {
                slot.releaseStart = slot.age;
                slot.releaseLength = releaseLength;
            }
        }
        head.positionOffset = 0.0f;
        head.pitchDrift = 0.0f;
        head.pitchDriftTarget = 0.0f;
        head.scaleStep = 0;
        head.wowPhase = nextUnipolar() * kTwoPi;
        head.flutterPhase = nextUnipolar() * kTwoPi;
        if (fresh)
            head.smoothedLevel = 0.0f;
        // Each head's first grain starts after a short random delay of up to about 4 ms, so the
        // heads do not all begin on the same sample.
        voice.startGrain (h, (int) (nextUnipolar() * 0.004f * rate));
    }
}

void HeadEngine::noteOff (int key) noexcept
{
    for (auto& voice : voices)
    {
        // Only keys still held respond; with sustain down the gate stays open until
        // setSustain(false) closes it.
        if (voice.note == key && voice.keyDown)
        {
            voice.keyDown = false;
            if (! sustain)
                voice.gate = false;
        }
    }
}

void HeadEngine::setSustain (bool down) noexcept
{
    sustain = down;
    if (down)
        return;
    for (auto& voice : voices)
        if (voice.note >= 0 && ! voice.keyDown)
            voice.gate = false;
}

void HeadEngine::allSoundOff() noexcept
{
    // Silences at once, while allNotesOff below only closes the gates and lets the releases play
    // out.
    for (auto& voice : voices)
        voice.reset();
}

void HeadEngine::allNotesOff() noexcept
{
    for (auto& voice : voices)
    {
        voice.keyDown = false;
        voice.gate = false;
    }
}

} // namespace sampler_halcyra
