#include "processor/Compat.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{

// Unloading must not hang a host on a decode that never ends: stop gives up after its time,
// drops what was queued, and succeeds once the job returns.
TEST (LoaderThread, StopWaitsABoundedTimeAndDropsQueuedJobs)
{
    juce::WaitableEvent started, release;
    std::atomic<bool> queuedRan { false };
    lumora::compat::NamedSerialPool pool ("test loader");
    pool.addJob ([&] { started.signal(); release.wait (-1); });
    pool.addJob ([&] { queuedRan = true; });
    ASSERT_TRUE (started.wait (5000));

    EXPECT_FALSE (pool.stop (20));
    release.signal();
    EXPECT_TRUE (pool.stop (5000));
    EXPECT_FALSE (queuedRan);
}

} // namespace
