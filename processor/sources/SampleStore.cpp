#include "processor/sources/SampleStore.h"

#include <algorithm>

namespace lumora
{

void SampleStore::publish (std::shared_ptr<SampleData> sample)
{
    const std::lock_guard<std::mutex> guard (lock);
    auto previous = std::move (current);
    current = std::move (sample);

    // The pointer goes out before the counter is read, both sequentially consistent, pairing
    // with beginBlock()'s count-then-load: any block that loaded the previous pointer has
    // already counted itself in the value read here. Once two more blocks have begun, that
    // block has finished (blocks never overlap) and its reads happen-before the release below.
    audioSample.store (current.get(), std::memory_order_seq_cst);
    const auto retiredAtBlock = blockCounter.load (std::memory_order_seq_cst);
    const auto retiredAtMs = juce::Time::getMillisecondCounter();

    if (previous != nullptr)
        retired.push_back ({ std::move (previous), retiredAtMs, retiredAtBlock });

    const auto nowMs = juce::Time::getMillisecondCounter();
    const auto nowBlock = blockCounter.load (std::memory_order_seq_cst);

    retired.erase (std::remove_if (retired.begin(), retired.end(),
                                   [&] (const RetiredSample& r)
                                   {
                                       return (juce::uint32) (nowMs - r.retiredAtMs) > kRetireMs
                                           && nowBlock - r.retiredAtBlock >= kRetireBlocks;
                                   }),
                   retired.end());
}

} // namespace lumora
