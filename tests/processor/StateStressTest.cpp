/*
 * Runs a host thread against the message thread on one processor for 1.5 seconds. The host thread
 * saves state in a loop and reloads it on about half its passes. The message thread makes random
 * edits and pumps the message loop after each one, so calls posted by loads run alongside. The
 * atomics only carry the stop signal and the load count. Afterwards the test checks that both
 * sides did work, that the history kept its cap of 100 and that the processor is sane.
 */
#include "StateTestSupport.h"

#include <atomic>
#include <thread>

namespace
{
using namespace halcyra_test;

// A host thread saves and loads state while the message thread randomises, undoes and changes
// programs; run under ThreadSanitizer this shows what the two threads share without a guard.
TEST (StressState, HostThreadSavesAndLoadsWhileMessageThreadEdits)
{
    juce::ScopedJuceInitialiser_GUI juce;
    TestProcessor p;
    std::atomic<bool> stop { false };
    std::atomic<int> loads { 0 };

    std::thread host ([&]
    {
        juce::Random random (7);
        juce::MemoryBlock blob;
        while (! stop.load())
        {
            p.getStateInformation (blob);
            if (random.nextBool())
            {
                p.setStateInformation (blob.getData(), (int) blob.getSize());
                ++loads;
            }
            (void) p.getPresetName();
            (void) p.getRandomAmount();
            (void) p.getCurrentProgram();
        }
    });

    juce::Random random (11);
    const auto end = juce::Time::getMillisecondCounter() + 1500;
    int edits = 0;
    while (juce::Time::getMillisecondCounter() < end)
    {
        switch (random.nextInt (6))
        {
            case 0: p.randomize(); break;
            case 1: p.undo(); break;
            case 2: p.redo(); break;
            case 3: p.setCurrentProgram (random.nextInt (p.getNumPrograms())); break;
            case 4: p.setRandomAmount (random.nextFloat()); break;
            default: p.randomizeSection ({ "drift", "wow", "h1pos" }); break;
        }
        (void) p.makeStateSnapshot();
        (void) p.getPresetName();
        ++edits;
        pump (1);
    }

    stop = true;
    host.join();
    // Lets any follow-up calls posted by the last loads run before the checks.
    pump (20);

    EXPECT_GT (loads.load(), 0);
    EXPECT_GT (edits, 0);
    EXPECT_LE (p.undoHistory.size(), 100u);
    expectSane (p);
}

} // namespace
