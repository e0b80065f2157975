/*
 * Checks SampleStore's publish, beginBlock and retired list, and SampleData::buildOverview, with
 * single-threaded cases. The tests reach into the store's public retired list and rewind each
 * entry's retiredAtMs, so the age half of the release rule holds without waiting. The block half
 * is driven by calling beginBlock by hand. A release is seen through a weak_ptr that expires, or
 * through which entries stay in the retired list. The rule is checked only after a later publish,
 * which is where these tests expect it to run.
 */
#include "processor/sources/SampleStore.h"

#include <gtest/gtest.h>

using lumora::SampleData;
using lumora::SampleStore;

namespace
{
// Fills channel 0 with left and channel 1 with right on every frame, so each overview bin's mid
// value can be worked out in advance.
std::shared_ptr<SampleData> makeSample (int frames, float left, float right)
{
    auto s = std::make_shared<SampleData>();
    s->audio.setSize (2, frames);
    s->audio.clear();
    for (int i = 0; i < frames; ++i)
    {
        s->audio.setSample (0, i, left);
        s->audio.setSample (1, i, right);
    }
    return s;
}

// Makes every retired entry look older than the age limit.
void ageRetired (SampleStore& store)
{
    // Subtracting kRetireMs plus a margin pushes each timestamp past the limit whatever the clock
    // reads, so only the block count still decides.
    for (auto& r : store.retired)
        r.retiredAtMs -= SampleStore::kRetireMs + 1000;
}
} // namespace

TEST (SampleStore, PublishKeepsPointerAndCurrentTogether)
{
    SampleStore store;
    // An empty store gives the audio thread a null pointer, not a sample.
    EXPECT_EQ (store.beginBlock(), nullptr);

    auto a = makeSample (8, 0.1f, 0.1f);
    store.publish (a);
    EXPECT_EQ (store.getCurrent(), a);
    EXPECT_EQ (store.beginBlock(), a.get());
    // The first publish replaces nothing, so nothing is retired.
    EXPECT_TRUE (store.retired.empty());

    store.publish (nullptr);
    EXPECT_EQ (store.getCurrent(), nullptr);
    EXPECT_EQ (store.beginBlock(), nullptr);
    // Publishing null still moves the old sample into the retired list instead of dropping it at
    // once.
    ASSERT_EQ (store.retired.size(), 1u);
    EXPECT_EQ (store.retired[0].sample, a);
}

// A replaced sample goes only when both the age and the block distance allow it.
TEST (SampleStore, RetireRuleNeedsAgeAndTwoBlocks)
{
    // blocksAfterRetire counts the beginBlock calls made after the second publish retires the
    // first sample; aged rewinds its timestamp; released is the expected outcome.
    struct Case
    {
        int blocksAfterRetire;
        bool aged;
        bool released;
    };
    const Case cases[] = {
        { 0, true, false }, // no audio running: held however old
        { 1, true, false },
        { 2, false, false }, // young: held however many blocks ran
        { 50, false, false },
        { 2, true, true },
        { 9, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "blocks " << c.blocksAfterRetire << " aged " << c.aged);
        SampleStore store;
        auto first = makeSample (4, 0.0f, 0.0f);
        std::weak_ptr<SampleData> watch = first;
        store.publish (std::move (first));
        // One block runs while the first sample is current, so any later blocks come after the
        // retire.
        store.beginBlock();
        store.publish (makeSample (4, 0.0f, 0.0f));

        for (int b = 0; b < c.blocksAfterRetire; ++b)
            store.beginBlock();
        if (c.aged)
            ageRetired (store);

        store.publish (makeSample (4, 0.0f, 0.0f)); // the rule is applied on publish
        // The weak_ptr expires only once the store has let go of its last reference to the first
        // sample.
        EXPECT_EQ (watch.expired(), c.released);
    }
}

TEST (SampleStore, ReleaseKeepsOrderOfTheHeldEntries)
{
    SampleStore store;
    std::vector<std::shared_ptr<SampleData>> samples;
    for (int i = 0; i < 4; ++i)
        samples.push_back (makeSample (4, (float) i, 0.0f));

    store.publish (samples[0]);
    store.publish (samples[1]); // retires 0
    store.beginBlock();
    store.beginBlock();
    ageRetired (store);
    store.publish (samples[2]); // retires 1 (young), releases 0
    store.publish (samples[3]); // retires 2 (young)

    // The released entry 0 left the front, and the entries held back keep their order: 1 then 2.
    ASSERT_EQ (store.retired.size(), 2u);
    EXPECT_EQ (store.retired[0].sample, samples[1]);
    EXPECT_EQ (store.retired[1].sample, samples[2]);
}

TEST (SampleData, OverviewBinsHoldMidSignalRange)
{
    auto constant = makeSample (10000, 0.5f, 0.5f);
    constant->buildOverview();
    // There are 2048 bins whatever the length; here that is about 4.9 samples per bin.
    ASSERT_EQ (constant->overview.size(), 2048u);
    for (auto [lo, hi] : constant->overview)
    {
        EXPECT_EQ (lo, 0.0f);
        // Both channels at 0.5 give a mid of 0.5, and the low end stays at 0, so every bin's range
        // includes zero.
        EXPECT_EQ (hi, 0.5f);
    }

    auto opposed = makeSample (10000, -0.5f, 0.5f);
    opposed->buildOverview();
    for (auto [lo, hi] : opposed->overview)
        EXPECT_EQ (lo == 0.0f && hi == 0.0f, true);

    auto empty = std::make_shared<SampleData>();
    empty->audio.setSize (2, 0);
    empty->buildOverview();
    // A buffer of zero frames still yields 2048 bins, each (0, 0).
    ASSERT_EQ (empty->overview.size(), 2048u);
    EXPECT_EQ (empty->overview.front(), std::make_pair (0.0f, 0.0f));

    // Fewer samples than bins: bin i shows sample floor(n * i / 2048).
    auto shortOne = makeSample (5, 0.0f, 0.0f);
    for (int i = 0; i < 5; ++i)
    {
        shortOne->audio.setSample (0, i, i % 2 == 0 ? 0.2f * (float) (i + 1) : -0.2f * (float) (i + 1));
        shortOne->audio.setSample (1, i, shortOne->audio.getSample (0, i));
    }
    shortOne->buildOverview();
    for (int bin : { 0, 409, 410, 1000, 2047 })
    {
        // For bin 409, 5*409/2048 = 2045/2048 = 0, so sample 0 (0.2) gives (0, 0.2). For bin 410,
        // 2050/2048 = 1, so sample 1 (-0.4) gives (-0.4, 0). For bin 2047 the index is 4, sample
        // 1.0.
        const float v = shortOne->audio.getSample (0, (int) ((int64_t) 5 * bin / 2048));
        EXPECT_EQ (shortOne->overview[(size_t) bin],
                   std::make_pair (std::min (0.0f, v), std::max (0.0f, v)))
            << "bin " << bin;
    }
}
