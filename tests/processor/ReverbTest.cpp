#include "processor/engine/FdnReverb.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
using sampler_halcyra::FdnReverb;

constexpr double kRate = 48000.0;

struct Tail
{
    std::vector<float> left, right;
};

// Feeds `input` samples of excitation (impulse when burst is 1) and renders `total` samples.
Tail run (FdnReverb& reverb, int total, int burst)
{
    Tail tail;
    tail.left.resize ((size_t) total);
    tail.right.resize ((size_t) total);
    juce::Random random (7);
    for (int i = 0; i < total; ++i)
    {
        const float in = i < burst ? (burst == 1 ? 1.0f : random.nextFloat() * 2.0f - 1.0f) : 0.0f;
        reverb.process (in, in, tail.left[(size_t) i], tail.right[(size_t) i]);
    }
    return tail;
}

double rms (const std::vector<float>& x, int from, int to)
{
    double sum = 0.0;
    for (int i = from; i < to; ++i)
        sum += (double) x[(size_t) i] * x[(size_t) i];
    return std::sqrt (sum / std::max (1, to - from));
}

TEST (Reverb, FirstReflectionArrivesAfterPreDelayAndShortestLine)
{
    juce::ScopedNoDenormals noDenormals;
    for (const float size : { 0.0f, 0.5f, 1.0f })
    {
        FdnReverb reverb;
        reverb.prepare (kRate);
        reverb.setParameters (2.4f * size + 0.4f, 9.0f * size + 1.5f, 6500.0f, 0.4f, 0.75f, 60.0f, 20.0f);

        const Tail tail = run (reverb, 20000, 1);
        int first = -1;
        for (int i = 0; i < (int) tail.left.size() && first < 0; ++i)
            if (tail.left[(size_t) i] != 0.0f || tail.right[(size_t) i] != 0.0f)
                first = i;

        const float earliest = reverb.preDelay + reverb.lineLength[0];
        ASSERT_GE (first, 0) << "size " << size;
        EXPECT_GE ((float) first, earliest) << "size " << size;
        EXPECT_LE ((float) first, earliest + 2.0f * reverb.modDepth + 2.0f) << "size " << size;
    }
}

TEST (Reverb, TailStaysBoundedAndDecaysAtEverySettingsLimit)
{
    juce::ScopedNoDenormals noDenormals;
    struct Case { float size, decay, damping, modulation, diffusion, lowCut, preDelay; };
    const Case cases[] {
        { 0.4f, 1.5f, 6500.0f, 0.4f, 0.75f, 60.0f, 20.0f },    // "size" 0
        { 2.8f, 10.5f, 6500.0f, 0.4f, 0.75f, 60.0f, 20.0f },   // "size" 100
        { 5.0f, 10.5f, 1.0e6f, 1.0f, 1.0f, 1.0f, 900.0f },     // every argument beyond its top
        { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, -5.0f },         // every argument below its bottom
    };
    for (const auto& c : cases)
    {
        FdnReverb reverb;
        reverb.prepare (kRate);
        reverb.setParameters (c.size, c.decay, c.damping, c.modulation, c.diffusion, c.lowCut, c.preDelay);

        const int second = (int) kRate;
        const float decay = std::max (c.decay, 0.05f);
        const int total = (int) ((decay + 2.5f) * kRate);
        const Tail tail = run (reverb, total, second / 2);

        float peak = 0.0f;
        for (int i = 0; i < total; ++i)
            peak = std::max ({ peak, std::abs (tail.left[(size_t) i]), std::abs (tail.right[(size_t) i]) });
        EXPECT_TRUE (std::isfinite (peak));
        EXPECT_LT (peak, 4.0f) << "size " << c.size;

        // The decay time is where the lines have lost 60 dB; allow for the burst's own length.
        const double early = rms (tail.left, second / 2, second) + rms (tail.right, second / 2, second);
        const double late = rms (tail.left, total - second / 2, total) + rms (tail.right, total - second / 2, total);
        EXPECT_GT (early, 0.0) << "size " << c.size;
        EXPECT_LT (late, early * 0.01) << "size " << c.size;
    }
}

TEST (Reverb, ResetSilencesTheTailAndKeepsTheSettings)
{
    FdnReverb reverb;
    reverb.prepare (kRate);
    reverb.setParameters (1.0f, 4.0f, 6500.0f, 0.4f, 0.75f, 60.0f, 20.0f);
    run (reverb, 4000, 2000);
    const float lengthBefore = reverb.lineLength[3];

    reverb.reset();
    const Tail tail = run (reverb, 900, 0);
    for (size_t i = 0; i < tail.left.size(); ++i)
    {
        ASSERT_EQ (tail.left[i], 0.0f);
        ASSERT_EQ (tail.right[i], 0.0f);
    }
    EXPECT_EQ (reverb.lineLength[3], lengthBefore);
}

TEST (Reverb, ClampsItsArguments)
{
    FdnReverb reverb;
    reverb.prepare (kRate);
    reverb.setParameters (0.0f, 1.0f, 6500.0f, 0.4f, 0.75f, 60.0f, 900.0f);
    EXPECT_FLOAT_EQ (reverb.roomScale, 0.1f);
    EXPECT_FLOAT_EQ (reverb.preDelay, 0.5f * (float) kRate);
    reverb.setParameters (9.0f, 1.0f, 6500.0f, 2.0f, 0.75f, 60.0f, -1.0f);
    EXPECT_FLOAT_EQ (reverb.roomScale, 3.0f);
    EXPECT_FLOAT_EQ (reverb.preDelay, 0.0f);
    EXPECT_FLOAT_EQ (reverb.modDepth, 0.004f * (float) kRate);
}

TEST (Reverb, ProcessBeforePrepareIsSilent)
{
    FdnReverb reverb;
    float l = 1.0f, r = 1.0f;
    reverb.process (1.0f, 1.0f, l, r);
    EXPECT_EQ (l, 0.0f);
    EXPECT_EQ (r, 0.0f);
}

} // namespace

namespace
{
// With no diffusion and no modulation each diffuser is a plain delay and each line reads at
// its exact length, so an impulse shows the network's structure sample by sample: at 10 kHz
// the lines are 297, 371, 411, 437, 533, 599, 671 and 733 samples, the left diffusers delay
// 47 + 35 + 127 + 93 = 302 samples and the right ones (1.071 times as long) 51 + 38 + 136 + 99
// = 324, a line feeds back one sample after its read, and left takes lines 0, 2, -4, 6 and
// right 1, -3, 5, 7, each at 0.6, after an input gain of 0.4.
struct Arrival
{
    bool rightOutput;
    int sample;
    float value; // in units of the first arrival's damping and gain, worked out below
};

TEST (Reverb, ImpulseShowsLineLengthsDiffuserDelaysAndSigns)
{
    constexpr double rate = 10000.0;
    const float lineLengths[8] = { 297, 371, 411, 437, 533, 599, 671, 733 };
    const float decaySamples = 100.0f * (float) rate;
    auto gain = [&] (int line) { return std::pow (10.0f, -3.0f * lineLengths[line] / decaySamples); };
    const float damp = 1.0f - std::exp (-juce::MathConstants<float>::twoPi * 0.49f); // damping held at 0.49 of the rate
    auto arrival = [&] (int line) { return 0.6f * 0.4f * damp * gain (line); };

    for (const float preDelayMs : { 0.0f, 10.0f })
    {
        SCOPED_TRACE (preDelayMs);
        const int pre = (int) (preDelayMs * rate / 1000.0);
        const Arrival arrivals[] = {
            { false, pre + 302 + 1 + 297, arrival (0) },  { false, pre + 302 + 1 + 411, arrival (2) },
            { false, pre + 302 + 1 + 533, -arrival (4) }, { false, pre + 302 + 1 + 671, arrival (6) },
            { true, pre + 324 + 1 + 371, arrival (1) },   { true, pre + 324 + 1 + 437, -arrival (3) },
            { true, pre + 324 + 1 + 599, arrival (5) },   { true, pre + 324 + 1 + 733, arrival (7) },
        };

        for (const bool rightInput : { false, true })
        {
            FdnReverb reverb;
            reverb.prepare (rate);
            reverb.setParameters (1.0f, 100.0f, 1.0e6f, 0.0f, 0.0f, 1.0f, preDelayMs);
            std::vector<float> out[2] { std::vector<float> (1200), std::vector<float> (1200) };
            for (size_t i = 0; i < out[0].size(); ++i)
            {
                const float in = i == 0 ? 1.0f : 0.0f;
                reverb.process (rightInput ? 0.0f : in, rightInput ? in : 0.0f, out[0][i], out[1][i]);
            }

            const int sameSide = rightInput ? 1 : 0;
            const int firstSame = pre + (rightInput ? 324 + 1 + 371 : 302 + 1 + 297);
            for (int i = 0; i < firstSame; ++i)
                ASSERT_EQ (out[sameSide][(size_t) i], 0.0f) << "sample " << i;
            for (const auto& a : arrivals)
            {
                if (a.rightOutput == rightInput)
                {
                    EXPECT_NEAR (out[sameSide][(size_t) a.sample], a.value, std::abs (a.value) * 2.0e-3f)
                        << (a.rightOutput ? "right " : "left ") << a.sample;
                }
            }

            // The other side hears it only through the feedback: line 0's first output, less a
            // quarter of the eight lines' sum, comes out of line 1 (or line 1's out of line 0).
            const int other = 1 - sameSide;
            const int cross = rightInput ? pre + 324 + 1 + 371 + 1 + 297 : pre + 302 + 1 + 297 + 1 + 371;
            for (int i = 0; i < cross; ++i)
                ASSERT_EQ (out[other][(size_t) i], 0.0f) << "other side, sample " << i;
            const float firstOut = 0.4f * damp * (rightInput ? gain (1) : gain (0));
            const float expected = 0.6f * damp * (rightInput ? gain (0) : gain (1)) * -0.25f * firstOut;
            EXPECT_NEAR (out[other][(size_t) cross], expected, std::abs (expected) * 2.0e-3f);
        }
    }
}
} // namespace

namespace
{
// The reverb over a whole chunk must give what it gives one sample at a time, bit for bit, in the
// corners that bound how far a chunk may run ahead: the shortest and longest rooms, no and full
// modulation, no pre-delay (it reads the sample just written) and the longest, at three rates
// (and at 8 kHz, where the shortest line is shorter than a chunk) and over chunks of 1, 7 and 512
// samples. The hashes pin the sample-by-sample output itself.
uint64_t hashOf (const std::vector<float>& left, const std::vector<float>& right)
{
    uint64_t h = 0xCBF29CE484222325ull;
    for (size_t i = 0; i < left.size(); ++i)
    {
        for (const float v : { left[i], right[i] })
        {
            uint32_t bits;
            std::memcpy (&bits, &v, sizeof bits);
            h = (h ^ bits) * 0x100000001B3ull;
        }
    }
    return h;
}

TEST (Reverb, ChunksGiveTheSampleBySampleOutputBitForBit)
{
    juce::ScopedNoDenormals noDenormals;
    struct Case { double rate; float size, modulation, preDelayMs; uint64_t hash; };
    const Case cases[] {
        { 8000.0, 0.1f, 1.0f, 0.0f, 0x576bf1f1b33634cbull },   { 8000.0, 3.0f, 1.0f, 500.0f, 0xba89427d3d7ec8cfull },
        { 44100.0, 0.1f, 0.0f, 0.0f, 0x46158dff407f1a59ull }, { 44100.0, 0.1f, 0.0f, 500.0f, 0xe2ba3baf262fb606ull },
        { 44100.0, 0.1f, 1.0f, 0.0f, 0xf2bc22c58ff48df4ull }, { 44100.0, 0.1f, 1.0f, 500.0f, 0x7c515c8101c219b8ull },
        { 44100.0, 3.0f, 0.0f, 0.0f, 0x4eed691e662c84e2ull }, { 44100.0, 3.0f, 0.0f, 500.0f, 0xf9878cbd91894296ull },
        { 44100.0, 3.0f, 1.0f, 0.0f, 0x6ffe3d87399a028dull }, { 44100.0, 3.0f, 1.0f, 500.0f, 0x4d7d63fc251a60eeull },
        { 48000.0, 0.1f, 0.0f, 0.0f, 0x9825226816d2a077ull }, { 48000.0, 0.1f, 0.0f, 500.0f, 0xea2611c7ef5c453cull },
        { 48000.0, 0.1f, 1.0f, 0.0f, 0x8d003d9ea5de79e5ull }, { 48000.0, 0.1f, 1.0f, 500.0f, 0x5d1b7f4536d26a54ull },
        { 48000.0, 3.0f, 0.0f, 0.0f, 0x6c6bd3f857854cd7ull }, { 48000.0, 3.0f, 0.0f, 500.0f, 0x791006c47336a253ull },
        { 48000.0, 3.0f, 1.0f, 0.0f, 0xdcc19fde6ac136b1ull }, { 48000.0, 3.0f, 1.0f, 500.0f, 0x8659f264f76ee05full },
        { 96000.0, 0.1f, 0.0f, 0.0f, 0x1f539377b1fc71e7ull }, { 96000.0, 0.1f, 0.0f, 500.0f, 0x1fc425e77d6c5dbfull },
        { 96000.0, 0.1f, 1.0f, 0.0f, 0x391a7028dd48fe2dull }, { 96000.0, 0.1f, 1.0f, 500.0f, 0x8762946610b4dc0bull },
        { 96000.0, 3.0f, 0.0f, 0.0f, 0x85f3c806b3218451ull }, { 96000.0, 3.0f, 0.0f, 500.0f, 0x55eb0bab9fe23d3eull },
        { 96000.0, 3.0f, 1.0f, 0.0f, 0xde1140a601d6a629ull }, { 96000.0, 3.0f, 1.0f, 500.0f, 0x46b9b632179b76deull },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, size " << c.size << ", modulation "
                                         << c.modulation << ", pre-delay " << c.preDelayMs);
        // Noise with an impulse, long enough for the longest room to feed back twice after the
        // longest pre-delay.
        const int total = (int) (1.05 * c.rate);
        std::vector<float> inLeft ((size_t) total), inRight ((size_t) total);
        juce::Random random (11);
        for (int i = 0; i < total; ++i)
        {
            inLeft[(size_t) i] = 0.3f * (random.nextFloat() - 0.5f);
            inRight[(size_t) i] = 0.3f * (random.nextFloat() - 0.5f);
        }
        inLeft[100] = 1.0f;
        inRight[100] = -1.0f;

        auto prepared = [&c]
        {
            FdnReverb reverb;
            reverb.prepare (c.rate);
            reverb.setParameters (c.size, 4.0f, 6500.0f, c.modulation, 0.75f, 60.0f, c.preDelayMs);
            return reverb;
        };

        FdnReverb single = prepared();
        std::vector<float> left ((size_t) total), right ((size_t) total);
        for (size_t i = 0; i < left.size(); ++i)
            single.process (inLeft[i], inRight[i], left[i], right[i]);
        EXPECT_EQ (hashOf (left, right), c.hash) << std::hex << hashOf (left, right);

        for (const int chunk : { 1, 7, 512 })
        {
            FdnReverb chunked = prepared();
            std::vector<float> chunkLeft ((size_t) total), chunkRight ((size_t) total);
            for (int from = 0; from < total; from += chunk)
            {
                const int n = std::min (chunk, total - from);
                chunked.processBlock (inLeft.data() + from, inRight.data() + from,
                                      chunkLeft.data() + from, chunkRight.data() + from, n);
            }
            int firstDifference = -1;
            for (int i = 0; i < total && firstDifference < 0; ++i)
                if (std::memcmp (&left[(size_t) i], &chunkLeft[(size_t) i], sizeof (float)) != 0
                    || std::memcmp (&right[(size_t) i], &chunkRight[(size_t) i], sizeof (float)) != 0)
                    firstDifference = i;
            EXPECT_EQ (firstDifference, -1) << "chunks of " << chunk;
            EXPECT_EQ (chunked.lfoPhase, single.lfoPhase) << "chunks of " << chunk;
        }
    }
}
} // namespace
