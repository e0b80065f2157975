#include "processor/sources/SampleStore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// An audio thread reads every sample of the current sample, block after block, while the
// publisher replaces it as fast as it can. Retired entries are aged at once so that only the
// two-block rule keeps a sample alive: a sanitizer build reports any read after a free.
TEST (StressSampleStore, AudioThreadNeverReadsAFreedSample)
{
    lumora::SampleStore store;
    std::atomic<bool> stop { false };
    std::atomic<uint64_t> blocks { 0 };
    double checksum = 0.0;

    auto make = [] (int frames, float value)
    {
        auto s = std::make_shared<lumora::SampleData>();
        s->audio.setSize (2, frames);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (s->audio.getWritePointer (ch), value, frames);
        return s;
    };
    store.publish (make (256, 1.0f));

    std::thread audio ([&]
                       {
                           double sum = 0.0;
                           while (! stop.load())
                           {
                               if (const auto* s = store.beginBlock())
                               {
                                   const int n = s->audio.getNumSamples();
                                   for (int ch = 0; ch < 2; ++ch)
                                   {
                                       const float* x = s->audio.getReadPointer (ch);
                                       for (int i = 0; i < n; ++i)
                                           sum += x[i];
                                   }
                               }
                               blocks.fetch_add (1);
                           }
                           checksum = sum;
                       });

    const auto end = juce::Time::getMillisecondCounter() + 1500;
    int published = 0;
    while (juce::Time::getMillisecondCounter() < end)
    {
        store.publish (published % 7 == 0 ? nullptr : make (64 + (published % 13) * 97, 0.5f));
        for (auto& r : store.retired)
            r.retiredAtMs -= lumora::SampleStore::kRetireMs + 1000;
        ++published;

        // Publish mid-block as often as possible, but let the reader catch up before the
        // retired list grows long.
        if (store.retired.size() > 16)
        {
            const auto seen = store.blockCounter.load();
            while (store.blockCounter.load() < seen + 2 && juce::Time::getMillisecondCounter() < end)
                std::this_thread::yield();
        }
    }
    stop = true;
    audio.join();

    EXPECT_GT (published, 1000);
    EXPECT_GT (blocks.load(), 1000u);
    EXPECT_GT (checksum, 0.0);
    // Nearly everything replaced has been released again.
    EXPECT_LE (store.retired.size(), 17u);
}
