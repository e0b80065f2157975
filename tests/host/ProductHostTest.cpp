// The instrument played through the built VST3: timing, velocity, pedal, the all-off
// controllers, and each program's built-in source.

#include "HostTestSupport.h"

namespace
{

// Fixture in which every test starts from a freshly hosted instance with the SetUp settings
// applied; the static helpers all reach the same shared host(), so tests share no state except
// through that host.
class ProductHostTest : public halcyra_test::HostedPluginTest
{
protected:
    // Repeatable head randomness and no reverb tail, so renders compare sample for sample.
    void SetUp() override
    {
        HostedPluginTest::SetUp();
        // A 5 ms attack and a 50 ms release keep note onsets and endings short, so the measured
        // windows see full level soon after a note starts and silence soon after it ends; the
        // streamed setting names the one that failed.
        for (const char* setting : { "seed=17", "space=0", "attack=0.005", "release=0.05" })
            ASSERT_TRUE (host().applySetting (setting).wasOk()) << setting;
    }

    // Each event is a time in seconds paired with a message; the copy constructor stamps that time
    // on the message before it goes into the sequence.
    static juce::AudioBuffer<float> render (std::initializer_list<std::pair<double, juce::MidiMessage>> events,
                                            double seconds)
    {
        juce::MidiMessageSequence midi;
        for (const auto& [time, message] : events)
            midi.addEvent (juce::MidiMessage (message, time));
        // Links each note-on with its matching note-off in the sequence before the sequence is
        // rendered.
        midi.updateMatchedPairs();
        return host().renderSeconds (midi, seconds).audio;
    }

    static float rms (const juce::AudioBuffer<float>& audio, double from, double to)
    {
        // Both ends are converted to sample positions and the length is their difference, so
        // adjacent windows share a boundary sample index.
        return halcyra_host::measure (audio, samplesAt (from), samplesAt (to) - samplesAt (from)).rms;
    }

    static juce::String extraSource()
    {
        auto xml = host().pluginStateXml();
        // A missing state or EXTRA element yields a readable placeholder instead of a null
        // dereference, so a comparison fails with text.
        if (xml == nullptr || xml->getChildByName ("EXTRA") == nullptr)
            return "(no state)";
        return xml->getChildByName ("EXTRA")->getStringAttribute ("source");
    }

    // The plug-in's own message thread applies source changes a moment later: keep processing,
    // as a DAW does, until the state names the expected source or a few seconds have passed.
    static juce::String sourceOnceSettled (const juce::String& expected)
    {
        auto source = extraSource();
        // At most 300 tries with a 10 ms sleep each, which is at least 3 s of waiting before the
        // last source read is returned as it stands.
        for (int tries = 0; tries < 300 && source != expected; ++tries)
        {
            // An empty render keeps blocks flowing on the processing side while the message thread
            // catches up.
            render ({}, 0.005);
            juce::Thread::sleep (10);
            source = extraSource();
        }
        return source;
    }

    // All helpers use MIDI channel 1; the velocity is cast because noteOn takes a juce::uint8
    // velocity here.
    static juce::MidiMessage on (int key, int velocity) { return juce::MidiMessage::noteOn (1, key, (juce::uint8) velocity); }
    static juce::MidiMessage off (int key) { return juce::MidiMessage::noteOff (1, key); }
    static juce::MidiMessage cc (int controller, int value) { return juce::MidiMessage::controllerEvent (1, controller, value); }
};

TEST_F (ProductHostTest, NoteStartsAtItsExactSample)
{
    // A timestamp of 100 / sampleRate seconds places the note-on at exactly sample 100.
    const auto audio = render ({ { 100.0 / sampleRate, on (60, 127) } }, 0.5);
    // Samples 0 to 99 on both channels must be exactly zero, not merely quiet.
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (audio.getMagnitude (ch, 0, 100), 0.0f);
    // Only channel 0 is checked for sound, from sample 100 up to the 0.5 s mark.
    EXPECT_GT (audio.getMagnitude (0, 100, samplesAt (0.5) - 100), 0.01f);
    EXPECT_TRUE (halcyra_test::finiteAndBounded (audio));
}

TEST_F (ProductHostTest, VelocityScalesAsTheSensitivitySays)
{
    struct Case { const char* sensitivity; float expectedRatio; };
    // The expected soft/loud ratio blends 1 and 64/127 by the sensitivity: at 100 it is 0.504, at
    // 50 it is 0.5 × 0.504 + 0.5 = 0.752, and at 0 velocity has no effect.
    const Case cases[] = { { "velsens=100", 64.0f / 127.0f }, { "velsens=50", (0.5f * 64.0f / 127.0f + 0.5f) }, { "velsens=0", 1.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sensitivity);
        ASSERT_TRUE (host().applySetting (c.sensitivity).wasOk());
        // prepare is called again before each render so the loud and the soft note are measured
        // from the same starting point.
        host().prepare (sampleRate, blockSize);
        // The window starts at 0.1 s so the attack is not part of the measured level.
        const float loud = rms (render ({ { 0.0, on (60, 127) } }, 0.6), 0.1, 0.6);
        host().prepare (sampleRate, blockSize);
        const float soft = rms (render ({ { 0.0, on (60, 64) } }, 0.6), 0.1, 0.6);
        // A near-silent loud render would make the ratio meaningless, so it stops the case here.
        ASSERT_GT (loud, 0.001f);
        EXPECT_NEAR (soft / loud, c.expectedRatio, 0.03f);
    }
}

TEST_F (ProductHostTest, PedalHoldsNotesUntilItIsLifted)
{
    // Note on at 0, pedal down at 0.05 s, key up at 0.3 s, pedal up at 0.8 s, and 1.3 s rendered
    // in all.
    const auto audio = render ({ { 0.0, on (60, 100) }, { 0.05, cc (64, 127) }, { 0.3, off (60) }, { 0.8, cc (64, 0) } }, 1.3);
    EXPECT_GT (rms (audio, 0.5, 0.78), 0.005f); // key up, pedal down: still sounding
    // From 1.0 s to 1.3 s, which is 0.2 s after the pedal is lifted and four times the 50 ms
    // release, the output must be below 1e-4.
    EXPECT_TRUE (halcyra_test::silent (audio, samplesAt (1.0), samplesAt (0.3), 1.0e-4f));
}

TEST_F (ProductHostTest, AllSoundOffSilencesAtOnceAndAllNotesOffReleases)
{
    // A 2 s release makes a normal release clearly distinguishable from an immediate cut.
    ASSERT_TRUE (host().applySetting ("release=2").wasOk());

    // The voices stop within the sample; what is left is the output filters' short tail.
    const auto cut = render ({ { 0.0, on (60, 100) }, { 0.0, on (67, 100) }, { 0.3, cc (120, 0) } }, 0.6);
    // Level of the two held notes before controller 120 arrives at 0.3 s.
    const float sounding = rms (cut, 0.1, 0.3);
    EXPECT_GT (sounding, 0.005f);
    // Within the 25 ms after the cut, the level must fall below 2 % of the level before it.
    EXPECT_LT (rms (cut, 0.3, 0.325), 0.02f * sounding);
    // From 0.4 s to 0.6 s the output must be below 1e-5.
    EXPECT_TRUE (halcyra_test::silent (cut, samplesAt (0.4), samplesAt (0.2), 1.0e-5f));

    host().prepare (sampleRate, blockSize);
    // Reference render with the note held for the whole 1.2 s and no controller.
    const auto held = render ({ { 0.0, on (60, 100) } }, 1.2);
    host().prepare (sampleRate, blockSize);
    // The same note, but with controller 123 at 0.3 s.
    const auto released = render ({ { 0.0, on (60, 100) }, { 0.3, cc (123, 0) } }, 1.2);
    // The window from 0.9 s to 1.2 s is 0.6 to 0.9 s into the 2 s release.
    const float afterRelease = rms (released, 0.9, 1.2);
    EXPECT_GT (afterRelease, 0.2f * rms (released, 0.1, 0.3)); // a 2 s release is still sounding
    // Below 85 % of the held note's level over the same window shows that controller 123 released
    // the note rather than being ignored.
    EXPECT_LT (afterRelease, 0.85f * rms (held, 0.9, 1.2));
}

TEST_F (ProductHostTest, FreshStateNamesBuiltinSourceZero)
{
    // The check runs on a new instance, before any program or state change.
    EXPECT_EQ (extraSource(), "builtin:0");
}

TEST_F (ProductHostTest, EachProgramSelectsItsBuiltinSource)
{
    // The expected table below has exactly one entry per program, so the count must match first.
    ASSERT_EQ (host().numPrograms(), 13);
    // Built-in source index expected for each program, indexed by program number.
    const int expected[] = { 0, 0, 6, 6, 1, 3, 0, 6, 2, 4, 7, 1, 2 };
    // Going down from program 12, which expects source 2 and not the fresh state's 0, means the
    // first wait cannot pass on stale state.
    for (int program = 12; program >= 0; --program)
    {
        ASSERT_TRUE (host().selectProgram (program).wasOk());
        // Waits for the expected source; on a timeout the last source read is compared, and the
        // program number is added to the failure.
        EXPECT_EQ (sourceOnceSettled ("builtin:" + juce::String (expected[program])),
                   "builtin:" + juce::String (expected[program])) << program;
    }
}

} // namespace
