/*
 * Synthesises the eight built-in sources at 48 kHz into two-channel buffers and caches them for
 * the whole process. Each generator adds into a cleared buffer through Writer, which pans by equal
 * power and drops writes past either end. All randomness comes from one xorshift state seeded from
 * the source number, so draw order is part of each sound. synthesiseBuiltinSource picks the
 * generator by index, then finish removes DC, fades the ends and sets the level before the
 * overview is built. renderBuiltinSource fills the shared cache lazily, synthesising outside the
 * mutex and keeping whichever result reaches the slot first.
 */
#include "processor/sources/BuiltinSources.h"

#include "processor/engine/OnePole.h"
#include "processor/engine/StateVariableFilter.h"

#include <algorithm>
#include <cmath>

namespace lumora
{

// Row order must match the switch in synthesiseBuiltinSource, and seconds sets the buffer length
// there: 12 s at kRate gives 576000 frames per channel.
const BuiltinSourceInfo builtinSources[kNumBuiltinSources] = {
    { "Felt Piano", "Keys", 12.0f },
    { "Glass Choir", "Voice", 10.0f },
    { "Rain Garden", "Field", 12.0f },
    { "Nylon Phrase", "Guitar", 10.0f },
    { "Bowed Metal", "Metal", 12.0f },
    { "Breath Flute", "Wind", 10.0f },
    { "Tape Strings", "Strings", 12.0f },
    { "Music Box", "Tines", 10.0f },
};

namespace
{
// The rate every generator works at; the finished sample is stamped with kBuiltinSampleRate, so
// the two must agree.
constexpr float kRate = 48000.0f;
using sampler_halcyra::kPi;
using sampler_halcyra::kTwoPi;
using sampler_halcyra::OnePole;

// Every draw comes from one xorshift state per synthesis, in a fixed order, so a source is
// the same every time it is made.
inline float draw (uint32_t& s) noexcept
{
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    // The top 24 bits of the state scaled by 2^-24, giving a value in [0, 1); a state of 0 would
    // stay 0 forever, which the seeding code prevents.
    return (float) (s >> 8) * (1.0f / 16777216.0f);
}

inline float drawBipolar (uint32_t& s) noexcept { return 2.0f * draw (s) - 1.0f; }

inline float noteFrequency (int note) noexcept
{
    // Equal temperament with note 60 at 261.6256 Hz, so note 69 gives 440 Hz and note 48 gives
    // about 130.8 Hz.
    return 261.6256f * std::pow (2.0f, (float) (note - 60) / 12.0f);
}

inline float clamp01 (float x) noexcept { return std::min (1.0f, std::max (0.0f, x)); }

struct Pan
{
    // Equal-power pan over a quarter turn: p = 0 gives left 1 and right 0, p = 0.5 gives about
    // 0.707 on both sides.
    explicit Pan (float p) noexcept
        : left (std::cos (p * kPi * 0.5f)), right (std::sin (p * kPi * 0.5f)) {}
    float left, right;
};

// Adds into both channels, skipping writes outside the buffer.
struct Writer
{
    // Takes write pointers to channels 0 and 1, so the buffer needs at least two channels.
    explicit Writer (juce::AudioBuffer<float>& audio)
        : left (audio.getWritePointer (0)), right (audio.getWritePointer (1)),
          length (audio.getNumSamples()) {}

    void add (int64_t index, float value, const Pan& pan) noexcept
    {
        if (index < 0 || index >= length)
            return;
        left[index] += value * pan.left;
        right[index] += value * pan.right;
    }

    float* left;
    float* right;
    int64_t length;
};

// The shared state-variable filter's band-pass output, tuned at the synthesis rate.
struct BandPass
{
    BandPass() = default;
    BandPass (float hz, float damping) { tune (hz, damping); }

    // Can be called mid-stream; the choir and the rain retune every 64 samples while the filter
    // keeps running.
    void tune (float hz, float damping) noexcept { filter.setCutoff (hz, kRate, damping); }
    float process (float x) noexcept { return filter.processBandPass (x); }

    sampler_halcyra::StateVariableFilter filter;
};

// Sawtooth with a polynomial correction at the wrap.
struct Saw
{
    // dt is the phase step per sample, in cycles. Near the wrap, q subtracts a two-sample
    // polynomial step (a PolyBLEP) that softens the jump from +1 to -1. For example, with dt =
    // 0.01 and phase 0.004 just after the wrap, u = 0.4 and q = -0.36.
    float process (float dt) noexcept
    {
        phase += dt;
        if (phase >= 1.0f)
            phase -= 1.0f;
        float q = 0.0f;
        if (phase < dt)
        {
            const float u = phase / dt;
            q = 2.0f * u - u * u - 1.0f;
        }
        else if (phase > 1.0f - dt)
        {
            const float u = (phase - 1.0f) / dt;
            q = u * u + 2.0f * u + 1.0f;
        }
        return 2.0f * phase - 1.0f - q;
    }

    float phase = 0.0f;
};

void partialSeriesAt (SampleData& sample, int64_t s0, float frequency, float amplitude, float pan,
                      float decaySeconds, int partialCount, float inharmonicity, float brightness,
                      float attackMs, uint32_t& rng, float tailSeconds)
{
    Writer out (sample.audio);
    // The note runs 1.4 decay times plus the tail, cut at the buffer end. A start past the end
    // makes length below 1, and nothing is drawn from rng.
    const int64_t length = std::min ((int64_t) ((decaySeconds * 1.4 + tailSeconds) * kRate),
                                     out.length - s0);
    if (length < 1)
        return;
    const float attack = std::max (1.0f, attackMs * 0.001f * kRate);

    for (int i = 1; i <= partialCount; ++i)
    {
        // Stiff-string stretch: partial i sits at i·f·sqrt(1 + B·i²). Partials above 16 kHz end
        // the loop, so later partials draw no numbers.
        const float fi = (float) i * frequency * std::sqrt (1.0f + inharmonicity * (float) (i * i));
        if (fi > 16000.0f)
            break;

        // Amplitude falls as i^(0.9·brightness − 1.1), with ±20% random spread; at brightness 0.35
        // the exponent is −0.785.
        const float ai = std::pow ((float) i, brightness * 0.9f - 1.1f) * amplitude
                       * (0.8f + 0.4f * draw (rng));
        const float r2 = draw (rng);
        const float r3 = draw (rng);
        // The start vector comes from two separate draws, so it is not unit length. Since j = 0
        // meets the renormalising test, it is made unit length right after the first rotation.
        float re = std::cos (kTwoPi * r2), im = std::sin (kTwoPi * r3);
        const float w = kTwoPi * fi / kRate;
        const float cw = std::cos (w), sw = std::sin (w);

        // Higher partials decay faster, and more so when the sound is darker: at brightness 0.35,
        // partial 3 gets tau = decay / 1.595.
        const float tau = decaySeconds / (1.0f + (float) (i - 1) * 0.35f * (1.2f - brightness));
        // Per-sample factor that shrinks the envelope by e over tau seconds.
        const float decay = std::exp (-1.0f / (tau * kRate));
        const Pan p (clamp01 (pan + 0.08f * drawBipolar (rng)));

        float envelope = 1.0f;
        for (int64_t j = 0; j < length; ++j)
        {
            const float nr = re * cw - im * sw;
            im = re * sw + im * cw;
            re = nr;
            if ((j & 1023) == 0)
            {
                // The rotation drifts in single precision: pull it back to unit length.
                const float m = std::sqrt (re * re + im * im);
                if (m > 0.0f)
                {
                    re /= m;
                    im /= m;
                }
            }
            // The attack is a linear ramp over at least one sample, so an attackMs of 0 still
            // starts from silence.
            out.add (s0 + j, im * ai * envelope * std::min (1.0f, (float) j / attack), p);
            envelope *= decay;
        }
    }
}

void feltPiano (SampleData& s, uint32_t& rng)
{
    static constexpr struct { int note; float onset; } notes[] = {
        { 48, 0.0f }, { 55, 0.55f }, { 64, 1.2f }, { 62, 2.0f }, { 59, 2.6f },
        { 67, 3.3f }, { 60, 4.1f }, { 64, 4.8f }, { 69, 5.6f }, { 57, 6.3f },
        { 64, 7.0f }, { 72, 7.9f }, { 67, 8.7f }, { 62, 9.5f }, { 55, 10.2f },
    };
    Writer out (s.audio);
    for (const auto& n : notes)
    {
        const float amplitude = 0.45f + 0.35f * draw (rng);
        // Lower notes sit further left: note 48 pans to 0.2, note 72 to 0.8, kept within 0.1..0.9.
        const float pan = std::min (0.9f, std::max (0.1f, (float) (n.note - 60) / 40.0f + 0.5f));
        // Higher notes ring shorter: note 48 decays over 3.5 s and note 72 over 2.3 s.
        const float decay = 3.5f - (float) (n.note - 48) * 0.05f;
        // Draws from the same rng before the hammer noise, so this call's draw count shapes the
        // hammer that follows.
        addPartialSeries (s, n.onset, noteFrequency (n.note), amplitude, pan, decay, 14, 0.0004f,
                          0.35f, 6.0f, rng, 0.5f);

        // The hammer: a short burst of smoothed noise.
        const int64_t onset = (int64_t) ((double) n.onset * kRate);
        const Pan p (pan);
        float h = 0.0f;
        // 900 samples (under 19 ms) of one-pole-smoothed noise, decaying by e every 160 samples.
        for (int i = 0; i < 900; ++i)
        {
            h += (drawBipolar (rng) - h) * 0.05f;
            out.add (onset + i, h * amplitude * 0.6f * std::exp (-(float) i / 160.0f), p);
        }
    }
}

void glassChoir (SampleData& s, uint32_t& rng)
{
    static constexpr int notes[] = { 48, 55, 60, 64, 67 };
    Writer out (s.audio);
    const float lengthSamples = (float) out.length;

    for (int v = 0; v < 5; ++v)
    {
        Saw saw;
        saw.phase = draw (rng);
        const float vibratoPhase = kTwoPi * draw (rng);
        const float vibratoRate = (4.6f + 1.2f * draw (rng)) * kTwoPi;
        // Voices enter 0.45 s apart from 0.3 s on; their pan spreads from 0.15 to 0.85.
        const float entry = 0.3f + 0.45f * (float) v;
        const Pan p (0.15f + 0.175f * (float) v);
        const float f = noteFrequency (notes[v]);

        OnePole smooth (1.0f - std::exp (-kPi / 4.0f));
        BandPass formant1, formant2, formant3;

        for (int64_t i = 0; i < out.length; ++i)
        {
            const float t = (float) i / kRate;
            // Every 64 samples the three formants follow a raised-cosine sweep with a 9 s period,
            // moving each centre down by up to 230, 240 and 140 Hz.
            if ((i & 63) == 0)
            {
                const float m = 0.5f - 0.5f * std::cos (kTwoPi * t / 9.0f);
                formant1.tune (730.0f - 230.0f * m, 1.0f / 6.0f);
                formant2.tune (1090.0f - 240.0f * m, 0.125f);
                formant3.tune (2440.0f - 140.0f * m, 0.1f);
            }
            // Vibrato of ±0.4% in pitch fades in over the first second after the voice's entry.
            const float vibrato = 0.004f * std::sin (vibratoRate * t + vibratoPhase)
                                * clamp01 (t - entry);
            const float x = smooth.process (saw.process ((1.0f + vibrato) * f / kRate) * 0.8f);
            const float noise = drawBipolar (rng);
            const float y = formant1.process (x) + 0.6f * formant2.process (x)
                          + 0.25f * formant3.process (x) + 0.02f * noise;
            // Fades in over 1.6 s after entry and out over the last 38400 samples (0.8 s) of the
            // buffer.
            out.add (i, y * clamp01 ((t - entry) / 1.6f)
                           * std::min (1.0f, std::max (0.0f, (lengthSamples - (float) i) / 38400.0f))
                           * 0.25f,
                     p);
        }
    }
}

void rainGarden (SampleData& s, uint32_t& rng)
{
    Writer out (s.audio);
    // One-pole step whose time constant is 192000 samples, the same as the target's hold time.
    const float smoothing = 1.0f - std::exp (-1.0f / 192000.0f);
    float target = 0.0f, smoothed = 0.0f;
    BandPass bandLeft, bandRight;
    auto lowLeft = OnePole (1.0f - std::exp (-0.11780972f)), lowRight = lowLeft;
    auto highLeft = OnePole (1.0f - std::exp (-kPi / 4.0f)), highRight = highLeft;

    for (int64_t i = 0; i < out.length; ++i)
    {
        // A new random target every 192000 samples (4 s); smoothed glides toward it, and intensity
        // maps −1..1 onto 0..1.
        if (i % 192000 == 0)
            target = drawBipolar (rng);
        smoothed += (target - smoothed) * smoothing;
        const float intensity = 0.5f + 0.5f * smoothed;
        if ((i & 63) == 0)
        {
            bandLeft.tune (250.0f + 500.0f * intensity, 0.8333333f);
            bandRight.tune (270.0f + 520.0f * intensity, 0.8333333f);
        }
        const float wl = drawBipolar (rng);
        const float wr = drawBipolar (rng);
        // Noise minus its one-pole low-pass keeps the high part. The writes are direct, not
        // through Writer, because i is always in range and the two channels use independent noise.
        out.left[i] += ((wl - highLeft.process (wl)) * 0.12f + lowLeft.process (wl) * 0.5f
                        + intensity * 0.9f * bandLeft.process (wl)) * 0.35f;
        out.right[i] += ((wr - highRight.process (wr)) * 0.12f + lowRight.process (wr) * 0.5f
                         + intensity * 0.9f * bandRight.process (wr)) * 0.35f;
    }

    // Fourteen drops per second of buffer, so 168 for the 12 s source, each at a random position,
    // pan and pitch.
    const int drops = (int) ((float) out.length / kRate * 14.0f);
    for (int d = 0; d < drops; ++d)
    {
        draw (rng);
        // Takes the position from the raw state after an extra draw, not from a scaled draw.
        const int64_t position = (int64_t) (rng % (uint32_t) out.length);
        const float r1 = draw (rng), r2 = draw (rng), r3 = draw (rng);
        const float r4 = draw (rng), r5 = draw (rng), r6 = draw (rng);
        // Each drop lasts 1440 to 3840 samples. Its pitch starts between 1400 and 5000 Hz and
        // falls linearly to 65% of that; its level decays by e every 384 samples.
        const int length = (int) (r6 * 0.05f * kRate + 1440.0f);
        const Pan p (r5);
        const float f = 1400.0f + 3600.0f * r1 * r2;
        const float a = 0.08f + 0.35f * r3 * r4;
        float phase = 0.0f;
        for (int i = 0; i < length; ++i)
        {
            phase += (1.0f - 0.35f * (float) i / (float) length) * f / kRate;
            phase -= std::floor (phase);
            out.add (position + i, a * std::sin (kTwoPi * phase) * std::exp (-(float) i / 384.0f), p);
        }
    }
}

void nylonPhrase (SampleData& s, uint32_t& rng, float seconds)
{
    static constexpr int pool[] = { 48, 50, 52, 55, 57, 60, 62, 64, 67, 69, 72 };
    Writer out (s.audio);
    std::vector<float> line;
    int index = 5;
    float time = 0.1f;

    // New notes start only before 1.5 s from the end; each one rings for up to 4 s, and Writer
    // drops whatever runs past the buffer.
    while (time < seconds - 1.5f)
    {
        draw (rng);
        // A random walk over the pool, moving −2..+2 steps and clamped to indices 0..10.
        index = std::min (10, std::max (0, index + (int) (rng % 5u) - 2));
        const float f = noteFrequency (pool[index]);
        // Plucked-string delay line one period long: at note 48, 48000 / 130.8 gives 366 samples.
        // It is filled with smoothed noise as the pluck.
        const int period = std::max (2, (int) (kRate / f));
        line.assign ((size_t) period, 0.0f);
        float v = 0.0f;
        for (auto& slot : line)
        {
            v += (drawBipolar (rng) - v) * 0.6f;
            slot = v;
        }
        const float amplitude = 0.4f + 0.5f * draw (rng);
        const Pan p (0.3f + 0.4f * draw (rng));

        const int64_t start = (int64_t) ((double) time * kRate);
        // If start is past the end, count goes negative and the loop does not run.
        const int64_t count = std::min ((int64_t) (4.0f * kRate), out.length - start);
        float previous = 0.0f;
        size_t slot = 0;
        for (int64_t i = 0; i < count; ++i)
        {
            const float c = line[slot];
            // Each pass averages neighbouring samples and scales by 0.498, so the loop loses its
            // highs and decays a little each period.
            line[slot] = (c + previous) * 0.498f;
            previous = c;
            slot = (slot + 1) % (size_t) period;
            out.add (start + i, c * amplitude * 0.7f, p);
        }

        const float ra = draw (rng);
        const float rb = draw (rng);
        // Gaps are 0.18 or 0.42 s (the shorter one a quarter of the time), plus up to 0.5 s.
        time += 0.5f * rb + (ra < 0.25f ? 0.18f : 0.42f);
    }

    // The guitar body.
    for (float* channel : { out.left, out.right })
    {
        // Runs in place after all notes have been written, adding two broad resonances at 110 and
        // 220 Hz to each channel with fresh filters.
        BandPass low (110.0f, 0.5f), mid (220.0f, 1.0f / 3.0f);
        for (int64_t i = 0; i < out.length; ++i)
        {
            const float x = channel[i];
            channel[i] = x + 0.25f * low.process (x) + 0.15f * mid.process (x);
        }
    }
}

void bowedMetal (SampleData& s, uint32_t& rng)
{
    static constexpr float ratios[] = { 1.0f, 2.756f, 5.404f, 8.933f, 13.34f };
    static constexpr float gains[] = { 1.0f, 0.625f, 0.454545f, 0.357143f, 0.294118f };
    // Fundamentals of about 130.8, 196.0 and 261.6 Hz, one per voice.
    const float frequencies[] = { 261.6256f * 0.5f, 261.6256f * std::pow (2.0f, -5.0f / 12.0f),
                                  261.6256f };
    Writer out (s.audio);

    for (int v = 0; v < 3; ++v)
    {
        BandPass modes[5];
        for (int m = 0; m < 5; ++m)
            modes[m].tune (frequencies[v] * ratios[m], 1.0f / (60.0f + 30.0f * (float) m));
        OnePole bowNoise (1.0f - std::exp (-kPi / 8.0f));
        const Pan p (0.2f + 0.3f * (float) v);
        const float swellPeriod = 3.0f + 1.7f * (float) v;

        for (int64_t i = 0; i < out.length; ++i)
        {
            const float t = (float) ((double) i / kRate);
            // Raised-cosine swell with periods of 3, 4.7 and 6.4 s, each offset by 1.1 s per
            // voice; squaring it sharpens the peaks.
            const float swell = 0.5f - 0.5f * std::cos (kTwoPi * (t + 1.1f * (float) v) / swellPeriod);
            const float x = bowNoise.process (drawBipolar (rng)) * swell * swell;
            float y = 0.0f;
            for (int m = 0; m < 5; ++m)
                y += gains[m] * modes[m].process (x);
            out.add (i, y * 0.9f, p);
        }
    }
}

void breathFlute (SampleData& s, uint32_t& rng)
{
    static constexpr struct { float start, duration; int note; float pan; } notes[] = {
        { 0.2f, 3.2f, 60, 0.45f }, { 2.6f, 3.0f, 67, 0.6f }, { 5.0f, 2.8f, 64, 0.4f },
        { 6.8f, 3.0f, 72, 0.55f }, { 7.6f, 2.2f, 55, 0.35f },
    };
    static constexpr float harmonicGains[] = { 1.2f, 0.6f, 0.4f, 0.3f };
    Writer out (s.audio);

    for (const auto& n : notes)
    {
        const float f = noteFrequency (n.note);
        BandPass harmonics[4];
        for (int h = 0; h < 4; ++h)
            harmonics[h].tune ((float) (h + 1) * f, 0.011111111f);
        OnePole air (1.0f - std::exp (-0.6544985f));
        float phase = draw (rng);
        const Pan p (n.pan);
        const int64_t start = (int64_t) ((double) n.start * kRate);
        const int64_t count = (int64_t) ((double) n.duration * kRate);

        for (int64_t i = 0; i < count; ++i)
        {
            const float t = (float) i / kRate;
            phase += f / kRate;
            phase -= std::floor (phase);
            const float w = drawBipolar (rng);
            float y = 0.25f * std::sin (kTwoPi * phase) + 0.12f * air.process (w);
            for (int h = 0; h < 4; ++h)
                y += harmonicGains[h] * harmonics[h].process (w);
            // Linear fade-in over 0.35 s and fade-out over the last 0.6 s of each note; the notes
            // overlap.
            out.add (start + i, y * clamp01 (t / 0.35f) * clamp01 ((n.duration - t) / 0.6f) * 0.6f, p);
        }
    }
}

void tapeStrings (SampleData& s, uint32_t& rng)
{
    static constexpr int chords[3][5] = {
        { 48, 55, 64, 67, 71 }, { 45, 52, 60, 64, 71 }, { 41, 48, 57, 64, 67 },
    };
    Writer out (s.audio);
    const int64_t third = out.length / 3;
    const float thirdSeconds = (float) third / kRate;
    // Each chord lasts a third of the buffer plus 1.2 s, so it overlaps the next one.
    const int64_t chordLength = third + (int64_t) (1.2f * kRate);

    for (int c = 0; c < 3; ++c)
    {
        const int64_t start = c * third;
        const int64_t count = std::min (chordLength, out.length - start);
        for (int note : chords[c])
        {
            for (int d = -1; d <= 1; ++d)
            {
                // Three saws per note, detuned by −7, 0 and +7 cents, so each chord runs 15 saws.
                const float dt = noteFrequency (note) * std::pow (2.0f, (float) d * 0.07f / 12.0f) / kRate;
                const Pan p (0.2f + 0.6f * draw (rng));
                Saw saw;
                saw.phase = draw (rng);
                for (int64_t i = 0; i < count; ++i)
                {
                    const float t = (float) i / kRate;
                    // Rises over 1.4 s and falls over the last 1.4 s, reaching zero exactly at the
                    // chord's end of thirdSeconds + 1.2 s.
                    const float envelope = std::min (1.0f, t / 1.4f)
                                         * clamp01 ((thirdSeconds + 1.2f - t) / 1.4f);
                    out.add (start + i, saw.process (dt) * envelope * 0.05f, p);
                }
            }
        }
    }

    // Tape wobble: a slowly wandering delay, then the tape's high-frequency loss.
    constexpr int ringSize = 4096;
    std::vector<float> ringLeft (ringSize, 0.0f), ringRight (ringSize, 0.0f);
    // Time constant of 80000 samples, matching the hold time of each random target below.
    const float smoothing = 1.0f - std::exp (-0.0000125f);
    float target = 0.0f, smoothed = 0.0f;
    OnePole toneLeft (1.0f - std::exp (-0.41887903f)), toneRight (1.0f - std::exp (-kPi / 8.0f));

    for (int64_t i = 0; i < out.length; ++i)
    {
        if (i % 80000 == 0)
            target = drawBipolar (rng);
        smoothed += (target - smoothed) * smoothing;
        // The delay wanders between 384 and 768 samples, which stays well inside the 4096-sample
        // ring.
        const float delay = 576.0f + 192.0f * smoothed;

        const int newest = (int) (i & (ringSize - 1));
        // Stores the dry sample before out is overwritten below, so the delay reads the chords and
        // not its own output. Until the ring fills, the reads return zeros.
        ringLeft[(size_t) newest] = out.left[i];
        ringRight[(size_t) newest] = out.right[i];

        const float position = (float) newest - delay;
        const float base = std::floor (position);
        const float frac = position - base;
        // The mask wraps negative positions into the ring: newest 100 with delay 576.3 gives base
        // −477 and frac 0.7, and −477 & 4095 is 3619.
        const int i0 = (int) base & (ringSize - 1);
        const int i1 = (i0 + 1) & (ringSize - 1);
        const float readLeft = ringLeft[(size_t) i0] + (ringLeft[(size_t) i1] - ringLeft[(size_t) i0]) * frac;
        const float readRight = ringRight[(size_t) i0] + (ringRight[(size_t) i1] - ringRight[(size_t) i0]) * frac;
        out.left[i] = toneLeft.process (readLeft);
        out.right[i] = toneRight.process (readRight);
    }
}

void musicBox (SampleData& s, uint32_t& rng)
{
    static constexpr int notes[] = { 72, 76, 79, 84, 83, 79, 76, 74, 72, 67, 71, 74, 79, 76, 72, 64 };
    for (int k = 0; k < 16; ++k)
    {
        const float r1 = draw (rng), r2 = draw (rng), r3 = draw (rng);
        // One note every 0.58 s from 0.1 s, each nudged by up to ±0.06 s, so the last starts near
        // 8.8 s within the 10 s buffer.
        const int64_t onset = (int64_t) (((2.0f * r1 - 1.0f) * 0.06f + 0.58f * (float) k + 0.1f) * kRate);
        const float pan = 0.3f + 0.4f * r2;
        const float f = noteFrequency (notes[k]);
        // Each tine is three single partials: the fundamental (2.4 s decay), a 5.4× partial (0.5
        // s) and an octave (1.2 s). With partialCount 1 the brightness exponent has no effect.
        partialSeriesAt (s, onset, f, 0.5f + 0.3f * r3, pan, 2.4f, 1, 0.0f, 0.5f, 1.0f, rng, 0.3f);
        partialSeriesAt (s, onset, 5.4f * f, 0.12f, pan, 0.5f, 1, 0.0f, 0.5f, 0.5f, rng, 0.1f);
        partialSeriesAt (s, onset, 2.0f * f, 0.15f, pan, 1.2f, 1, 0.0f, 0.5f, 0.5f, rng, 0.1f);
    }
}

// Zero mean, short fades to silence at both ends, then level to the target RMS within a peak
// ceiling of 0.89.
void finish (SampleData& s, float targetRms)
{
    auto& audio = s.audio;
    const int length = audio.getNumSamples();
    if (length == 0)
        return;

    for (int ch = 0; ch < 2; ++ch)
    {
        float* x = audio.getWritePointer (ch);
        double sum = 0.0;
        for (int i = 0; i < length; ++i)
            sum += x[i];
        const float mean = (float) (sum / length);
        for (int i = 0; i < length; ++i)
            x[i] -= mean;
    }

    // The fade covers 960 samples (20 ms), or a quarter of the buffer if that is shorter, so the
    // two ends never overlap.
    const int fade = std::min (length / 4, 960);
    for (int ch = 0; ch < 2; ++ch)
    {
        float* x = audio.getWritePointer (ch);
        for (int k = 0; k < fade; ++k)
        {
            const float g = (float) k / (float) fade;
            x[k] *= g;
            x[length - 1 - k] *= g;
        }
    }

    float peak = 0.0f;
    double rmsSum = 0.0;
    for (int ch = 0; ch < 2; ++ch)
    {
        const float* x = audio.getReadPointer (ch);
        double squares = 0.0;
        for (int i = 0; i < length; ++i)
        {
            peak = std::max (peak, std::abs (x[i]));
            squares += (double) x[i] * x[i];
        }
        rmsSum += std::sqrt (squares / length);
    }
    // Averages the two channels' RMS values rather than pooling their squares.
    const float rms = (float) (rmsSum * 0.5);

    // Takes the smaller gain of the two limits: with rms 0.06, peak 0.5 and target 0.12, it is
    // min(2, 1.78), so the peak ceiling wins. Near-silent buffers are left as they are.
    if (peak > 0.000001f && rms > 0.0000001f)
        audio.applyGain (std::min (targetRms / rms, 0.89f / peak));
}
} // namespace

void addPartialSeries (SampleData& sample, double startSeconds, float frequency, float amplitude,
                       float pan, float decaySeconds, int partialCount, float inharmonicity,
                       float brightness, float attackMs, uint32_t& rng, float tailSeconds)
{
    // Seconds are turned into a start frame at the 48 kHz synthesis rate, truncated.
    partialSeriesAt (sample, (int64_t) (startSeconds * kRate), frequency, amplitude, pan, decaySeconds,
                     partialCount, inharmonicity, brightness, attackMs, rng, tailSeconds);
}

std::shared_ptr<SampleData> synthesiseBuiltinSource (int n)
{
    n = juce::jlimit (0, kNumBuiltinSources - 1, n);
    const auto& info = builtinSources[n];

    auto sample = std::make_shared<SampleData>();
    sample->audio.setSize (2, (int) (info.seconds * kRate));
    // Cleared because every generator adds into the buffer.
    sample->audio.clear();
    sample->sampleRate = kBuiltinSampleRate;
    sample->name = info.name;

    // The seed depends only on n, so each source is the same every time it is synthesised. Because
    // the xorshift state would stay 0 forever, 0 is replaced.
    uint32_t rng = 0x51ED0000u + 7919u * (uint32_t) n;
    if (rng == 0)
        rng = 1;

    switch (n)
    {
        case 0: feltPiano (*sample, rng); break;
        case 1: glassChoir (*sample, rng); break;
        case 2: rainGarden (*sample, rng); break;
        case 3: nylonPhrase (*sample, rng, info.seconds); break;
        case 4: bowedMetal (*sample, rng); break;
        case 5: breathFlute (*sample, rng); break;
        case 6: tapeStrings (*sample, rng); break;
        default: musicBox (*sample, rng); break;
    }

    // The rain gets a lower level target than the other sources.
    finish (*sample, n == 2 ? 0.09f : 0.12f);
    sample->buildOverview();
    return sample;
}

std::mutex& builtinSourceCacheMutex()
{
    // Function-local statics are created once and thread-safely, and live until the module
    // unloads.
    static std::mutex mutex;
    return mutex;
}

std::vector<std::shared_ptr<SampleData>>& builtinSourceCache()
{
    // Eight empty entries from the start, so indexing by a clamped n is always in range.
    static std::vector<std::shared_ptr<SampleData>> cache ((size_t) kNumBuiltinSources);
    return cache;
}

std::shared_ptr<SampleData> cachedBuiltinSource (int n)
{
    n = juce::jlimit (0, kNumBuiltinSources - 1, n);
    std::lock_guard<std::mutex> lock (builtinSourceCacheMutex());
    // Copies the shared pointer under the lock, so the caller's reference outlives later changes
    // to the slot.
    return builtinSourceCache()[(size_t) n];
}

std::shared_ptr<SampleData> renderBuiltinSource (int n)
{
    n = juce::jlimit (0, kNumBuiltinSources - 1, n);
    if (auto cached = cachedBuiltinSource (n))
        return cached;

    // Synthesis runs unlocked, so two threads can both build source n; the second lock keeps the
    // first result stored, and both threads return that same entry.
    auto made = synthesiseBuiltinSource (n);

    std::lock_guard<std::mutex> lock (builtinSourceCacheMutex());
    auto& entry = builtinSourceCache()[(size_t) n];
    if (entry == nullptr)
        entry = std::move (made);
    return entry;
}

} // namespace lumora
