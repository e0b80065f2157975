#pragma once

#include "processor/sources/SampleData.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace lumora
{

// A replaced sample that the audio thread may still be reading.
struct RetiredSample
{
    std::shared_ptr<SampleData> sample;
    juce::uint32 retiredAtMs = 0;
    uint64_t retiredAtBlock = 0;
};

/*  Hands the current sample to the audio thread without locks.

    Threads: publish() and getCurrent() on any thread but the audio thread (the message thread,
    the loader thread, a host's thread loading a state), serialised by a lock the audio thread
    never takes; beginBlock() on the audio thread, once at the start of every block. A replaced
    sample is released only after it is over 3000 ms old and at least two further blocks have
    begun, so the raw pointer a block loaded stays valid for that block.
*/
class SampleStore
{
public:
    SampleStore() = default;

    // An empty pointer means no source.
    void publish (std::shared_ptr<SampleData> sample);

    // The sample now playing, or empty.
    std::shared_ptr<SampleData> getCurrent() const
    {
        const std::lock_guard<std::mutex> guard (lock);
        return current;
    }

    // Audio thread: counts the block, then loads the pointer to render it from (may be null).
    // The count must come first: publish() relies on it.
    const SampleData* beginBlock() noexcept
    {
        blockCounter.fetch_add (1, std::memory_order_seq_cst);
        return audioSample.load (std::memory_order_seq_cst);
    }

    static constexpr juce::uint32 kRetireMs = 3000;
    static constexpr uint64_t kRetireBlocks = 2;

    std::atomic<const SampleData*> audioSample { nullptr };
    std::atomic<uint64_t> blockCounter { 0 };
    std::shared_ptr<SampleData> current;
    std::vector<RetiredSample> retired;

private:
    mutable std::mutex lock;

    JUCE_DECLARE_NON_COPYABLE (SampleStore)
};

} // namespace lumora
