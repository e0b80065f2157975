/*
 * Checks the shared base processor through TestProcessor, built with no factory presets so that
 * "Init" is its only program. The tests cover what it tells a host, how value pointers split
 * effective from raw values, the one vary draw per block made on the first note-on, and handling
 * of truncated MIDI and one-channel buffers. The fixture's process fills every channel with 0.5
 * first, so a cleared output shows as zero magnitude.
 */
#include "ParameterTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using halcyra_test::TestProcessor;
using halcyra_test::indexOf;
using halcyra_test::parameter;

struct BaseProcessorTest : ::testing::Test
{
    void process (juce::MidiBuffer midi = {}, int channels = 2)
    {
        juce::AudioBuffer<float> buffer (channels, 64);
        for (int ch = 0; ch < channels; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.5f, 64);
        p.processBlock (buffer, midi);
        last = buffer;
    }

    static juce::MidiBuffer notes (std::initializer_list<juce::MidiMessage> messages)
    {
        juce::MidiBuffer midi;
        // Messages land at samples 4, 8, 12 and so on, in the order given.
        int position = 0;
        for (const auto& m : messages)
            midi.addEvent (m, position += 4);
        return midi;
    }

    float effective (const char* id) { return p.getParameterValuePointer (id)->load(); }
    float raw (const char* id) { return p.apvts.getRawParameterValue (id)->load(); }

    juce::ScopedJuceInitialiser_GUI juce;
    TestProcessor p { std::vector<lumora::FactoryPreset>() }; // "Init" is its only program
    juce::AudioBuffer<float> last;
};

TEST_F (BaseProcessorTest, HostAnswers)
{
    EXPECT_EQ (p.getName(), "Orvane Halcyra");
    EXPECT_DOUBLE_EQ (p.getTailLengthSeconds(), 5.0);
    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getProgramName (0), "Init");
    // Indices outside 0 to count−1 get an empty name.
    EXPECT_EQ (p.getProgramName (-1), "");
    EXPECT_EQ (p.getProgramName (1), "");
    EXPECT_EQ (p.getTotalNumInputChannels(), 0);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");

    using Set = juce::AudioChannelSet;
    auto layout = [] (Set in, Set out) {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (in);
        l.outputBuses.add (out);
        return l;
    };
    // Only stereo output is accepted; the input bus may be disabled, mono or stereo, but not 5.1.
    EXPECT_FALSE (p.isBusesLayoutSupported (layout (Set::disabled(), Set::mono())));
    EXPECT_TRUE (p.isBusesLayoutSupported (layout (Set::disabled(), Set::stereo())));
    EXPECT_TRUE (p.isBusesLayoutSupported (layout (Set::mono(), Set::stereo())));
    EXPECT_TRUE (p.isBusesLayoutSupported (layout (Set::stereo(), Set::stereo())));
    EXPECT_FALSE (p.isBusesLayoutSupported (layout (Set::create5point1(), Set::stereo())));
}

TEST_F (BaseProcessorTest, ValuePointersServeEffectiveOrRawValues)
{
    // Mode and head switches get the raw pointer itself; a parameter like drift gets a separate
    // effective value mapped back to its index.
    EXPECT_EQ (p.getParameterValuePointer ("mode"), p.apvts.getRawParameterValue ("mode"));
    EXPECT_EQ (p.getParameterValuePointer ("h1on"), p.apvts.getRawParameterValue ("h1on"));
    EXPECT_EQ (p.getParameterValuePointer ("nothing"), nullptr);

    auto* drift = p.getParameterValuePointer ("drift");
    ASSERT_NE (drift, p.apvts.getRawParameterValue ("drift"));
    EXPECT_EQ (p.effectiveIndex.at (drift), indexOf (p, "drift"));
    EXPECT_FLOAT_EQ (drift->load(), 30.0f);

    // A change shows in the effective value at once, without a block.
    parameter (p, "drift").setValueNotifyingHost (0.75f);
    // Drift reads linearly from 0 to 100 here: normalised 0.75 gives 75.
    EXPECT_FLOAT_EQ (drift->load(), 75.0f);
}

TEST_F (BaseProcessorTest, WithoutDepthsEffectiveValuesFollowRawValues)
{
    parameter (p, "wow").setValueNotifyingHost (0.4f);
    process (notes ({ juce::MidiMessage::noteOn (1, 60, 0.8f) }));
    EXPECT_FLOAT_EQ (effective ("wow"), raw ("wow"));
    // With no depth set, no parameter records a draw.
    for (auto& d : p.blockDraw)
        EXPECT_EQ (d.load(), 0.0f);
    EXPECT_EQ (p.renders, 1);
}

TEST_F (BaseProcessorTest, FirstNoteOnOfABlockDrawsOnce)
{
    const int wow = indexOf (p, "wow");
    p.vary.setDepth (wow, 0.2f);

    process (notes ({ juce::MidiMessage::controllerEvent (1, 1, 3) }));
    EXPECT_EQ (p.blockDraw[wow].load(), 0.0f); // no note-on, no draw
    // Without a note-on, the effective value stays the raw 20 even with a depth set.
    EXPECT_FLOAT_EQ (effective ("wow"), 20.0f);

    const uint32_t seedBefore = p.varySeed;
    process (notes ({ juce::MidiMessage::noteOn (1, 60, 0.8f), juce::MidiMessage::noteOn (1, 64, 0.8f) }));
    uint32_t expectedSeed = seedBefore;
    // Replays one xorshift32 step from the saved seed to predict the draw.
    const float expectedDraw = qm::vary::bipolarFromState (qm::vary::xorshift32 (expectedSeed));
    EXPECT_EQ (p.varySeed, expectedSeed); // one step for one depth: the second note-on drew nothing
    EXPECT_FLOAT_EQ (p.blockDraw[wow].load(), expectedDraw);
    EXPECT_FLOAT_EQ (p.vary.getLiveDraw (wow), expectedDraw);
    // Effective value = raw + 100 × depth × draw, clamped to 0..100; a draw of 0.5 gives 20 + 100
    // × 0.2 × 0.5 = 30.
    EXPECT_NEAR (effective ("wow"), juce::jlimit (0.0f, 100.0f, 20.0f + 100.0f * 0.2f * expectedDraw), 1e-3f);

    // A note-on with velocity 0 is a note-off: the previous draw holds.
    juce::MidiBuffer zero;
    const juce::uint8 bytes[] = { 0x90, 60, 0 };
    zero.addEvent (bytes, 3, 0);
    process (zero);
    EXPECT_EQ (p.varySeed, expectedSeed);
    EXPECT_FLOAT_EQ (p.blockDraw[wow].load(), expectedDraw);
}

TEST_F (BaseProcessorTest, ShortMidiEventsAreNotReadPastTheirEnd)
{
    p.vary.setDepth (indexOf (p, "wow"), 0.2f);
    juce::MidiBuffer midi;
    const juce::uint8 twoBytes[] = { 0x90, 60 };
    // A note-on missing its velocity byte must not count as a note-on, so the seed must not move.
    midi.addEvent (twoBytes, 2, 0);
    const uint32_t seedBefore = p.varySeed;
    process (midi);
    EXPECT_EQ (p.varySeed, seedBefore);
}

TEST_F (BaseProcessorTest, OneChannelBufferIsClearedAndNotRendered)
{
    // A one-channel buffer is zeroed and renderBlock is never called.
    process ({}, 1);
    EXPECT_EQ (p.renders, 0);
    EXPECT_EQ (last.getMagnitude (0, 0, 64), 0.0f);

    process ({}, 2);
    EXPECT_EQ (p.renders, 1);
    EXPECT_EQ (last.getMagnitude (0, 64), 0.0f); // no input bus: every output channel starts clear
}

TEST_F (BaseProcessorTest, RenderRunsWithDenormalsFlushed)
{
    struct Probe : TestProcessor
    {
        void renderBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override
        {
            // volatile keeps the product from being folded at compile time; 1e-41 is subnormal, so
            // it reads 0 only when denormals are flushed.
            volatile float tiny = 1e-38f;
            result = tiny * 1e-3f;
        }
        float result = -1.0f;
    } probe;

    juce::AudioBuffer<float> buffer (2, 8);
    juce::MidiBuffer midi;
    probe.processBlock (buffer, midi);
    EXPECT_EQ (probe.result, 0.0f);
}

} // namespace
