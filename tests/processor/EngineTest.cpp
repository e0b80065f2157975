/*
 * Tests HeadEngine one property at a time: silence without a source or a usable rate, the pan law,
 * pitch, constellation snapping and walks, memory replay, the clipper, tone and DC stages, reset
 * after a NaN, grain succession, voice allocation, own-draw voices and seeding. Most tests run on
 * the EngineTest fixture, whose freshEngine prepares a new engine at 48 kHz with quietSettings and
 * whose useSource owns the sample the engine only points to. Later tests require stretch rendering
 * to match sample-by-sample rendering bit for bit, check grain gains against sine and cosine
 * fades, and check the memory tape against values worked out from its constants.
 */
#include "EngineTestSupport.h"

#include "processor/engine/ScaleQuantizer.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
using namespace engine_test;
using sampler_halcyra::HeadEngine;
using sampler_halcyra::kModeConstellation;
using sampler_halcyra::kModeMemory;
using sampler_halcyra::kModeTape;

// The engine rate for every fixture test; kSecond is one second of output at that rate.
constexpr double kRate = 48000.0;
constexpr int kSecond = 48000;

// Fixture that holds the engine under test together with the source it plays, so the source
// outlives every render.
class EngineTest : public ::testing::Test
{
protected:
    void SetUp() override { freshEngine(); }

    // A new engine, prepared and quiet: each test's starting point, and each case's in a loop.
    void freshEngine()
    {
        engine = std::make_unique<HeadEngine>();
        engine->prepare (kRate, 512);
        quietSettings (*engine);
    }

    // The engine keeps only a raw pointer, so the fixture's unique_ptr must hold the data for as
    // long as the engine may read it.
    void useSource (std::unique_ptr<lumora::SampleData> data)
    {
        source = std::move (data);
        engine->sample = source.get();
    }

    // The grain a head is currently playing, found through that head's currentSlot index in the
    // voice.
    const sampler_halcyra::GrainSlot& currentGrain (int voice, int head) const
    {
        const auto& v = engine->voices[(size_t) voice];
        return v.heads[(size_t) head].slots[(size_t) v.currentSlot[(size_t) head]];
    }

    // Held for the lifetime of each test, so every render flushes denormals.
    juce::ScopedNoDenormals noDenormals;
    std::unique_ptr<HeadEngine> engine;
    std::unique_ptr<lumora::SampleData> source;
};

TEST_F (EngineTest, NoSourceIsSilentInEveryMode)
{
    for (const int mode : { kModeTape, kModeConstellation, kModeMemory })
    {
        freshEngine();
        // Overwrites quietSettings so the default, louder settings are tested; with no sample set,
        // every mode must still give exact zeros.
        engine->settings = sampler_halcyra::Settings {};   // the fresh instrument, all four heads on
        engine->settings.mode = mode;
        engine->setOutputStage (100.0f, 30.0f, 50.0f, 6.0f);
        engine->noteOn (60, 100);
        engine->noteOn (67, 100);
        EXPECT_EQ (peak (render (*engine, kSecond)), 0.0f) << "mode " << mode;
    }
}

TEST_F (EngineTest, MonoSourceWithoutSpreadGivesIdenticalChannels)
{
    useSource (makeSine (kRate, 3.0, 330.0, 0.2f));
    auto& s = engine->settings;
    s = sampler_halcyra::Settings {};
    // With no spread, a mono source and all six heads filtered, the two channels must come out
    // equal bit for bit.
    s.spread = 0.0f;
    s.activeHeads = 6;
    for (auto& h : s.heads)
        h.tone = 3000.0f;   // per-head filters on as well
    engine->setOutputStage (60.0f, 0.0f, 50.0f, 0.0f);
    engine->noteOn (60, 90);
    engine->noteOn (64, 90);

    const Stereo out = render (*engine, kSecond);
    ASSERT_GT (rms (out.left), 0.001);
    EXPECT_EQ (out.left, out.right);
}

TEST_F (EngineTest, PanLawFollowsTheTangentOfTheAngle)
{
    useSource (makeSine (kRate, 3.0, 440.0, 0.3f));
    const float spread = 0.7f;
    engine->settings.spread = spread;

    // effective is the pan the engine should use: the given pan, or the first default head pan
    // when the marker value is set.
    struct Case { float pan; float effective; };
    const Case cases[] {
        { -1.0f, -1.0f }, { -0.5f, -0.5f }, { 0.0f, 0.0f }, { 0.3f, 0.3f }, { 0.8f, 0.8f }, { 1.0f, 1.0f },
        { sampler_halcyra::kDefaultPanMarker, sampler_halcyra::defaultHeadPans[0] },
    };
    for (const auto& c : cases)
    {
        engine->allSoundOff();
        engine->settings.heads[0].pan = c.pan;
        engine->noteOn (60, 100);
        const Stereo out = render (*engine, kSecond / 2);
        // Measuring RMS from sample 4800 leaves out the first 0.1 s, while the note starts.
        const double ratio = rms (out.right, 4800) / rms (out.left, 4800);
        // The expected right/left ratio is tan((1 + pan × spread) × π/4): pan 0 gives tan(π/4) =
        // 1, pan 1 with spread 0.7 gives tan(0.425π) ≈ 4.17, and pan -1 gives tan(0.075π) ≈ 0.24.
        const double expected = std::tan ((1.0 + c.effective * spread) * juce::MathConstants<double>::pi / 4.0);
        EXPECT_NEAR (ratio, expected, 2e-3 * expected) << "pan " << c.pan;
    }
}

TEST_F (EngineTest, PitchFollowsHeadPitchSpeedNoteAndSourceRate)
{
    struct Case { float headPitch; float speed; int note; double fileRate; double expectedHz; };
    // Expected pitch is 220 Hz × 2^(head pitch / 12) × speed × 2^((note − 60) / 12), whatever the
    // file's rate: note 48 on a 96 kHz file gives 110 Hz.
    const Case cases[] {
        { 0.0f, 1.0f, 60, kRate, 220.0 },
        { 12.0f, 1.0f, 60, kRate, 440.0 },
        { 0.0f, 2.0f, 60, kRate, 440.0 },
        { 0.0f, 1.0f, 72, kRate, 440.0 },
        { -12.0f, 1.0f, 60, kRate, 110.0 },
        { 0.0f, 1.0f, 60, 24000.0, 220.0 },   // a 24 kHz file keeps its true pitch
        { 0.0f, 1.0f, 48, 96000.0, 110.0 },
    };
    for (const auto& c : cases)
    {
        freshEngine();
        useSource (makeSine (c.fileRate, 4.0, 220.0, 0.3f));
        engine->settings.heads[0].pitch = c.headPitch;
        engine->settings.heads[0].speed = c.speed;
        engine->noteOn (c.note, 100);
        const Stereo out = render (*engine, 2 * kSecond);
        // The frequency is estimated from 0.1 s on and must land within 0.5 %.
        EXPECT_NEAR (estimateFrequency (out.left, 4800, out.left.size(), kRate), c.expectedHz, 0.005 * c.expectedHz)
            << "pitch " << c.headPitch << " speed " << c.speed << " note " << c.note << " file " << c.fileRate;
    }
}

TEST_F (EngineTest, ConstellationSnapsHeadsToTheScale)
{
    useSource (makeSine (kRate, 4.0, 220.0, 0.3f));
    auto& s = engine->settings;
    s.mode = kModeConstellation;
    s.key = 0;
    s.scale = 0;    // C major
    s.wander = 0.0f;

    struct Case { float headPitch; float expectedOffset; };
    // In C major each pitch goes to the nearest scale degree, and an exact tie such as 4.5 goes
    // down; 6.2 is nearer 7 than 5, so it becomes 7.
    const Case cases[] {
        { 0.0f, 0.0f }, { 1.0f, 0.0f }, { 3.0f, 2.0f }, { 6.0f, 5.0f }, { 4.5f, 4.0f }, { 0.5f, 0.0f },
        { 10.0f, 9.0f }, { 11.0f, 11.0f }, { 13.0f, 12.0f }, { -1.0f, -1.0f }, { -2.0f, -3.0f }, { 6.2f, 7.0f },
    };
    for (const auto& c : cases)
    {
        engine->allSoundOff();
        s.heads[0].pitch = c.headPitch;
        engine->noteOn (60, 100);
        // The snapped offset is stored on the grain that noteOn starts, so it can be read without
        // rendering.
        EXPECT_EQ (currentGrain (0, 0).pitchOffset, c.expectedOffset) << "head pitch " << c.headPitch;
    }

    // F# snaps down to F: the head plays a fourth above the source.
    engine->allSoundOff();
    s.heads[0].pitch = 6.0f;
    engine->noteOn (60, 100);
    const Stereo out = render (*engine, 2 * kSecond);
    // A fourth above 220 Hz: 220 × 2^(5/12) ≈ 293.7 Hz.
    const double expected = 220.0 * std::pow (2.0, 5.0 / 12.0);
    EXPECT_NEAR (estimateFrequency (out.left, 4800, out.left.size(), kRate), expected, 0.005 * expected);
}

TEST_F (EngineTest, ConstellationWalkStaysInTheScaleAndWithinThreeDegrees)
{
    useSource (makeSine (kRate, 2.0, 220.0, 0.3f));
    auto& s = engine->settings;
    s.mode = kModeConstellation;
    s.key = 2;
    s.scale = 1;    // D minor
    s.wander = 1.0f;
    s.heads[0].loopSeconds = 0.01f;     // a grain every few milliseconds
    engine->noteOn (62, 100);

    const auto mask = sampler_halcyra::scaleMask (1);
    int steps = 0;
    // 400 blocks of 64 samples, about half a second in all; after each block the head's step and
    // its current grain's note are checked.
    for (int block = 0; block < 400; ++block)
    {
        render (*engine, 64);
        const auto& head = engine->voices[0].heads[0];
        ASSERT_GE (head.scaleStep, -3);
        ASSERT_LE (head.scaleStep, 3);
        // The grain's pitch offset is relative to the played key, D at 62, so the resulting note
        // must lie in D minor.
        const int note = 62 + (int) currentGrain (0, 0).pitchOffset;
        ASSERT_TRUE (sampler_halcyra::inScale (note, 2, mask)) << note;
        ASSERT_LE (std::abs (note - 62), 5);    // three degrees of a minor scale
        steps += head.scaleStep != 0 ? 1 : 0;
    }
    // The walk must leave the root at least once, or the range checks above would say nothing.
    EXPECT_GT (steps, 0);
}

TEST_F (EngineTest, FeedbackAndErodeChangeNothingOutsideMemoryMode)
{
    for (const int mode : { kModeTape, kModeConstellation })
    {
        // Index 0 holds the run with feedback and erode at zero, index 1 the run with both at
        // full.
        Stereo outs[2];
        std::vector<float> tapes[2];
        for (int variant = 0; variant < 2; ++variant)
        {
            freshEngine();
            useSource (makeSine (kRate, 3.0, 220.0, 0.3f));
            engine->settings.mode = mode;
            engine->settings.activeHeads = 3;
            engine->settings.heads[1].level = 0.7f;
            engine->settings.heads[2].level = 0.7f;
            engine->settings.feedback = variant == 0 ? 0.0f : 1.0f;
            engine->settings.erode = variant == 0 ? 0.0f : 1.0f;
            engine->setOutputStage (100.0f, 30.0f, 50.0f, 0.0f);
            engine->noteOn (60, 100);
            outs[variant] = render (*engine, 2 * kSecond);
            // The tape is copied after each run, because the next variant's freshEngine replaces
            // the engine that holds it.
            tapes[variant] = engine->tapeLeft;
        }
        EXPECT_EQ (outs[0].left, outs[1].left) << "mode " << mode;
        EXPECT_EQ (outs[0].right, outs[1].right) << "mode " << mode;
        // Erode still changes what is written to the tape in these modes, even though the output
        // ignores it.
        EXPECT_NE (tapes[0], tapes[1]) << "erode still shapes the tape in mode " << mode;
    }
}

TEST_F (EngineTest, MemoryModeReplaysOnlyWhatHeadOneRecorded)
{
    useSource (makeSine (kRate, 3.0, 220.0, 0.3f));
    auto& s = engine->settings;
    s.mode = kModeMemory;
    s.activeHeads = 6;
    // Heads 2 to 6 are loud but head 1, index 0, is silent, so nothing is recorded and the other
    // heads have nothing to replay.
    for (int h = 1; h < 6; ++h)
        s.heads[(size_t) h].level = 0.8f;
    s.heads[0].level = 0.0f;
    engine->noteOn (60, 100);
    // Three seconds of exact silence show that in memory mode the other heads never read the
    // source directly.
    EXPECT_EQ (peak (render (*engine, 3 * kSecond)), 0.0f);

    // Once head 1 has put something on the tape, the other heads play it back after it stops.
    s.heads[0].level = 1.0f;
    render (*engine, kSecond);
    s.heads[0].level = 0.0f;
    render (*engine, kSecond / 2);
    // Rendered after head 1 has been silent for half a second, so whatever sounds comes from the
    // tape.
    const Stereo replay = render (*engine, kSecond);
    EXPECT_GT (rms (replay.left) + rms (replay.right), 0.001);
}

TEST_F (EngineTest, OutputNeverExceedsUnity)
{
    // A full-scale square wave, 60 samples high and 60 low, which is 400 Hz at 48 kHz.
    useSource (makeSample (kRate, 2 * kSecond, [] (int i) { return (i / 60) % 2 == 0 ? 1.0f : -1.0f; }));
    auto& s = engine->settings;
    s.activeHeads = 6;
    s.velocitySensitivity = 0.0f;
    for (auto& h : s.heads)
        h.level = 1.0f;
    // Run dry and then with full space, so the reverb's added level must not push past unity
    // either.
    for (const float space : { 0.0f, 100.0f })
    {
        engine->setOutputStage (100.0f, space, 100.0f, 6.0f);
        // Eight keys at full velocity; the second pass plays them again on top of the first.
        for (int key = 40; key < 48; ++key)
            engine->noteOn (key, 127);
        const Stereo out = render (*engine, kSecond);
        EXPECT_LE (peak (out), 1.0f);
        EXPECT_GT (peak (out), 0.9f);   // really driven into the clipper
        // outputPeak must equal the peak over exactly the last 512 samples rendered.
        EXPECT_EQ (engine->outputPeak, [&] { Stereo last; last.left.assign (out.left.end() - 512, out.left.end());
                                              last.right.assign (out.right.end() - 512, out.right.end());
                                              return peak (last); }());
    }
}

TEST_F (EngineTest, ToneZeroDarkensAHighSine)
{
    useSource (makeSine (kRate, 3.0, 2000.0, 0.2f));
    double level[2];
    for (int i = 0; i < 2; ++i)
    {
        engine->allSoundOff();
        // Only the first setOutputStage argument changes between the passes: 0 on the first, 100
        // on the second.
        engine->setOutputStage (i == 0 ? 0.0f : 100.0f, 0.0f, 50.0f, 0.0f);
        engine->noteOn (60, 100);
        const Stereo out = render (*engine, kSecond);
        level[i] = rms (out.left, 4800) + rms (out.right, 4800);
    }
    // The 2 kHz sine must drop by more than 12 dB, which is a level ratio under about 0.25.
    EXPECT_LT (20.0 * std::log10 (level[0] / level[1]), -12.0);
}

TEST_F (EngineTest, DcBlockerRemovesAnOffset)
{
    useSource (makeSample (kRate, 3 * kSecond, [] (int) { return 0.2f; }));
    engine->noteOn (60, 100);
    const Stereo out = render (*engine, 2 * kSecond);
    // 0.2 s, 9600 samples, is allowed for the blocker to settle.
    const size_t from = (size_t) (0.2 * kRate);
    EXPECT_LT (std::abs (mean (out.left, from, out.left.size())), 1e-3);
    EXPECT_LT (std::abs (mean (out.right, from, out.right.size())), 1e-3);
    // The first 0.2 s must still carry the offset, so the mean checks cannot pass on a silent
    // output.
    EXPECT_GT (rms (out.left, 0, from), 0.01);    // the offset did get through at first
}

// A NaN that reached the engine lodges in its filters, the reverb and the memory tape; a
// reset clears all of them, so a clean source plays clean again without a new prepare.
TEST_F (EngineTest, ResetClearsWhatANonFiniteSourceLeftBehind)
{
    auto& s = engine->settings;
    s.mode = kModeMemory;
    s.activeHeads = 3;
    s.feedback = 0.8f;
    for (auto& head : s.heads)
    {
        head.level = 0.8f;
        head.tone = 3000.0f;
        // With feedback, head filters and reverb all on, the NaN can reach the filters, the tape
        // and the reverb.
        head.loopSeconds = 0.2f;
    }
    engine->setOutputStage (60.0f, 50.0f, 50.0f, 0.0f);

    auto countNonFinite = [] (const Stereo& out)
    {
        int count = 0;
        for (size_t i = 0; i < out.left.size(); ++i)
            count += std::isfinite (out.left[i]) && std::isfinite (out.right[i]) ? 0 : 1;
        return count;
    };

    useSource (makeSample (kRate, kSecond, [] (int i)
                           { return i == 1000 ? std::numeric_limits<float>::quiet_NaN() : 0.3f * std::sin (0.02f * (float) i); }));
    engine->noteOn (60, 100);
    ASSERT_GT (countNonFinite (render (*engine, kSecond)), 0);

    useSource (makeSine (kRate, 1.0, 330.0, 0.3f));
    engine->allSoundOff();
    // The clean source is already set, so after allSoundOff and reset the engine reads only finite
    // data.
    engine->reset();
    engine->noteOn (60, 100);
    const auto clean = render (*engine, kSecond);
    EXPECT_EQ (countNonFinite (clean), 0);
    EXPECT_GT (rms (clean.left), 0.01);
}

// The slots are walked in order 0, 1, 2 and each one active when the walk reaches it plays:
// a successor started in a later slot plays, and ages, in the very sample that started it.
TEST_F (EngineTest, SuccessorInALaterSlotPlaysInTheSampleThatStartsIt)
{
    useSource (makeSine (kRate, 2.0, 220.0, 0.5f));
    engine->settings.heads[0].loopSeconds = 0.05f;
    // Both render paths must start the successor in the same sample.
    for (const bool sampleBySample : { true, false })
    {
        engine->allSoundOff();
        engine->renderSampleBySample = sampleBySample;
        engine->noteOn (60, 100);
        const auto& slots = engine->voices[0].heads[0].slots;
        ASSERT_TRUE (slots[0].active);
        ASSERT_FALSE (slots[1].active);

        float left, right;
        int rendered = 0;
        // Renders one sample at a time until the successor slot starts, giving up after a second.
        while (! slots[1].active && rendered < kSecond)
        {
            engine->render (&left, &right, 1);
            ++rendered;
        }
        ASSERT_TRUE (slots[1].active) << "no successor within a second";
        // Age 1 means the new slot already played in the sample that started it.
        EXPECT_EQ (slots[1].age, 1) << (sampleBySample ? "sample by sample" : "in stretches");
        // The successor starts where slot 0's fade-out begins, at its length minus its crossfade.
        EXPECT_EQ (slots[0].age, slots[0].length - slots[0].crossfade);
    }
}

TEST_F (EngineTest, SilentUntilPreparedWithAUsableRate)
{
    auto data = makeSine (kRate, 2.0, 220.0, 0.5f);
    // Each bad rate must leave the engine unprepared; the same object is then prepared at 48 kHz
    // and must play.
    for (const double badRate : { -1.0, 0.0, std::nan ("") })
    {
        HeadEngine fresh;
        fresh.sample = data.get();
        fresh.prepare (badRate, 512);
        EXPECT_FALSE (fresh.isPrepared());
        fresh.noteOn (60, 100);
        Stereo out;
        // The output is prefilled with 1.0, so only a render that writes zeros passes the peak
        // check.
        out.left.assign (700, 1.0f);
        out.right.assign (700, 1.0f);
        fresh.render (out.left.data(), out.right.data(), 700);
        EXPECT_EQ (peak (out), 0.0f) << "rate " << badRate;

        fresh.prepare (kRate, 512);
        quietSettings (fresh);
        fresh.noteOn (60, 100);
        EXPECT_GT (peak (render (fresh, kSecond / 4)), 0.01f);
    }
}

TEST_F (EngineTest, VeryLongGrainLengthIsClamped)
{
    // 192 kHz source 23 seconds long, played about ten octaves down: more output samples than an int holds.
    useSource (makeSample (192000.0, 4'500'000, [] (int i) { return (i & 1024) != 0 ? 0.1f : -0.1f; }));
    auto& s = engine->settings;
    // Root 84 with note 0 puts the note 84 semitones down; tune −12 and head pitch −24 bring it to
    // 120, ten octaves, and speed 0.25 slows it further.
    s.root = 84;
    s.tune = -12.0f;
    s.heads[0].pitch = -24.0f;
    s.heads[0].speed = 0.25f;
    s.heads[0].loopSeconds = 60.0f;
    engine->noteOn (0, 100);

    const auto& grain = currentGrain (0, 0);
    // The grain length must saturate at INT_MAX, with a crossfade that stays positive and at most
    // half of the length.
    EXPECT_EQ (grain.length, INT_MAX);
    EXPECT_GT (grain.crossfade, 0);
    EXPECT_LE (grain.crossfade, grain.length / 2);
    const Stereo out = render (*engine, kSecond / 2);
    // The render must stay finite and audible with the clamped length.
    EXPECT_TRUE (std::isfinite (rms (out.left)));
    EXPECT_GT (rms (out.left), 0.0);
}

TEST_F (EngineTest, NoteEventsAllocateAndReleaseVoices)
{
    useSource (makeSine (kRate, 2.0, 220.0, 0.3f));
    // Eight keys fill voices 0 to 7 in order.
    for (int key = 60; key < 68; ++key)
        engine->noteOn (key, 100);
    for (int v = 0; v < HeadEngine::kVoices; ++v)
        EXPECT_EQ (engine->voices[(size_t) v].note, 60 + v);

    // A ninth note takes the oldest voice whose key is up, though older voices are held.
    engine->noteOff (63);
    // Key 63 was on voice 3, so the voice whose key is up is taken ahead of older held ones.
    engine->noteOn (70, 100);
    EXPECT_EQ (engine->voices[3].note, 70);
    // With every key down, the oldest voice goes.
    engine->noteOn (71, 100);
    EXPECT_EQ (engine->voices[0].note, 71);

    // One note off releases the same key on two voices.
    engine->allSoundOff();
    engine->noteOn (50, 100);
    // The same key twice takes two voices, and one noteOff closes both gates.
    engine->noteOn (50, 100);
    engine->noteOff (50);
    EXPECT_FALSE (engine->voices[0].gate);
    EXPECT_FALSE (engine->voices[1].gate);

    // The pedal holds the gate until it is lifted.
    engine->allSoundOff();
    engine->setSustain (true);
    engine->noteOn (52, 100);
    engine->noteOff (52);
    // With the pedal down, noteOff clears keyDown but leaves the gate open until
    // setSustain(false).
    EXPECT_FALSE (engine->voices[0].keyDown);
    EXPECT_TRUE (engine->voices[0].gate);
    engine->setSustain (false);
    EXPECT_FALSE (engine->voices[0].gate);

    // A released voice frees itself at the end of its release; all notes off releases normally.
    render (*engine, kSecond / 4);
    EXPECT_EQ (engine->voices[0].note, -1);
    engine->noteOn (55, 100);
    // allNotesOff closes the gate but keeps the note, whereas allSoundOff frees every voice at
    // once.
    engine->allNotesOff();
    EXPECT_EQ (engine->voices[0].note, 55);
    EXPECT_FALSE (engine->voices[0].gate);
    engine->noteOn (57, 100);
    engine->allSoundOff();
    for (const auto& voice : engine->voices)
        EXPECT_EQ (voice.note, -1);
    EXPECT_EQ (peak (render (*engine, 2048)), 0.0f);
}

TEST_F (EngineTest, RetriggeredVoiceFadesOldGrainsAndStartsNewOnes)
{
    useSource (makeSine (kRate, 2.0, 220.0, 0.3f));
    for (int key = 60; key < 68; ++key)
        engine->noteOn (key, 100);
    // Half a second with all voices held, so voice 0 is sounding when it is stolen.
    render (*engine, kSecond / 2);
    const float envelopeBefore = engine->voices[0].envelope;
    // Key 72, with all eight keys held, takes voice 0, the oldest.
    engine->noteOn (72, 100);   // all held: steals voice 0 while it sounds

    const auto& head = engine->voices[0].heads[0];
    int releasing = 0, waiting = 0;
    for (const auto& slot : head.slots)
    {
        // Releasing slots have releaseStart set; the waiting slot still has it negative.
        releasing += slot.active && slot.releaseStart >= 0 ? 1 : 0;
        waiting += slot.active && slot.releaseStart < 0 ? 1 : 0;
    }
    EXPECT_GE (releasing, 1);
    EXPECT_EQ (waiting, 1);
    // The envelope carries over, so a steal does not restart it from zero.
    EXPECT_EQ (engine->voices[0].envelope, envelopeBefore);
    EXPECT_EQ (head.slots[(size_t) engine->voices[0].currentSlot[0]].releaseStart, -1);

    // 0.013 s is 624 samples, by which time every old grain must have finished its fade.
    render (*engine, (int) (0.013 * kRate));
    for (const auto& slot : head.slots)
        EXPECT_FALSE (slot.active && slot.releaseStart >= 0);
}

TEST_F (EngineTest, VoiceWithItsOwnDrawPlaysItsOwnSettings)
{
    useSource (makeSine (kRate, 2.0, 220.0, 0.3f));
    qm::vary::Engine varyEngine;
    // With one active vary entry each new note takes a draw and calls settingsCallback on its own
    // copy of the settings.
    varyEngine.activeCount = 1;
    engine->vary = &varyEngine;
    int calls = 0;
    engine->settingsCallback = [&calls] (sampler_halcyra::Settings& s, const qm::vary::Draw&)
    {
        ++calls;
        // The callback silences every head, so a voice playing its own settings is silent.
        for (auto& h : s.heads)
            h.level = 0.0f;
    };

    engine->noteOn (60, 100);
    EXPECT_TRUE (engine->voices[0].hasDraw);
    EXPECT_EQ (peak (render (*engine, kSecond / 4)), 0.0f);
    EXPECT_GT (calls, 1);   // at the note and again for every chunk

    // Without any vary depth the voice falls back to the block settings at the next chunk.
    varyEngine.activeCount = 0;
    EXPECT_GT (peak (render (*engine, kSecond / 4)), 0.01f);
    // After falling back to the block settings, the voice no longer reports a draw.
    EXPECT_FALSE (engine->voices[0].hasDraw);
}

TEST_F (EngineTest, FixedSeedRepeatsANoteAndFreeSeedDoesNot)
{
    useSource (makeSine (kRate, 3.0, 220.0, 0.3f));
    auto& s = engine->settings;
    s.mode = kModeConstellation;
    s.wander = 1.0f;
    s.drift = 1.0f;
    s.wow = 1.0f;
    s.heads[0].loopSeconds = 0.05f;

    // Seed 7 is fixed and must repeat; seed 0 must not.
    for (const int seed : { 7, 0 })
    {
        s.seed = seed;
        Stereo takes[2];
        for (auto& take : takes)
        {
            engine->allSoundOff();
            // Reset before each take, so both start from the same state.
            engine->reset();
            // Let the output filters settle; whole multiples of 256 keep the voice's clocks in step.
            render (*engine, 256 * 192);
            engine->noteOn (64, 100);
            take = render (*engine, 256 * 96);
        }
        double difference = 0.0;
        for (size_t i = 0; i < takes[0].left.size(); ++i)
            difference = std::max (difference, (double) std::abs (takes[0].left[i] - takes[1].left[i]));
        if (seed > 0)
            EXPECT_LT (difference, 1e-5);
        else
            EXPECT_GT (difference, 1e-3);
    }
}

} // namespace

namespace
{
// Which heads play and filter in the busy scene: all six with every other one filtered, or
// four (heads 4 and 5 silent throughout) all filtered or none.
enum class BusyHeads
{
    sixMixedFilters,
    fourFiltered,
    fourUnfiltered
};

// Renders a busy scene: retriggers, heads switched off and on, short and long grains, filters.
engine_test::Stereo renderBusyScene (bool sampleBySample, int mode, BusyHeads heads = BusyHeads::sixMixedFilters,
                                     bool wideLanes = false)
{
    // Static, so every scene and lane width renders the same 3-second 44.1 kHz source while the
    // engine runs at 48 kHz.
    static const auto source = engine_test::makeSample (44100.0, 3 * 44100, [] (int i)
                                                        { return 0.4f * std::sin (0.031f * (float) i) + 0.1f * std::sin (0.0071f * (float) i * (float) (i % 97)); });
    HeadEngine engine;
    engine.prepare (kRate, 512);
    engine.sample = source.get();
    engine.renderSampleBySample = sampleBySample;
    engine.wideLanes = wideLanes;
    auto& s = engine.settings;
    s.mode = mode;
    s.activeHeads = heads == BusyHeads::sixMixedFilters ? 6 : 4;
    s.wander = 0.6f;
    s.drift = 0.8f;
    s.wow = 0.7f;
    s.travel = 0.5f;
    s.attack = 0.02f;
    s.release = 0.3f;
    for (int h = 0; h < 6; ++h)
    {
        auto& head = s.heads[(size_t) h];
        // Head 0 makes 10 ms grains; the others make grains of 0.35, 0.65, 0.95, 1.25 and 1.55 s.
        head.loopSeconds = h == 0 ? 0.01f : 0.05f + 0.3f * (float) h;
        // Head pitches run −12, −7, −2, +3, +8 and +13 semitones.
        head.pitch = (float) (h * 5 - 12);
        head.reverse = h == 3;
        // sixMixedFilters filters heads 0, 2 and 4; the four-head variants filter all heads or
        // none.
        const bool filtered = heads == BusyHeads::sixMixedFilters ? h % 2 == 0 : heads == BusyHeads::fourFiltered;
        // 4 kHz is the filtered value and 20 kHz the value this scene uses for an unfiltered head.
        head.tone = filtered ? 4000.0f : 20000.0f;
        head.blend = h == 5 ? 1.0f : 0.2f;
        head.position = 0.2f * (float) h;
    }
    engine.setOutputStage (90.0f, 35.0f, 40.0f, 0.0f);

    engine_test::Stereo all;
    const int keys[] { 48, 55, 60, 63, 67 };
    // 240 blocks of 200, 277, 354, 431 and 508 samples in turn, 84960 samples in all.
    for (int block = 0; block < 240; ++block)
    {
        // A note every 23 blocks, cycling through the keys with velocity 60 + block % 60;
        // note-offs come at blocks 5, 42, 79 and every 37th block after.
        if (block % 23 == 0)
            engine.noteOn (keys[(block / 23) % 5], 60 + block % 60);
        if (block % 37 == 5)
            engine.noteOff (keys[(block / 37) % 5]);
        // Head 2 switches off or on every 40 blocks.
        s.heads[2].level = (block / 40) % 2 == 0 ? 0.8f : 0.0f;    // off long enough to go silent
        const auto out = engine_test::render (engine, 200 + (block % 5) * 77, 512);
        all.left.insert (all.left.end(), out.left.begin(), out.left.end());
        all.right.insert (all.right.end(), out.right.begin(), out.right.end());
    }
    return all;
}
} // namespace

TEST (EngineRenderOrder, StretchesMatchTheSampleBySampleReference)
{
    juce::ScopedNoDenormals noDenormals;
    struct Scene
    {
        int mode;
        BusyHeads heads;
    };
    for (const auto [mode, heads] : { Scene { kModeTape, BusyHeads::sixMixedFilters }, Scene { kModeConstellation, BusyHeads::sixMixedFilters },
                                      Scene { kModeMemory, BusyHeads::sixMixedFilters }, Scene { kModeTape, BusyHeads::fourFiltered },
                                      Scene { kModeMemory, BusyHeads::fourUnfiltered } })
    {
        // The sample-by-sample render, without wide lanes, is the reference for every stretch
        // render.
        const auto reference = renderBusyScene (true, mode, heads);
        ASSERT_GT (engine_test::rms (reference.left), 0.001);
        for (const bool wideLanes : { false, true })
        {
            if (wideLanes && ! sampler_halcyra::processorHasWideLanes())
                continue;
            const auto fast = renderBusyScene (false, mode, heads, wideLanes);
            ASSERT_EQ (reference.left.size(), fast.left.size());
            // Bit for bit: the stretches and their lanes do the reference's arithmetic in its order.
            size_t differing = 0;
            // Compared byte by byte, so even the sign of a zero or a NaN payload counts as a
            // difference.
            for (size_t i = 0; i < reference.left.size(); ++i)
                if (std::memcmp (&reference.left[i], &fast.left[i], sizeof (float)) != 0
                    || std::memcmp (&reference.right[i], &fast.right[i], sizeof (float)) != 0)
                    ++differing;
            EXPECT_EQ (differing, 0u) << "mode " << mode << ", heads " << (int) heads << (wideLanes ? ", wide lanes" : "");
        }
    }
}

TEST (EngineGrainGain, FadesFollowSineAndCosine)
{
    struct Case { int age, length, crossfade, releaseStart, releaseLength; };
    // releaseStart −1 means no release, and releaseLength 1 then goes unused.
    const Case cases[] {
        { 0, 1000, 240, -1, 1 }, { 1, 1000, 240, -1, 1 }, { 120, 1000, 240, -1, 1 }, { 239, 1000, 240, -1, 1 },
        { 500, 1000, 240, -1, 1 }, { 761, 1000, 240, -1, 1 }, { 999, 1000, 240, -1, 1 },
        { 3, 8, 4, -1, 1 }, { 5, 8, 4, -1, 1 },                         // shortest grain: both fades overlap
        { 400, 1000, 240, 300, 576 }, { 700, 1000, 500, 300, 576 },     // release on top of the fades
    };
    const double halfPi = juce::MathConstants<double>::halfPi;
    for (const auto& c : cases)
    {
        sampler_halcyra::GrainSlot slot;
        slot.active = true;
        slot.age = c.age;
        slot.length = c.length;
        slot.crossfade = c.crossfade;
        slot.releaseStart = c.releaseStart;
        slot.releaseLength = c.releaseLength;

        // Fade-in is sin(π/2 · age / crossfade) and fade-out is cos(π/2 · (age − (length −
        // crossfade)) / crossfade), capped at the grain's end; a release multiplies in the ramp 1
        // − (age − releaseStart) / releaseLength, floored at 0. For example, age 700 with length
        // 1000 and crossfade 500 gives cos(0.2π) ≈ 0.809, which times 1 − 400/576 ≈ 0.306 makes
        // about 0.247.
        double expected = c.age < c.crossfade ? std::sin (halfPi * c.age / c.crossfade) : 1.0;
        const int fadeOutStart = c.length - c.crossfade;
        if (c.age > fadeOutStart)
            expected *= std::cos (halfPi * std::min ((double) (c.age - fadeOutStart) / c.crossfade, 1.0));
        if (c.releaseStart >= 0)
            expected *= std::max (0.0, 1.0 - (double) (c.age - c.releaseStart) / c.releaseLength);
        EXPECT_NEAR (slot.currentGain(), expected, 1e-6) << "age " << c.age;

        // The run of gains the stretch renderer uses is the same, sample for sample.
        float run[64];
        // At most 64 gains, fewer if the grain has fewer samples left.
        const int count = std::min (64, slot.samplesLeft());
        slot.nextGains (run, count);
        for (int j = 0; j < count; ++j)
        {
            sampler_halcyra::GrainSlot later = slot;
            later.age += j;
            // Exact equality: each gain in the run must match currentGain at that later age bit
            // for bit.
            ASSERT_EQ (run[j], later.currentGain()) << "age " << later.age;
        }
    }
    sampler_halcyra::GrainSlot waiting;
    // A slot with a negative age has not started and must give a gain of zero.
    waiting.age = -5;
    EXPECT_EQ (waiting.currentGain(), 0.0f);
}

namespace
{
using engine_test::render;
using sampler_halcyra::HeadEngine;

// The saturation curve the tape tests expect, x / (1 + 0.3|x|); applying unsaturate to its result
// returns x exactly, so a test can recover the value before saturation.
double saturate (double x) { return x / (1.0 + 0.3 * std::abs (x)); }
double unsaturate (double y) { return y / (1.0 - 0.3 * std::abs (y)); }

// With nothing playing, each pass of the write position runs the old tape through the erosion
// low-pass, scales it by keep and saturates it; the picture holds each bin's peak of |L| + |R|
// once the write position has left the bin. Every value here follows from the documented
// constants: keep 0.985 - 0.55 erode, a 16 kHz x 0.08^erode cut-off, 256 bins.
TEST (TapeWrite, OldLayersErodeByKeepAndCutOffAndThePictureHoldsBinPeaks)
{
    juce::ScopedNoDenormals noDenormals;
    constexpr double rate = 48000.0;
    // 16 seconds of tape split into 256 bins: 48000 × 16 / 256 = 3000 samples a bin.
    const int binSize = (int) (rate * 16) / 256;
    for (const float erode : { 0.0f, 0.5f, 1.0f })
    {
        SCOPED_TRACE (erode);
        HeadEngine engine;
        engine.prepare (rate, 512);
        engine.settings.erode = erode;
        // A constant old layer on each channel, 0.8 on the left and −0.5 on the right, so the
        // expected value of each write can be computed directly.
        std::fill (engine.tapeLeft.begin(), engine.tapeLeft.end(), 0.8f);
        std::fill (engine.tapeRight.begin(), engine.tapeRight.end(), -0.5f);
        // 100 samples past the first bin, so bin 0 is complete and bin 1 has begun.
        render (engine, binSize + 100);

        // Keep is 0.985, 0.71 and 0.435 for erode 0, 0.5 and 1; the cut-off is 16 kHz, about 4.5
        // kHz and 1.28 kHz.
        const double keep = 0.985 - 0.55 * erode;
        const double cutoff = 16000.0 * std::pow (0.08, (double) erode);
        // One-pole coefficient 1 − e^(−2π · cutoff / rate); the filter state starts at zero and
        // moves toward the old value by this fraction each sample.
        const double c = 1.0 - std::exp (-2.0 * juce::MathConstants<double>::pi * cutoff / rate);
        double stateLeft = 0.0, stateRight = 0.0, peak = 0.0;
        for (int w = 0; w < binSize + 100; ++w)
        {
            stateLeft += (0.8 - stateLeft) * c;
            stateRight += (-0.5 - stateRight) * c;
            const double left = saturate (stateLeft * keep), right = saturate (stateRight * keep);
            ASSERT_NEAR (engine.tapeLeft[(size_t) w], left, 1.0e-5) << w;
            ASSERT_NEAR (engine.tapeRight[(size_t) w], right, 1.0e-5) << w;
            // The picture's bin 0 covers writes 0 to 2999 only.
            if (w < binSize)
                peak = std::max (peak, std::abs (left) + std::abs (right));
        }
        EXPECT_EQ (engine.tapeLeft[(size_t) binSize + 100], 0.8f); // not reached yet
        EXPECT_NEAR (engine.memoryPicture[0], peak, 1.0e-5);
        EXPECT_EQ (engine.memoryPicture[1], 0.0f); // the write position is still in bin 1
    }
}

// On an empty tape what a note records is its bus times the input gain 1 - 0.6 keep, then
// saturated: undoing the saturation, erode 0 and 100 % differ by 0.409 / 0.739 at every sample.
TEST (TapeWrite, RecordingIsScaledByTheInputGainThenSaturated)
{
    juce::ScopedNoDenormals noDenormals;
    constexpr double rate = 48000.0;
    // A loud 0.9 sine, so the tape values are large enough for the saturation to bend them.
    auto source = engine_test::makeSine (rate, 3.0, 220.0, 0.9f);
    std::vector<float> tapes[2];
    for (int variant = 0; variant < 2; ++variant)
    {
        HeadEngine engine;
        engine.prepare (rate, 512);
        engine_test::quietSettings (engine);
        engine.sample = source.get();
        engine.settings.mode = sampler_halcyra::kModeTape;
        // On an empty tape only the input gain depends on erode: 1 − 0.6 × 0.985 = 0.409 at erode
        // 0 and 1 − 0.6 × 0.435 = 0.739 at erode 1.
        engine.settings.erode = variant == 0 ? 0.0f : 1.0f;
        engine.noteOn (60, 127);
        render (engine, (int) rate);
        tapes[variant] = engine.tapeLeft;
    }

    int compared = 0;
    double loudest = 0.0;
    for (size_t w = 0; w < (size_t) rate; ++w)
    {
        loudest = std::max (loudest, (double) std::abs (tapes[0][w]));
        // Samples near zero are skipped so that rounding does not dominate the ratio.
        if (std::abs (tapes[0][w]) < 1.0e-3f)
            continue;
        // Undoing the saturation leaves the scaled bus, so the ratio of the two runs is the ratio
        // of their input gains.
        ASSERT_NEAR (unsaturate (tapes[0][w]) / unsaturate (tapes[1][w]), 0.409 / 0.739, 2.0e-4) << w;
        ++compared;
    }
    EXPECT_GT (compared, 1000);
    EXPECT_GT (loudest, 0.05); // loud enough for the saturation to show
}
} // namespace
