// The host tool's own pieces: the block loop, the phrase notation, MIDI files and WAV output.

#include "HostTestSupport.h"
#include "StubProcessor.h"

#include <cmath>
#include <vector>

namespace
{

// Writes each sample's absolute index into channel 0 and remembers where every event arrived.
class RecordingProcessor : public halcyra_test::StubProcessor
{
public:
    // A stereo output bus, so channel 1 exists for the check of the last sample.
    RecordingProcessor()
        : StubProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)) {}

    // Where one event landed: its absolute sample, which is the samples of earlier blocks plus its
    // position in this block.
    struct Arrival { juce::int64 sample; int note; bool on; };
    std::vector<Arrival> arrivals;
    std::vector<int> blockLengths;

    using StubProcessor::processBlock;

    // Fails when an event lies outside its block. Writing the absolute index into channel 0 lets
    // the test see that each block's output is copied back to its own offset.
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        for (const auto m : midi)
        {
            EXPECT_GE (m.samplePosition, 0);
            EXPECT_LT (m.samplePosition, buffer.getNumSamples());
            const auto msg = m.getMessage();
            arrivals.push_back ({ done + m.samplePosition, msg.getNoteNumber(), msg.isNoteOn() });
        }
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            buffer.setSample (0, i, (float) (done + i));
            buffer.setSample (1, i, -1.0f);
        }
        done += buffer.getNumSamples();
        blockLengths.push_back (buffer.getNumSamples());
    }

private:
    // Samples processed over all earlier blocks.
    juce::int64 done = 0;
};

TEST (HostToolTest, BlockLoopPlacesEveryEventAtItsExactSample)
{
    // At 1000 Hz a time in seconds times 1000 is its sample. For example, 0.2555 s is 255.5, which
    // rounds to 256, and 0.0996 s is 99.6, which rounds to 100.
    const double rate = 1000.0;
    const int length = 1000;

    juce::MidiMessageSequence seq;
    const struct { double time; int note; } events[] = {
        { 0.0, 1 }, { 0.0996, 2 }, { 0.1, 3 }, { 0.2555, 4 }, { 0.511, 5 }, { 0.999, 6 },
        { 1.0, 7 },   // at the end: dropped
        { -0.01, 8 }, // before the start: dropped
    };
    for (const auto& e : events)
        seq.addEvent (juce::MidiMessage::noteOn (1, e.note, (juce::uint8) 100), e.time);
    // Events were added out of time order (the one at -0.01 s last), so they are sorted before
    // rendering.
    seq.sort();

    const std::vector<juce::int64> expected { 0, 100, 100, 256, 511, 999 }; // notes 1 to 6, rounded to the nearest sample

    // Block sizes include 1, sizes that do not divide 1000 (333 needs at least four blocks), and
    // 4096, which is longer than the whole render.
    for (const int block : { 1, 64, 100, 333, 512, 4096 })
    {
        SCOPED_TRACE (block);
        RecordingProcessor recorder;
        juce::AudioBuffer<float> out (2, length);
        halcyra_host::renderInBlocks (recorder, seq, out, rate, block);

        ASSERT_EQ (recorder.arrivals.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_EQ (recorder.arrivals[i].note, (int) i + 1);
            EXPECT_EQ (recorder.arrivals[i].sample, expected[i]) << "note " << i + 1;
        }

        // No block may exceed the requested size, and together the blocks must cover exactly the
        // 1000 samples.
        int total = 0;
        for (auto len : recorder.blockLengths)
        {
            EXPECT_LE (len, block);
            total += len;
        }
        EXPECT_EQ (total, length);

        // Sample i of channel 0 holding i proves there is no gap, overlap or shift between blocks.
        for (int i = 0; i < length; ++i)
            ASSERT_EQ (out.getSample (0, i), (float) i) << "sample " << i;
        // Channel 1 must be -1 at the very end, so the last, possibly short block was copied too.
        EXPECT_EQ (out.getSample (1, length - 1), -1.0f);
    }
}

TEST (HostToolTest, PhraseNotationGivesNoteOnsAndOffsInSeconds)
{
    juce::MidiMessageSequence seq;
    // Notes out of time order, with spaces around commas, as numbers or names, and with velocity
    // optional (it defaults to 100). Each note gives a note-on at its start and a note-off at
    // start plus duration: 64 at 0.5 lasting 1.25 ends at 1.75.
    ASSERT_TRUE (halcyra_host::parsePhrase (" 64@0.5:1.25:90 , 60@0:1.5:100,G4@1:0.25, Eb3@2:0.5", seq).wasOk());
    ASSERT_EQ (seq.getNumEvents(), 8);

    struct Expect { double time; int note; bool on; int velocity; };
    // Sorted by time. G4 is 67 and Eb3 is 51.
    const Expect expected[] = {
        { 0.0, 60, true, 100 }, { 0.5, 64, true, 90 }, { 1.0, 67, true, 100 }, { 1.25, 67, false, 0 },
        { 1.5, 60, false, 0 },  { 1.75, 64, false, 0 }, { 2.0, 51, true, 100 }, { 2.5, 51, false, 0 },
    };
    for (int i = 0; i < seq.getNumEvents(); ++i)
    {
        const auto& m = seq.getEventPointer (i)->message;
        SCOPED_TRACE (i);
        EXPECT_DOUBLE_EQ (m.getTimeStamp(), expected[i].time);
        EXPECT_EQ (m.getNoteNumber(), expected[i].note);
        EXPECT_EQ (m.isNoteOn(), expected[i].on);
        // Velocity is checked only on note-ons.
        if (expected[i].on)
        {
            EXPECT_EQ (m.getVelocity(), expected[i].velocity);
        }
    }

    // Each of these must fail: no notes, missing parts, zero or non-finite duration, negative
    // start, velocity 0 or 128, note 128, unknown or octave-less names, a fourth field, a
    // non-number.
    for (const char* bad : { "", " , ", "60", "60@", "60@0", "60@0:0", "60@-1:1", "60@0:1:0", "60@0:1:128",
                             "128@0:1", "H4@0:1", "C@0:1", "60@0:1:100:5", "60@x:1", "60@0:inf" })
    {
        juce::MidiMessageSequence ignored;
        const auto r = halcyra_host::parsePhrase (bad, ignored);
        EXPECT_TRUE (r.failed()) << "\"" << bad << "\" was accepted";
    }
}

TEST (HostToolTest, PhraseErrorsSayWhereAndWhatWasExpected)
{
    // character counts from 1.
    struct Case { const char* phrase; int character; const char* says; };
    const Case cases[] = {
        { "60@0:1 64@1:1", 8, "expected ',' before the next note" },
        { "60@0:1:100:5", 11, "at most start:duration:velocity" },
        { "60@0:1, H4@1:1", 9, "a note is 0-127 or a name like C4 or F#3, got \"H4\"" },
        { "60@0:1,64", 10, "expected '@' and the start after the note" },
        { "60@x:1", 4, "expected the start in seconds after '@'" },
        { "60@-1:1", 4, "the start must be 0 or later" },
        { "60@0", 5, "expected ':' and the duration after the start" },
        { "60@0:0", 6, "the duration must be more than 0 s" },
        { "60@0:inf", 6, "expected the duration in seconds" },
        { "60@0:1:128", 8, "the velocity must be 1-127" },
        { " , ", 4, "the phrase has no notes" },
    };
    for (const auto& c : cases)
    {
        juce::MidiMessageSequence seq;
        const auto r = halcyra_host::parsePhrase (c.phrase, seq);
        ASSERT_TRUE (r.failed()) << c.phrase;
        const auto message = r.getErrorMessage();
        EXPECT_TRUE (message.startsWith ("bad phrase at character " + juce::String (c.character) + ": ")) << message;
        EXPECT_TRUE (message.contains (c.says)) << message;
        // The phrase again, with a caret under the character named.
        EXPECT_TRUE (message.endsWith ("\n  " + juce::String (c.phrase) + "\n  " + juce::String::repeatedString (" ", c.character - 1) + "^"))
            << message;
        // A failed parse must add no events.
        EXPECT_EQ (seq.getNumEvents(), 0);
    }
}

TEST (HostToolTest, MidiFileTracksMergeWithTimesInSeconds)
{
    juce::MidiFile file;
    // 480 ticks per quarter at 250000 µs per quarter, so tick 480 is 0.25 s and tick 960 is 0.5 s.
    // The tempo sits on its own track, so the reader must merge tracks and apply that tempo to the
    // notes on the other track.
    file.setTicksPerQuarterNote (480);

    juce::MidiMessageSequence tempo;
    tempo.addEvent (juce::MidiMessage::tempoMetaEvent (250000), 0.0); // 240 bpm: a quarter lasts 0.25 s
    juce::MidiMessageSequence notes;
    notes.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 480.0);
    notes.addEvent (juce::MidiMessage::noteOff (1, 60), 960.0);
    file.addTrack (tempo);
    file.addTrack (notes);

    const auto path = juce::File::createTempFile (".mid");
    {
        juce::FileOutputStream out (path);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (file.writeTo (out));
    }

    juce::MidiMessageSequence seq;
    ASSERT_TRUE (halcyra_host::readMidiFile (path, seq).wasOk());
    path.deleteFile();

    std::vector<double> noteTimes;
    for (int i = 0; i < seq.getNumEvents(); ++i)
        if (seq.getEventPointer (i)->message.isNoteOnOrOff())
            noteTimes.push_back (seq.getEventPointer (i)->message.getTimeStamp());
    ASSERT_EQ (noteTimes.size(), 2u);
    EXPECT_NEAR (noteTimes[0], 0.25, 1.0e-9);
    EXPECT_NEAR (noteTimes[1], 0.5, 1.0e-9);

    // A file that does not exist must fail rather than give an empty sequence.
    EXPECT_TRUE (halcyra_host::readMidiFile (juce::File ("/nonexistent/x.mid"), seq).failed());
}

TEST (HostToolTest, WavFileHoldsTheSamplesAtTheirRate)
{
    juce::AudioBuffer<float> audio (2, 1000);
    for (int i = 0; i < audio.getNumSamples(); ++i)
    {
        // Different shapes per channel, so swapped channels would fail. Channel 1 ramps from -0.5
        // to -0.0005.
        audio.setSample (0, i, 0.9f * std::sin (0.05f * (float) i));
        audio.setSample (1, i, -0.5f + (float) i / 2000.0f);
    }

    const auto file = juce::File::createTempFile (".wav");
    for (const bool floatSamples : { false, true })
    {
        SCOPED_TRACE (floatSamples ? "float" : "24-bit");
        ASSERT_TRUE (halcyra_host::writeWav (file, audio, 44100.0, floatSamples).wasOk());

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->sampleRate, 44100.0);
        EXPECT_EQ (reader->numChannels, 2u);
        EXPECT_EQ (reader->bitsPerSample, floatSamples ? 32u : 24u);
        ASSERT_EQ (reader->lengthInSamples, audio.getNumSamples());

        juce::AudioBuffer<float> back (2, audio.getNumSamples());
        reader->read (&back, 0, back.getNumSamples(), 0, true, true);
        // Float samples must come back exactly. A 24-bit step is about 1.2e-7, well inside 1e-6.
        const float tolerance = floatSamples ? 0.0f : 1.0e-6f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                ASSERT_NEAR (back.getSample (ch, i), audio.getSample (ch, i), tolerance) << ch << ":" << i;
    }
    file.deleteFile();
}

TEST (HostToolTest, LoadingSomethingThatIsNoBundleFailsWithAReason)
{
    halcyra_host::PluginHost host;
    // A missing bundle fails with its path in the message and leaves the host unloaded.
    const auto missing = host.load ("/nonexistent/Nothing.vst3");
    EXPECT_TRUE (missing.failed());
    EXPECT_TRUE (missing.getErrorMessage().contains ("/nonexistent/Nothing.vst3"));
    EXPECT_FALSE (host.isLoaded());

    // An empty directory named .vst3 is no bundle either.
    const auto folder = juce::File::createTempFile (".vst3");
    ASSERT_TRUE (folder.createDirectory());
    EXPECT_TRUE (host.load (folder.getFullPathName()).failed());
    EXPECT_FALSE (host.isLoaded());
    folder.deleteRecursively();
}

} // namespace
