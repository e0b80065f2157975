#include "processor/engine/FdnReverb.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
