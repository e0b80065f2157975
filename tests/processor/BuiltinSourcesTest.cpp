/*
 * Checks the built-in sources: the table's names, categories and lengths, and the format and
 * levels of each rendered source. It also checks that the render cache clamps its index and hands
 * out one shared object, and that a fresh synthesis matches the cached render bit for bit. Two
 * more tests check that racing threads end up with a single cached object and that
 * addPartialSeries writes only inside its window. The local measure helper gathers the means, RMS
 * and peak that the level test compares with its bounds.
 */
#include "processor/sources/BuiltinSources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

using namespace lumora;

namespace
{
// Results of measure: each channel's mean, the average of the two channel RMS values, and the
// largest absolute sample over both channels.
struct Levels
{
    double meanLeft = 0, meanRight = 0, rms = 0;
    float peak = 0;
};

// Reads only channels 0 and 1 and divides by the sample count, so it expects a stereo buffer with
// at least one sample.
Levels measure (const SampleData& s)
{
    Levels l;
    const int n = s.audio.getNumSamples();
    double rms[2] {};
    double mean[2] {};
    for (int ch = 0; ch < 2; ++ch)
    {
        const float* x = s.audio.getReadPointer (ch);
        double squares = 0;
        for (int i = 0; i < n; ++i)
        {
            mean[ch] += x[i];
            // Squares are summed in double so that a long source loses little precision.
            squares += (double) x[i] * x[i];
            l.peak = std::max (l.peak, std::abs (x[i]));
        }
        mean[ch] /= n;
        rms[ch] = std::sqrt (squares / n);
    }
    l.meanLeft = mean[0];
    l.meanRight = mean[1];
    // For example, channel RMS values of 0.11 and 0.13 give 0.12, the target of every source but
    // index 2.
    l.rms = 0.5 * (rms[0] + rms[1]);
    return l;
}
} // namespace

TEST (BuiltinSources, TableNamesCategoriesAndLengths)
{
    // Listed in table order; the loop indexes both arrays by the same n, so a reordered table
    // fails here.
    const struct { const char* name; const char* category; float seconds; } expected[] = {
        { "Felt Piano", "Keys", 12 },    { "Glass Choir", "Voice", 10 }, { "Rain Garden", "Field", 12 },
        { "Nylon Phrase", "Guitar", 10 }, { "Bowed Metal", "Metal", 12 }, { "Breath Flute", "Wind", 10 },
        { "Tape Strings", "Strings", 12 }, { "Music Box", "Tines", 10 },
    };
    for (int n = 0; n < kNumBuiltinSources; ++n)
    {
        EXPECT_STREQ (builtinSources[n].name, expected[n].name);
        EXPECT_STREQ (builtinSources[n].category, expected[n].category);
        EXPECT_EQ (builtinSources[n].seconds, expected[n].seconds);
    }
}

// Every source: its length at 48 kHz, its overview, silent ends, zero mean and the finish's
// level bounds; and it is audible on both channels.
TEST (BuiltinSources, EverySourceMeetsTheFinish)
{
    for (int n = 0; n < kNumBuiltinSources; ++n)
    {
        SCOPED_TRACE (builtinSources[n].name);
        const auto s = renderBuiltinSource (n);
        ASSERT_NE (s, nullptr);
        // Length in samples at 48 kHz: a 12-second source has 576000 samples and a 10-second one
        // has 480000.
        const int length = (int) (builtinSources[n].seconds * 48000);
        ASSERT_EQ (s->audio.getNumChannels(), 2);
        ASSERT_EQ (s->audio.getNumSamples(), length);
        EXPECT_EQ (s->sampleRate, 48000.0);
        EXPECT_EQ (s->name, builtinSources[n].name);
        EXPECT_TRUE (s->path.isEmpty());
        EXPECT_EQ (s->overview.size(), 2048u);

        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_EQ (s->audio.getSample (ch, 0), 0.0f);
            EXPECT_EQ (s->audio.getSample (ch, length - 1), 0.0f);
            EXPECT_GT (s->audio.getRMSLevel (ch, 0, length), 0.01f);
        }

        const auto levels = measure (*s);
        // Index 2, "Rain Garden" in the table, has the lower RMS target of 0.09; every other
        // source has 0.12.
        const double target = n == 2 ? 0.09 : 0.12;
        EXPECT_LE (levels.peak, 0.89f + 1e-6f);
        // The small tolerances let the measured RMS sit a hair above or below its target without
        // failing.
        EXPECT_LE (levels.rms, target * 1.0001);
        // Either the RMS reaches its target or the peak sits at the ceiling.
        EXPECT_TRUE (levels.rms > target * 0.999 || levels.peak > 0.889f);
        EXPECT_NEAR (levels.meanLeft, 0.0, 1e-4);
        EXPECT_NEAR (levels.meanRight, 0.0, 1e-4);
        // Each overview entry is a pair whose first value must not exceed zero and whose second
        // must lie between zero and the 0.89 ceiling.
        for (auto [lo, hi] : s->overview)
            EXPECT_TRUE (lo <= 0.0f && hi >= 0.0f && hi <= 0.89f + 1e-6f);
    }
}

TEST (BuiltinSources, CacheClampsAndReturnsOneObject)
{
    // An index below zero gives the first source's cached object and an index past the end gives
    // the last one, 7 here; asking twice for one index returns the same pointer.
    EXPECT_EQ (renderBuiltinSource (-1), renderBuiltinSource (0));
    EXPECT_EQ (renderBuiltinSource (9), renderBuiltinSource (7));
    EXPECT_EQ (renderBuiltinSource (3), renderBuiltinSource (3));
}

TEST (BuiltinSources, SynthesisIsReproducible)
{
    for (int n : { 0, 2, 3, 7 }) // partials, noise with drops, plucked loop, single partials
    {
        SCOPED_TRACE (n);
        const auto a = renderBuiltinSource (n);
        const auto b = synthesiseBuiltinSource (n);
        // synthesiseBuiltinSource gives a new object rather than the cached one, so the comparison
        // below checks two independent renders.
        ASSERT_NE (a, b);
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_EQ (0, std::memcmp (a->audio.getReadPointer (ch), b->audio.getReadPointer (ch),
                                       sizeof (float) * (size_t) a->audio.getNumSamples()));
    }
}

// Two threads asking for an uncached source at once both get the object stored first.
TEST (BuiltinSources, RacingRequestsShareOneSample)
{
    constexpr int n = 5;
    {
        std::lock_guard<std::mutex> lock (builtinSourceCacheMutex());
        // Dropping the cached entry under the cache's own mutex makes the next request synthesise.
        builtinSourceCache()[n].reset();
    }

    std::shared_ptr<SampleData> results[4];
    std::atomic<int> ready { 0 };
    std::vector<std::thread> threads;
    for (auto& result : results)
        threads.emplace_back ([&]
                              {
                                  ready.fetch_add (1);
                                  // Each thread spins until all four have arrived, so their
                                  // requests overlap.
                                  while (ready.load() < 4) {}
                                  result = renderBuiltinSource (n);
                              });
    for (auto& t : threads)
        t.join();

    for (auto& result : results)
        EXPECT_EQ (result, results[0]);
    // A later request returns the object that the race stored.
    EXPECT_EQ (renderBuiltinSource (n), results[0]);
}

TEST (BuiltinSources, PartialSeriesStartsSilentAndStaysInItsWindow)
{
    SampleData s;
    s.audio.setSize (2, 48000);
    s.audio.clear();
    uint32_t rng = 12345;
    addPartialSeries (s, 0.25, 440.0f, 0.5f, 0.0f, 0.2f, 3, 0.0f, 0.5f, 10.0f, rng, 0.1f);

    // The series starts at 0.25 of the 48000-sample buffer, sample 12000, and must end within (0.2
    // × 1.4 + 0.1) × 48000 = 18240 samples, so everything from sample 30240 on stays silent.
    const int start = 12000, length = (int) ((0.2 * 1.4 + 0.1) * 48000);
    EXPECT_EQ (s.audio.getMagnitude (0, 0, start), 0.0f);
    EXPECT_EQ (s.audio.getMagnitude (0, start + length, 48000 - start - length), 0.0f);
    EXPECT_GT (s.audio.getMagnitude (0, start, 2000), 0.1f);
    // Pan 0 (with its small spread clamped at the edge) leaves the right channel near silent.
    EXPECT_LT (s.audio.getMagnitude (1, 0, 48000), s.audio.getMagnitude (0, 0, 48000) * 0.2f);
    // The generator state is passed by reference and must have been advanced by the series.
    EXPECT_NE (rng, 12345u);
}
