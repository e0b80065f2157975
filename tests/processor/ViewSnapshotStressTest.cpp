/*
 * Tests the exchange that passes whole view frames from one writer thread to one reader. The
 * writer fills writeFrame() and calls publish(); the reader calls takeNewest() and must see every
 * frame whole and never an older one. fill stamps every field with the frame's sequence and whole
 * checks them all, so a frame mixed from two writes fails. The stress test runs 60000 frames
 * against a spinning reader, and the second test checks on one thread what takeNewest returns.
 */
#include "processor/engine/ViewSnapshot.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{

// Every field of a frame carries its sequence, so a torn frame shows as a mismatch.
void fill (sampler_halcyra::ViewSnapshot& frame, int64_t sequence)
{
    frame.sequence = sequence;
    // markerCount cycles through 0 to 48 with the sequence, so a torn frame also shows there.
    frame.markerCount = (int) (sequence % 49);
    for (auto& m : frame.markers)
        m.readPosition = (float) sequence;
    for (auto& bin : frame.memoryPicture)
        bin = (float) sequence;
    frame.outputPeak = (float) sequence;
}

bool whole (const sampler_halcyra::ViewSnapshot& frame)
{
    const auto s = (float) frame.sequence;
    for (auto& m : frame.markers)
        if (m.readPosition != s)
            return false;
    for (auto& bin : frame.memoryPicture)
        if (bin != s)
            return false;
    return frame.outputPeak == s && frame.markerCount == (int) (frame.sequence % 49);
}

TEST (StressViewSnapshot, ReaderNeverSeesATornOrOlderFrame)
{
    sampler_halcyra::ViewSnapshotExchange exchange;
    constexpr int64_t frames = 60000;
    std::atomic<bool> done { false };

    std::thread writer ([&] {
        for (int64_t s = 1; s <= frames; ++s)
        {
            fill (exchange.writeFrame(), s);
            exchange.publish();
            if (s % 7 == 0)
                std::this_thread::yield();
        }
        done = true;
    });

    int64_t lastSeen = 0;
    int changes = 0;
    bool torn = false, backwards = false;
    // The loop keeps reading until the writer has finished and the final frame has been seen, so
    // the last publish is never missed.
    while (! done.load() || lastSeen < frames)
    {
        const auto& frame = exchange.takeNewest();
        // Sequence 0 is the frame the reader holds before anything is published.
        if (frame.sequence == 0)
            continue;
        torn |= ! whole (frame);
        backwards |= frame.sequence < lastSeen;
        if (frame.sequence != lastSeen)
            ++changes;
        lastSeen = frame.sequence;
    }
    writer.join();

    EXPECT_FALSE (torn);
    EXPECT_FALSE (backwards);
    EXPECT_EQ (lastSeen, frames);
    // More than one change shows the reader also saw frames between the first and the last, not
    // only the final one.
    EXPECT_GT (changes, 1);
}

TEST (ViewSnapshot, ReaderWithoutNewFrameKeepsItsOwn)
{
    sampler_halcyra::ViewSnapshotExchange exchange;
    // Before any publish, the reader gets an empty frame with sequence 0.
    EXPECT_EQ (exchange.takeNewest().sequence, 0);
    fill (exchange.writeFrame(), 1);
    exchange.publish();
    EXPECT_EQ (exchange.takeNewest().sequence, 1);
    // Taking again with nothing new returns the same frame, neither an empty one nor an older one.
    EXPECT_EQ (exchange.takeNewest().sequence, 1);
    fill (exchange.writeFrame(), 2);
    exchange.publish();
    fill (exchange.writeFrame(), 3);
    exchange.publish();
    // Of frames 2 and 3, both published between two takes, only the newest reaches the reader.
    EXPECT_EQ (exchange.takeNewest().sequence, 3);
}

} // namespace
