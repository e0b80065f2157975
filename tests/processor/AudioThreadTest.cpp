/*
 * Replaces the global allocation operators so that heap allocations are counted, but only on a
 * thread that has switched its own flag on, and then drives the processor three ways. The first
 * test checks that processBlock allocates nothing while another thread keeps switching programs.
 * The second checks that output stays finite and within ±1 across sample rates and block sizes
 * under random MIDI and extreme automation. The third checks that two instances loaded from the
 * same saved state render identical samples. The flag is thread_local and the total is one shared
 * atomic, so only code run between a thread's own on and off switches is counted.
 */
#include "processor/SamplerHalcyraProcessor.h"
#include "ParameterTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <thread>

// Counts heap allocations made on a thread that has switched counting on.
namespace
{
// Each thread has its own copy, so the program-switching thread, which never sets it, is never
// counted.
thread_local bool countAllocations = false;
std::atomic<int> allocationsSeen { 0 };

void* countedAllocate (std::size_t size)
{
    if (countAllocations)
        allocationsSeen.fetch_add (1);
    // A zero-size request still gets a real block, because malloc(0) may return null and would
    // otherwise be thrown as bad_alloc.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size) { return countedAllocate (size); }
void* operator new[] (std::size_t size) { return countedAllocate (size); }
// Counts the same way as the throwing forms, but reports failure by returning null.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    if (countAllocations)
        allocationsSeen.fetch_add (1);
    return std::malloc (size == 0 ? 1 : size);
}
void* operator new[] (std::size_t size, const std::nothrow_t& tag) noexcept { return operator new (size, tag); }
// Every form of new gets its memory from malloc, so every form of delete releases it with free.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
// The standard library's own code calls the sized forms even where this compiler, built without
// sized deallocation (clang by default), does not declare them.
#if ! defined(__cpp_sized_deallocation)
void operator delete (void* p, std::size_t) noexcept;
void operator delete[] (void* p, std::size_t) noexcept;
#endif
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

namespace
{
using sampler_halcyra::SamplerHalcyraProcessor;

// Random MIDI: notes, offs, pedal, the two all-off controllers, junk and SysEx.
juce::MidiBuffer midiStorm (juce::Random& random, int n)
{
    juce::MidiBuffer midi;
    // From 0 to 5 events per block, so some blocks carry no MIDI at all.
    const int events = random.nextInt (6);
    for (int e = 0; e < events; ++e)
    {
        // jmax keeps the range at least 1, so a zero-length block still places its events at 0.
        const int at = random.nextInt (juce::jmax (1, n));
        // Values 0 to 6: note-ons take two cases, so they are twice as likely as any other kind,
        // and 6 falls to the truncated event.
        switch (random.nextInt (7))
        {
            // Velocities run from 0 to 127, so velocity-0 note-ons, which MIDI treats as
            // note-offs, also occur.
            case 0: case 1: midi.addEvent (juce::MidiMessage::noteOn (1 + random.nextInt (16), random.nextInt (128), (juce::uint8) random.nextInt (128)), at); break;
            case 2: midi.addEvent (juce::MidiMessage::noteOff (1, random.nextInt (128)), at); break;
            case 3: midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, random.nextBool() ? 127 : 0), at); break;
            case 4: midi.addEvent (juce::MidiMessage::controllerEvent (1, random.nextBool() ? 120 : 123, 0), at); break;
            case 5: { const juce::uint8 sysex[] = { 0xF0, 0x7D, 1, 2, 3, 4, 5, 6, 7, 8, 0xF7 }; midi.addEvent (sysex, (int) sizeof (sysex), at); break; }
            // A lone note-on status byte with no data bytes.
            default: { const juce::uint8 shortEvent[] = { 0x90 }; midi.addEvent (shortEvent, 1, at); break; }
        }
    }
    return midi;
}

void automateToExtremes (SamplerHalcyraProcessor& p, juce::Random& random)
{
    // About a quarter of the parameters move per call: half of those to 1, a quarter to 0 and a
    // quarter to a random value.
    for (auto* parameter : p.getParameters())
        if (random.nextInt (4) == 0)
            parameter->setValueNotifyingHost (random.nextBool() ? 1.0f : (random.nextBool() ? 0.0f : random.nextFloat()));
}

::testing::AssertionResult finiteAndBounded (const juce::AudioBuffer<float>& b)
{
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i)
        {
            const float s = b.getSample (ch, i);
            if (! std::isfinite (s) || std::abs (s) > 1.0f)
                return ::testing::AssertionFailure() << "sample " << i << " of channel " << ch << " is " << s;
        }
    return ::testing::AssertionSuccess();
}

TEST (ProductAudioThread, NothingIsAllocatedWhileRendering)
{
    juce::ScopedJuceInitialiser_GUI juce;
    SamplerHalcyraProcessor p;
    p.prepareToPlay (48000.0, 512);
    // A vary depth makes note-ons take the draw path during rendering.
    p.vary.setDepth (halcyra_test::indexOf (p, "wow"), 0.3f);
    p.openEditorCount = 1;

    juce::Random random (7);
    juce::AudioBuffer<float> buffer (2, 512);
    allocationsSeen = 0;
    // All MIDI is built before counting starts, so building it never adds to the total.
    std::vector<juce::MidiBuffer> blocks;
    for (int b = 0; b < 400; ++b)
    {
        auto midi = midiStorm (random, 512);
        midi.ensureSize (4096);
        blocks.push_back (midi);
    }

    std::atomic<bool> stop { false };
    // Runs for the whole render loop and cycles through the 13 programs every 3 ms, racing the
    // audio work.
    std::thread programs ([&] {
        for (int i = 0; ! stop.load(); ++i)
        {
            p.setCurrentProgram (i % 13);
            std::this_thread::sleep_for (std::chrono::milliseconds (3));
        }
    });

    // The counter itself works.
    countAllocations = true;
    // Exactly one counted allocation proves the replaced operator new is the one in use.
    auto probe = std::make_unique<int> (1);
    countAllocations = false;
    ASSERT_EQ (allocationsSeen.load(), 1);

    int allocations = 0;
    for (int b = 0; b < (int) blocks.size(); ++b)
    {
        // Switches the source at blocks 25, 75 and so on up to 375, eight times in all.
        if (b % 50 == 25)
            p.sourcePicker.setInternal (lumora::makeBuiltinId (b % 8)); // publishes on this, the message thread
        automateToExtremes (p, random);

        // Only processBlock runs while counting is on; the automation before it and the message
        // loop after it are excluded.
        allocationsSeen = 0;
        countAllocations = true;
        p.processBlock (buffer, blocks[(size_t) b]);
        countAllocations = false;
        allocations += allocationsSeen.load();
        // Lets messages posted during the block be delivered before the next one.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }
    stop = true;
    programs.join();

    EXPECT_EQ (allocations, 0);
}

TEST (ProductAudioThread, OutputStaysFiniteAndBoundedAtEveryRateAndBlockSize)
{
    juce::ScopedJuceInitialiser_GUI juce;
    SamplerHalcyraProcessor p;
    juce::Random random (99);

    const double rates[] = { 22050.0, 44100.0, 96000.0, 192000.0 };
    const int blockSizes[] = { 1, 37, 512, 8192 };
    for (double rate : rates)
        for (int blockSize : blockSizes)
        {
            // The same instance is re-prepared for all 16 pairs, so state carries over from one
            // pair to the next.
            p.prepareToPlay (rate, blockSize);
            juce::AudioBuffer<float> buffer (2, blockSize);
            // About a quarter second per pair, capped at 400 blocks: 22050 Hz in blocks of 8192
            // gives 0, raised to 1, while 192000 Hz in blocks of 1 gives 48000, cut to 400.
            const int blocks = juce::jmax (1, (int) (rate * 0.25) / blockSize);
            for (int b = 0; b < juce::jmin (blocks, 400); ++b)
            {
                if (b % 8 == 0)
                    automateToExtremes (p, random);
                auto midi = midiStorm (random, blockSize);
                p.processBlock (buffer, midi);
                ASSERT_TRUE (finiteAndBounded (buffer)) << rate << " Hz, blocks of " << blockSize;
            }
        }
}

TEST (ProductAudioThread, SameStateAndMidiRenderTheSame)
{
    juce::ScopedJuceInitialiser_GUI juce;
    auto render = [] (const juce::MemoryBlock* state) {
        SamplerHalcyraProcessor p;
        if (state != nullptr)
            p.setStateInformation (state->getData(), (int) state->getSize());
        // Delivers anything the state load posted before preparing.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        p.prepareToPlay (48000.0, 256);

        juce::AudioBuffer<float> out (2, 48000);
        juce::AudioBuffer<float> buffer (2, 256);
        // 187 full blocks of 256 fit in 48000 samples, so the last 128 samples of out are never
        // written.
        for (int start = 0; start + 256 <= out.getNumSamples(); start += 256)
        {
            juce::MidiBuffer midi;
            if (start == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 10);
            // The second note starts at block 40, sample 10243 of the whole render.
            if (start == 256 * 40)
                midi.addEvent (juce::MidiMessage::noteOn (1, 67, (juce::uint8) 90), 3);
            p.processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                out.copyFrom (ch, start, buffer, ch, 0, 256);
        }
        return out;
    };

    SamplerHalcyraProcessor source;
    source.setCurrentProgram (6);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    juce::MemoryBlock state;
    source.getStateInformation (state);

    const auto a = render (&state);
    const auto b = render (&state);
    // Guards against two silent renders passing as equal.
    EXPECT_GT (a.getMagnitude (0, 0, a.getNumSamples()), 0.0f);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << ch << " " << i;
}

} // namespace
