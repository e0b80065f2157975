// The halcyra-host command as a user runs it: exit codes, messages, and renders it writes.

#include "HostTestSupport.h"

#ifndef HALCYRA_HOST_TOOL
 #error "HALCYRA_HOST_TOOL must name the built halcyra-host"
#endif

namespace
{

// Result of one run of the tool. The exit code stays -1 when the process could not be started, so
// every test that expects 0, 1 or 2 fails in that case.
struct Run
{
    int exitCode = -1;
    juce::String output; // stdout and stderr together
};

// Runs the built tool with the given arguments. Its output is read to the end before the wait of
// up to 60 s, and only then is the exit code taken.
Run runTool (const juce::StringArray& args)
{
    juce::StringArray command { HALCYRA_HOST_TOOL };
    command.addArray (args);
    juce::ChildProcess process;
    Run run;
    // On a failed start, output stays empty and the exit code stays -1.
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return run;
    run.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    run.exitCode = (int) process.getExitCode();
    return run;
}

// The RMS the render command prints, in dBFS.
double printedRms (const Run& run)
{
    // Takes the text after the first "rms: " up to the end of that line. The value returned is the
    // number that follows the first '(' in it.
    const auto line = run.output.fromFirstOccurrenceOf ("rms: ", false, false).upToFirstOccurrenceOf ("\n", false, false);
    return line.fromFirstOccurrenceOf ("(", false, false).getDoubleValue();
}

class HostCommandTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test gets a new temporary directory, and TearDown removes it with everything the
        // tool wrote there.
        dir = juce::File::createTempFile ("-host-command");
        ASSERT_TRUE (dir.createDirectory());
    }
    void TearDown() override { dir.deleteRecursively(); }

    // The full path of a file inside the test's directory. The file need not exist, since most of
    // these paths are outputs the tool is asked to create.
    juce::String path (const char* name) const { return dir.getChildFile (name).getFullPathName(); }

    juce::File dir;
};

TEST_F (HostCommandTest, MistakesOnTheCommandLineExitTwoAndSayWhatIsWrong)
{
    const auto out = path ("out.wav");
    // One wrong command line, and a fragment that the merged stdout and stderr must contain.
    struct Case { juce::StringArray args; const char* says; };
    const Case cases[] = {
        { { "frobnicate" }, "unknown command frobnicate" },
        { { "render", "--out", out, "--bogus" }, "unknown option --bogus" },
        { { "info", "--out", out }, "info does not take --out (render does)" },
        { { "render", "--out", out, "--set", "nothing=1" }, "unknown parameter \"nothing\"" },
        { { "render", "--out", out, "--set", "volume=loud" }, "\"volume\" takes a number from -36.0 dB to 6.00 dB, got \"loud\"" },
        { { "render", "--out", out, "--set", "mode=Tapes" }, "\"mode\" accepts Tape, Constellation or Memory" },
        { { "render", "--out", out, "--phrase", "60@0:1 64@1:1" }, "bad phrase at character 8: expected ',' before the next note" },
        { { "render", "--out", out, "--phrase", "60@0:1:100:5" }, "bad phrase at character 11: a note has at most start:duration:velocity" },
        { { "render", "--out", path ("out.mp3"), "--phrase", "60@0:1" }, "the --out name must end in .wav, got out.mp3" },
        { { "render", "--out", out, "--seconds", "45000" }, "a WAV file holds at most 14913 s at 48000 Hz in 24-bit stereo" },
        { { "render", "--out", out, "--seconds", "12000", "--float" }, "at most 11184 s at 48000 Hz in 32-bit float stereo" },
        { { "render", "--out", out, "--phrase", "60@1e9:1" }, "the last event is at 1e+09 s" },
        { { "render", "--out", out, "--program", "13" }, "--program takes 0 to 12" },
        { { "render", "--out", out, "--source", "builtin:8" }, "builtin:0 to builtin:7" },
        { { "render", "--out", out, "--rate", "44100.5" }, "--rate takes a whole number from 8000 to 384000" },
    };

    // Every mistake must exit with 2 and must leave out.wav unwritten. That shows the tool checks
    // the whole command line before creating its output. The .mp3 case still checks out.wav.
    for (const auto& c : cases)
    {
        const auto run = runTool (c.args);
        SCOPED_TRACE (c.args.joinIntoString (" "));
        EXPECT_EQ (run.exitCode, 2);
        EXPECT_TRUE (run.output.contains (c.says)) << run.output;
        EXPECT_FALSE (juce::File (out).exists());
    }

    // help is not a mistake: it exits 0, and its text lists the exit statuses that these tests
    // rely on.
    const auto help = runTool ({ "help" });
    EXPECT_EQ (help.exitCode, 0);
    EXPECT_TRUE (help.output.contains ("exit status: 0 done; 1 failed")) << help.output;
}

TEST_F (HostCommandTest, FilesThatCannotBeUsedExitOne)
{
    // A text file with a .wav name, for the "cannot read" case.
    ASSERT_TRUE (dir.getChildFile ("junk.wav").replaceWithText ("not audio"));

    // A saved state that names an audio file which has gone since.
    juce::AudioBuffer<float> click (1, 1000);
    click.clear();
    click.setSample (0, 0, 0.5f);
    ASSERT_TRUE (halcyra_host::writeWav (dir.getChildFile ("gone.wav"), click, 44100.0).wasOk());
    const auto saved = runTool ({ "state", "--save", path ("gone.state"), "--source", path ("gone.wav") });
    ASSERT_EQ (saved.exitCode, 0) << saved.output;
    ASSERT_TRUE (dir.getChildFile ("gone.wav").deleteFile());

    struct Case { juce::StringArray args; const char* says; };
    const Case cases[] = {
        { { "render", "--out", path ("out.wav"), "--load-state", path ("gone.state") }, "the state names a source that cannot be played: no audio file at" },
        { { "render", "--out", path ("out.wav"), "--load-state", path ("missing.state") }, "cannot read state file" },
        { { "render", "--out", path ("out.wav"), "--source", path ("missing.wav") }, "no audio file at" },
        { { "render", "--out", path ("out.wav"), "--source", path ("junk.wav") }, "cannot read" },
        { { "info", "--plugin", path ("Nothing.vst3") }, "no plug-in bundle at" },
    };
    // Files that cannot be used exit with 1, which keeps them apart from command-line mistakes (2)
    // and from success (0).
    for (const auto& c : cases)
    {
        const auto run = runTool (c.args);
        SCOPED_TRACE (c.args.joinIntoString (" "));
        EXPECT_EQ (run.exitCode, 1);
        EXPECT_TRUE (run.output.contains (c.says)) << run.output;
    }
}

// A program's change reaches the plug-in through the next process call; settings given with it
// must still win, and the saved state must render as the tool did.
TEST_F (HostCommandTest, SettingsAfterAProgramRenderAsTheirSavedStateDoes)
{
    const juce::StringArray phrase { "--phrase", "60@0:0.3", "--seconds", "0.5" };
    // Appends the same phrase and length to each command, so the three renders differ only in
    // their settings.
    auto args = [&phrase] (juce::StringArray a) { a.addArray (phrase); return a; };

    const auto program = runTool (args ({ "render", "--out", path ("program.wav"), "--program", "6" }));
    const auto quieter = runTool (args ({ "render", "--out", path ("set.wav"), "--program", "6", "--set", "volume=-6",
                                          "--save-state", path ("set.state") }));
    const auto reloaded = runTool (args ({ "render", "--out", path ("reloaded.wav"), "--load-state", path ("set.state") }));
    ASSERT_EQ (program.exitCode, 0) << program.output;
    ASSERT_EQ (quieter.exitCode, 0) << quieter.output;
    ASSERT_EQ (reloaded.exitCode, 0) << reloaded.output;

    // volume=-6 given after program 6 must lower the printed RMS by about 6 dB, within 0.2 dB. It
    // could not if the program's values had been applied after it. The state saved by that run
    // must then render within 0.1 dB of it.
    EXPECT_NEAR (printedRms (quieter), printedRms (program) - 6.0, 0.2) << quieter.output << program.output;
    EXPECT_NEAR (printedRms (reloaded), printedRms (quieter), 0.1);
}

// Settings typed as a user would are what the saved state holds, as the plug-in shows them.
TEST_F (HostCommandTest, TypedSettingsAreSavedAsThePluginReadThem)
{
    // Values typed as a user might: a flat name for root, a lower-case key, and units of kHz and
    // ms.
    const auto saved = runTool ({ "state", "--save", path ("typed.state"), "--set", "root=Db5", "--set", "key=f#",
                                  "--set", "h1tone=2.5 kHz", "--set", "h1loop=500ms" });
    ASSERT_EQ (saved.exitCode, 0) << saved.output;

    const auto listed = runTool ({ "state", "--load", path ("typed.state") });
    ASSERT_EQ (listed.exitCode, 0) << listed.output;
    // Each listed line is id, normalised value and shown text, separated by tabs. Db5 comes back
    // as C#5, f# as F#, and 500ms as 0.50 s.
    for (const auto* line : { "root\t0.770833\tC#5", "key\t0.545455\tF#", "h1tone\t0.500000\t2.50 kHz", "h1loop\t0.322960\t0.50 s" })
        EXPECT_TRUE (listed.output.contains (line)) << line << " in:\n" << listed.output;
}

// Without --seconds the render runs on after the last note only while there is sound, and stops
// well before the plug-in's 20 s tail once it has died away; the file is written as it renders.
TEST_F (HostCommandTest, RenderOfDefaultLengthEndsOnceTheSoundHasDiedAway)
{
    const auto out = path ("short.wav");
    // Short release, no space and a fast attack, so the note dies away soon after its end at 0.2
    // s.
    const auto run = runTool ({ "render", "--out", out, "--phrase", "60@0:0.2", "--set", "release=0.05", "--set", "space=0",
                                "--set", "attack=0.005" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    // The tool's output goes to a pipe here, not to a terminal, so no progress line may appear.
    EXPECT_FALSE (run.output.contains ("rendering:")) << "progress shown although no terminal is attached";

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (juce::File (out).createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    // Length in seconds from the file itself. It must be more than 0.7 s and less than 3 s: past
    // the note, but far short of a 20 s tail.
    const double seconds = (double) reader->lengthInSamples / reader->sampleRate;
    EXPECT_GT (seconds, 0.7);
    EXPECT_LT (seconds, 3.0);
    // The sample count the tool prints must equal the file's length, at 48 kHz.
    EXPECT_TRUE (run.output.contains ("samples: " + juce::String (reader->lengthInSamples) + " at 48000 Hz")) << run.output;

    juce::AudioBuffer<float> audio (2, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    // The first 4800 samples (0.1 s at 48 kHz) must hold sound. The last 24000 (0.5 s) must stay
    // under 3.2e-5.
    EXPECT_GT (halcyra_host::measure (audio, 0, 4800).peak, 0.01f);
    EXPECT_TRUE (halcyra_test::silent (audio, audio.getNumSamples() - 24000, 24000, 3.2e-5f));
}

} // namespace
