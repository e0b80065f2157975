/*
 * Tests for the sampler processor, driven through processBlock with MIDI. They cover which voice a
 * new note takes, how per-note random draws and head phases are seeded, sample-accurate note
 * starts, and how the source id is saved, restored and posted to the message thread. They also
 * cover what programs do to the source and the tape, random source choice, and when view snapshots
 * are published for an editor. The fixture prepares at 48 kHz with 512-sample blocks. block() runs
 * one block with events at given sample positions, and pump() runs the message loop so posted
 * source changes take effect.
 */
#include "processor/SamplerHalcyraProcessor.h"
#include "processor/sources/BuiltinSources.h"
#include "processor/state/StateTags.h"
#include "TempHome.h"
#include "ParameterTestSupport.h"
#include "SampleTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace
{
using sampler_halcyra::SamplerHalcyraProcessor;

struct ProductProcessorTest : ::testing::Test
{
    // Every test starts with a prepared engine.
    ProductProcessorTest() { p.prepareToPlay (48000.0, 512); }
    // A source still being made on the loader thread would post its result as the message
    // manager goes.
    ~ProductProcessorTest() override { halcyra_test::drainLoader(); }

    // One block of n samples with the given raw MIDI events (position, bytes).
    juce::AudioBuffer<float> block (std::initializer_list<std::pair<int, juce::MidiMessage>> events = {}, int n = 512)
    {
        // Each event is placed at its sample position. processBlock writes its output into the
        // 2-channel buffer, which is then returned.
        juce::MidiBuffer midi;
        for (const auto& [position, message] : events)
            midi.addEvent (message, position);
        juce::AudioBuffer<float> buffer (2, n);
        p.processBlock (buffer, midi);
        return buffer;
    }

    // setValueNotifyingHost takes a normalised value, so the plain value is first converted
    // through the parameter's own range.
    void set (const char* id, float plain)
    {
        auto& parameter = halcyra_test::parameter (p, id);
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (plain));
    }

    // Reads engine voice state directly, bypassing any snapshot.
    const sampler_halcyra::EngineVoice& voice (int v) const { return p.engine->voices[(size_t) v]; }

    static juce::MidiMessage on (int key, int velocity = 100) { return juce::MidiMessage::noteOn (1, key, (juce::uint8) velocity); }
    static juce::MidiMessage off (int key) { return juce::MidiMessage::noteOff (1, key); }
    static juce::MidiMessage cc (int controller, int value) { return juce::MidiMessage::controllerEvent (1, controller, value); }

    // Runs the message loop for ms milliseconds so asynchronous posts are delivered.
    void pump (int ms = 30) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

    halcyra_test::TempHome home; // an empty sample library: only the built-in sources to choose from
    juce::ScopedJuceInitialiser_GUI juce;
    SamplerHalcyraProcessor p;
};

TEST_F (ProductProcessorTest, VoiceChoiceFollowsTheStealingRule)
{
    struct Case
    {
        const char* name;
        std::vector<int> releasedVoices; // voices whose keys go up before the ninth note
        bool silenceFirst;               // all sound off before the ninth note
        // Index of the voice that must take key 90.
        int expectedVoice;
    };
    const Case cases[] = {
        { "all keys down: the oldest voice", {}, false, 0 },
        { "oldest key-up voice before an older held one", { 5, 3 }, false, 3 },
        { "a free voice first", {}, true, 0 },
    };

    for (const auto& c : cases)
    {
        // All sound off (CC 120) first, so each case starts with every voice free.
        block ({ { 0, cc (120, 0) } });
        // Eight notes, one per block, fill voices 0 to 7 in order: voice v holds key 60 + v.
        for (int k = 0; k < 8; ++k)
            block ({ { 0, on (60 + k) } });
        for (int v = 0; v < 8; ++v)
            ASSERT_EQ (voice (v).note, 60 + v) << c.name;

        // Releasing 5 and then 3 leaves two key-up voices. Voice 3 started earlier, so it is
        // taken, even though voices 0 to 2 are older and still held.
        for (int v : c.releasedVoices)
            block ({ { 0, off (60 + v) } });
        // After all sound off every voice is free, and the lowest index, 0, is taken.
        if (c.silenceFirst)
            block ({ { 0, cc (120, 0) } });

        block ({ { 0, on (90) } });
        EXPECT_EQ (voice (c.expectedVoice).note, 90) << c.name;
        EXPECT_TRUE (voice (c.expectedVoice).keyDown) << c.name;
        // The chosen voice's start counter equals the engine's current note counter, which marks
        // it as the newest note.
        EXPECT_EQ (p.engine->startCounters[(size_t) c.expectedVoice], p.engine->noteCounter) << c.name;
    }
}

TEST_F (ProductProcessorTest, PerNoteDrawsAndSeeds)
{
    struct Case
    {
        const char* name;
        float depth;
        int seed;
        bool expectDraw;
        bool sameKeyRepeats; // the same key gives the same draw and head randomness
    };
    const Case cases[] = {
        { "no depth: block settings", 0.0f, 0, false, false },
        { "depth, free seed: every note differs", 0.3f, 0, true, false },
        { "depth, fixed seed: repeatable", 0.3f, 17, true, true },
        { "no depth, fixed seed: repeatable heads", 0.0f, 17, false, true },
    };

    const int wow = halcyra_test::indexOf (p, "wow");
    for (const auto& c : cases)
    {
        // Each case sets the depth and the seed, then silences so that voice 0 is free for both
        // notes.
        p.vary.setDepth (wow, c.depth);
        set ("seed", (float) c.seed);
        block ({ { 0, cc (120, 0) } });

        // Key 64 is played twice on voice 0 with silence in between, so the two notes' draws and
        // head phases can be compared.
        block ({ { 0, on (64) } });
        const auto first = voice (0);
        block ({ { 0, cc (120, 0) } });
        block ({ { 0, on (64) } });
        const auto second = voice (0);

        // A draw exists only when the depth is nonzero.
        EXPECT_EQ (first.hasDraw, c.expectDraw) << c.name;
        if (c.expectDraw)
        {
            EXPECT_NE (first.draw.values[wow], 0.0f) << c.name;
            // The voice's wow is the vary output for a base of 20, scaled by 0.01.
            EXPECT_FLOAT_EQ (first.ownSettings.wow, p.vary.apply (wow, 20.0f, first.draw.values) * 0.01f) << c.name;
            // A fixed seed gives the same key the same draw, while seed 0 draws anew for every
            // note.
            EXPECT_EQ (first.draw.values[wow] == second.draw.values[wow], c.sameKeyRepeats) << c.name;
            // vary reports the most recent note's draw as its live draw.
            EXPECT_FLOAT_EQ (p.vary.getLiveDraw (wow), second.draw.values[wow]) << c.name;
        }
        // Head phases repeat under a fixed seed even with no depth.
        EXPECT_EQ (first.heads[0].wowPhase == second.heads[0].wowPhase, c.sameKeyRepeats) << c.name;
    }
}

// The seeds and their mixing, worked out by hand from the documented constants: a wrong
// constant or a wrong mix moves the first draw and the first head phases.
TEST_F (ProductProcessorTest, SeedConstantsAndMixing)
{
    // A 32-bit xorshift step with shifts 13, 17 and 5. It updates the state in place and returns
    // it.
    auto step = [] (uint32_t& x) { x ^= x << 13; x ^= x >> 17; x ^= x << 5; return x; };
    // Takes the top 24 bits, scales them by 2^-23 and subtracts 1, giving a value in [-1, 1).
    auto bipolar = [] (uint32_t x) { return (float) (x >> 8) * (1.0f / 8388608.0f) - 1.0f; };
    // Takes the top 24 bits over 2^24 and multiplies by 2π, giving a phase in [0, 2π).
    auto phase = [] (uint32_t x) { return (float) (x >> 8) * (1.0f / 16777216.0f) * juce::MathConstants<float>::twoPi; };

    struct Case
    {
        const char* name;
        int seed;
        int key;
    };
    const Case cases[] = { { "free: first note of a fresh engine", 0, 64 }, { "fixed seed 17, key 64", 17, 64 },
                           { "fixed seed 999, key 21", 999, 21 } };

    const int wow = halcyra_test::indexOf (p, "wow");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new processor for each case, so the free-seed generators start from their initial
        // state.
        SamplerHalcyraProcessor fresh;
        fresh.prepareToPlay (48000.0, 512);
        fresh.vary.setDepth (wow, 0.3f); // one depth: the draw steps its generator once
        auto& seedParameter = halcyra_test::parameter (fresh, "seed");
        seedParameter.setValueNotifyingHost (seedParameter.convertTo0to1 ((float) c.seed));
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        fresh.processBlock (buffer, midi); // the block settings take the seed
        // Called on the engine directly after the block, so voice 0 takes the note with the seed
        // already applied.
        fresh.engine->noteOn (c.key, 100);

        // One step from the starting constant gives the voice's note seed.
        uint32_t voiceSeed = 0x5EED1234u;
        const uint32_t noteSeed = step (voiceSeed);
        uint32_t freeSeed = 0x2C1B3C6Du;
        // With a fixed seed, x mixes key and seed by multiplying each by a constant and XORing
        // with a third. Seed 0 instead takes one step of the free generator. Stepping x once more
        // then gives the draw.
        uint32_t x = c.seed > 0 ? ((uint32_t) c.key * 0x9E37u) ^ ((uint32_t) c.seed * 0x9E3779B1u) ^ 0x7F4A7C15u
                                : step (freeSeed);
        const float draw = bipolar (step (x));
        // The head-phase generator: with a fixed seed it combines key and seed linearly, otherwise
        // it is the note seed with its low bit set. A zero xorshift state would stay zero, and the
        // low bit rules that out.
        uint32_t rng = c.seed > 0 ? (uint32_t) c.key * 104729u + (uint32_t) c.seed * 7919u + 17u : noteSeed | 1u;

        const auto& v = fresh.engine->voices[0];
        EXPECT_EQ (v.noteSeed, noteSeed);
        ASSERT_TRUE (v.hasDraw);
        // Exact equality: the same float arithmetic must be used.
        EXPECT_EQ (v.draw.values[wow], draw);
        // The wow phase takes the first step of rng and the flutter phase the second, so the order
        // of the two draws matters.
        EXPECT_FLOAT_EQ (v.heads[0].wowPhase, phase (step (rng)));
        EXPECT_FLOAT_EQ (v.heads[0].flutterPhase, phase (step (rng)));
    }
}

TEST_F (ProductProcessorTest, NoteAtASampleLeavesEverythingBeforeItSilent)
{
    set ("attack", 0.005f);
    // A full-velocity note at sample 100 of a 4096-sample block. Samples 0 to 99 must be exactly
    // zero on both channels, and the rest must carry sound.
    auto out = block ({ { 100, on (60, 127) } }, 4096);
    EXPECT_EQ (out.getMagnitude (0, 0, 100), 0.0f);
    EXPECT_EQ (out.getMagnitude (1, 0, 100), 0.0f);
    EXPECT_GT (out.getMagnitude (0, 100, 3996), 0.0f);
}

TEST_F (ProductProcessorTest, StateKeepsTheSourceIdEvenForAnUnknownBuiltin)
{
    juce::MemoryBlock state;
    p.getStateInformation (state);
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    // The default state names builtin:0 in the EXTRA child.
    EXPECT_EQ (xml->getChildByName (lumora::kExtraTag)->getStringAttribute (SamplerHalcyraProcessor::kSourceKey), "builtin:0");

    // With builtin:12 loaded, the test expects that id to be kept as written, while the source
    // actually played is builtinSources[7].
    xml->getChildByName (lumora::kExtraTag)->setAttribute (SamplerHalcyraProcessor::kSourceKey, "builtin:12");
    juce::MemoryBlock changed;
    juce::AudioProcessor::copyXmlToBinary (*xml, changed);
    p.setStateInformation (changed.getData(), (int) changed.getSize());
    pump();
    // The load posts its source change: pump, then wait until the picker stops loading.
    ASSERT_TRUE (halcyra_test::pumpUntil ([this] { return ! p.sourcePicker.isLoading(); }));

    EXPECT_EQ (p.sourcePicker.getCurrentId(), "builtin:12");
    auto* playing = p.sourcePicker.getStore().getCurrent().get();
    ASSERT_NE (playing, nullptr);
    EXPECT_EQ (playing->name, juce::String (lumora::builtinSources[7].name));

    // Saving again writes the id as it was loaded, not the one being played.
    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    auto back = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (back->getChildByName (lumora::kExtraTag)->getStringAttribute (SamplerHalcyraProcessor::kSourceKey), "builtin:12");

    // A state without an EXTRA child keeps the source; one whose EXTRA lacks it falls back.
    back->removeChildElement (back->getChildByName (lumora::kExtraTag), true);
    juce::MemoryBlock noExtra;
    juce::AudioProcessor::copyXmlToBinary (*back, noExtra);
    p.setStateInformation (noExtra.getData(), (int) noExtra.getSize());
    pump();
    EXPECT_EQ (p.sourcePicker.getCurrentId(), "builtin:12");

    // An EXTRA child without the key falls back to builtin:0.
    back->createNewChildElement (lumora::kExtraTag);
    juce::MemoryBlock emptyExtra;
    juce::AudioProcessor::copyXmlToBinary (*back, emptyExtra);
    p.setStateInformation (emptyExtra.getData(), (int) emptyExtra.getSize());
    pump();
    EXPECT_EQ (p.sourcePicker.getCurrentId(), "builtin:0");
}

TEST_F (ProductProcessorTest, StateLoadedOnAnotherThreadPostsTheSourceChange)
{
    // The state is saved while builtin:3 is current, then builtin:5 is set so the load has
    // something to change.
    p.sourcePicker.setInternal ("builtin:3");
    juce::MemoryBlock state;
    p.getStateInformation (state);
    p.sourcePicker.setInternal ("builtin:5");

    // A load on a thread other than the message thread does not yet change the picker.
    std::thread host ([&] { p.setStateInformation (state.getData(), (int) state.getSize()); });
    host.join();
    EXPECT_EQ (p.sourcePicker.getCurrentId(), "builtin:5"); // nothing published off the message thread

    // Hosts save right after a load: the save names the source the load posted.
    auto savedSource = [this]
    {
        juce::MemoryBlock saved;
        p.getStateInformation (saved);
        auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
        return xml->getChildByName (lumora::kExtraTag)->getStringAttribute (SamplerHalcyraProcessor::kSourceKey);
    };
    // A save already reports the source the pending load posted, before the message loop has run.
    EXPECT_EQ (savedSource(), "builtin:3");

    pump();
    // After pumping, the picker itself switches and the saved id stays the same.
    EXPECT_EQ (p.sourcePicker.getCurrentId(), "builtin:3");
    EXPECT_EQ (savedSource(), "builtin:3");

    // A program chosen on a host thread counts the same way.
    std::thread program ([&] { p.setCurrentProgram (10); });
    program.join();
    // Program 10 uses built-in 7, and the save reports it before the change is published.
    EXPECT_EQ (savedSource(), "builtin:7");
    pump();
    EXPECT_EQ (p.sourcePicker.getCurrentId(), "builtin:7");
    EXPECT_EQ (savedSource(), "builtin:7");
}

TEST_F (ProductProcessorTest, ProgramsSelectTheirSourceAndClearTheTape)
{
    // The built-in source index for each program, with Init at 0.
    const int expected[] = { 0, 0, 6, 6, 1, 3, 0, 6, 2, 4, 7, 1, 2 };
    // Walks from 12 down to 0, so each step switches program.
    for (int program = 12; program >= 0; --program)
    {
        // Plants a sample in the tape. After the program change and one block it must be back to
        // zero.
        p.engine->tapeLeft[10] = 0.5f;
        p.setCurrentProgram (program);
        pump();
        EXPECT_EQ (p.sourcePicker.getCurrentId(), lumora::makeBuiltinId (expected[program])) << program;
        block();
        EXPECT_EQ (p.engine->tapeLeft[10], 0.0f) << program;
    }

    // A program chosen on a host thread posts its source change.
    std::thread host ([&] { p.setCurrentProgram (10); });
    host.join();
    pump();
    EXPECT_EQ (p.sourcePicker.getCurrentId(), "builtin:7");
}

TEST_F (ProductProcessorTest, RandomSourceAvoidsTheCurrentOne)
{
    // With an empty sample library, every reroll must land on another built-in than the current
    // one.
    for (int i = 0; i < 20; ++i)
    {
        const auto before = p.sourcePicker.getCurrentId();
        p.diceSource (0);
        pump (5);
        const auto after = p.sourcePicker.getCurrentId();
        EXPECT_NE (after, before);
        EXPECT_TRUE (after.startsWith ("builtin:"));
    }
}

TEST_F (ProductProcessorTest, SnapshotsArePublishedOnlyWhileAnEditorIsOpen)
{
    // With no editor open, a block that plays a note publishes nothing and the sequence stays at
    // 0.
    block ({ { 0, on (60) } });
    EXPECT_EQ (p.takeNewestViewSnapshot().sequence, 0);

    // Set directly to stand for one open editor.
    p.openEditorCount = 1;
    block(); // the first block after opening publishes at once
    const auto& first = p.takeNewestViewSnapshot();
    EXPECT_EQ (first.sequence, 1);
    EXPECT_EQ (first.soundingVoices, 1);
    EXPECT_EQ (first.newestVoice, 0);
    EXPECT_EQ (first.activeHeads, 4);
    EXPECT_GE (first.markerCount, 1);
    // Marker read positions are normalised to the range 0 to 1.
    for (int m = 0; m < first.markerCount; ++m)
    {
        EXPECT_GE (first.markers[(size_t) m].readPosition, 0.0f);
        EXPECT_LE (first.markers[(size_t) m].readPosition, 1.0f);
    }

    // 48 kHz / 30 = 1600 samples between frames: 512-sample blocks publish every fourth block.
    int published = 0;
    for (int b = 0; b < 12; ++b)
    {
        const auto before = p.snapshotSequence;
        block();
        published += p.snapshotSequence != before ? 1 : 0;
    }
    // 12 blocks span 6144 samples, which leaves room for 3 frames 1600 samples apart.
    EXPECT_EQ (published, 3);
    // Reset so the processor ends with no editor counted.
    p.openEditorCount = 0;
}

} // namespace

// A new instance's history starts with its initial state, as a loaded one's does: a knob turned
// before any undoable action can be undone and redone.
TEST_F (ProductProcessorTest, TheFirstKnobTurnOfANewInstanceCanBeUndone)
{
    // After pumping, a new instance's history holds exactly one entry: its initial state.
    pump();
    ASSERT_EQ (p.undoHistory.size(), 1u);
    auto* drift = p.apvts.getParameter ("drift");
    const float before = drift->getValue();

    // The knob turn pushes no undo state of its own, yet undo returns drift to its initial value
    // and redo brings back 0.9.
    drift->setValueNotifyingHost (0.9f);
    p.undo();
    EXPECT_FLOAT_EQ (drift->getValue(), before);
    p.redo();
    EXPECT_FLOAT_EQ (drift->getValue(), 0.9f);

    // A state loaded before the history started leaves the loaded state as its only entry.
    SamplerHalcyraProcessor loaded;
    juce::MemoryBlock state;
    p.getStateInformation (state);
    loaded.setStateInformation (state.getData(), (int) state.getSize());
    pump();
    ASSERT_EQ (loaded.undoHistory.size(), 1u);
    // The loaded entry holds drift at 90, the plain value of the 0.9 set above.
    EXPECT_NEAR ((double) loaded.undoHistory[0].getChildWithProperty ("id", "drift")["value"], 90.0, 1.0e-3);
}
