// What the host tool applies before it runs, through the built VST3: a saved state, a program, a
// source and settings, in that order, each only once the plug-in shows the one before applied.

#include "HostTestSupport.h"

#include <map>

namespace
{
using halcyra_host::PluginHost;
using halcyra_host::Preparation;

// Maps each PARAM child's id to its stored value. A state with no readable plug-in XML gives an
// empty map.
std::map<juce::String, double> valuesOf (const juce::MemoryBlock& hostState)
{
    std::map<juce::String, double> values;
    if (const auto xml = halcyra_host::pluginStateOf (hostState))
        for (auto* child : xml->getChildWithTagNameIterator ("PARAM"))
            values[child->getStringAttribute ("id")] = child->getDoubleAttribute ("value");
    return values;
}

float decibelsOf (const juce::AudioBuffer<float>& audio)
{
    // The -200 dB floor turns silence into a finite value, so EXPECT_NEAR still compares numbers.
    return juce::Decibels::gainToDecibels (halcyra_host::measure (audio).rms, -200.0f);
}

class PreparationHostTest : public halcyra_test::HostedPluginTest
{
protected:
    // Each text is parsed against the target's own parameters. A failure is reported, but its
    // setting is still added, so the list keeps one entry per text.
    static std::vector<halcyra_host::Setting> parsed (PluginHost& target, const juce::StringArray& assignments)
    {
        std::vector<halcyra_host::Setting> settings;
        for (const auto& a : assignments)
        {
            halcyra_host::Setting s;
            const auto r = target.parseSetting (a, s);
            EXPECT_TRUE (r.wasOk()) << a << ": " << r.getErrorMessage();
            settings.push_back (s);
        }
        return settings;
    }
};

// The values each stage leaves for six parameters, and every combination of the three stages: the
// later stage wins, the saved state holds what was asked, and that state reloaded sounds the same.
TEST_F (PreparationHostTest, StateProgramAndSettingsApplyInOrderAndTheSavedStateRendersTheSame)
{
    const juce::StringArray ids { "volume", "mode", "tone", "attack", "h2level", "space" };
    const juce::StringArray stateSettings { "volume=3", "mode=Constellation", "tone=50", "attack=2", "h2level=40", "space=60" };
    const juce::StringArray settings { "volume=-6", "mode=Tape", "tone=30", "attack=0.5", "h2level=20", "space=10" };
    // Pairs by position with stateSettings, as values are stored; the mode name Constellation is
    // stored as 1.
    const std::map<juce::String, double> stateValues { { "volume", 3 }, { "mode", 1 }, { "tone", 50 }, { "attack", 2 }, { "h2level", 40 }, { "space", 60 } };
    const std::map<juce::String, double> settingValues { { "volume", -6 }, { "mode", 0 }, { "tone", 30 }, { "attack", 0.5 }, { "h2level", 20 }, { "space", 10 } };
    const int program = 6; // "Living Memory": mode Memory, space 40, head 2 at 70 %, the rest at defaults
    const std::map<juce::String, double> programChanges { { "mode", 2 }, { "space", 40 }, { "h2level", 70 } };

    // The fixture host's values before anything was applied: the defaults the expectations fall
    // back to.
    const auto fresh = valuesOf (host().getState());
    for (const auto& a : stateSettings)
        ASSERT_TRUE (host().applySetting (a).wasOk()) << a;
    host().flushChanges();
    const auto stateFile = host().getState();

    // Bit 0 adds the state, bit 1 the program and bit 2 the settings. For example, mask 5 applies
    // state and settings, and 0 applies nothing.
    for (int mask = 0; mask < 8; ++mask)
    {
        const bool withState = (mask & 1) != 0, withProgram = (mask & 2) != 0, withSettings = (mask & 4) != 0;
        SCOPED_TRACE (juce::String (withState ? "--load-state " : "") + (withProgram ? "--program 6 " : "")
                      + (withSettings ? "--set ..." : "(nothing)"));

        // A new tool for each combination, so no stage carries over from the one before.
        PluginHost tool;
        ASSERT_TRUE (tool.load (HALCYRA_VST3_BUNDLE, sampleRate, blockSize).wasOk());
        tool.learnParameterIds();

        Preparation p;
        if (withState)
            p.state = stateFile;
        if (withProgram)
            p.program = program;
        if (withSettings)
            p.settings = parsed (tool, settings);
        const auto r = tool.prepareWith (p);
        ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();

        const auto saved = tool.getState();
        const auto values = valuesOf (saved);
        for (const auto& id : ids)
        {
            double expected = fresh.at (id);
            if (withState)
                expected = stateValues.at (id);
            // A program resets what it does not name to the fresh value, not the state's. With
            // mask 3, volume is expected at its default, not 3, and mode at 2.
            if (withProgram)
                expected = programChanges.count (id) > 0 ? programChanges.at (id) : fresh.at (id);
            if (withSettings)
                expected = settingValues.at (id);
            // The tolerance is relative, with a floor of 1e-3. An expected -6 allows 0.006; an
            // expected 0.5 allows 0.001.
            EXPECT_NEAR (values.at (id), expected, 1.0e-3 * juce::jmax (1.0, std::abs (expected))) << id;
        }

        const auto played = tool.renderSeconds (phrase ("60@0:0.3, 67@0.1:0.2"), 0.4).audio;

        // The reloading host gets only the saved state, so a match within 0.01 dB shows the state
        // alone reproduces the sound.
        PluginHost reloading;
        ASSERT_TRUE (reloading.load (HALCYRA_VST3_BUNDLE, sampleRate, blockSize).wasOk());
        Preparation reload;
        reload.state = saved;
        ASSERT_TRUE (reloading.prepareWith (reload).wasOk());
        const auto replayed = reloading.renderSeconds (phrase ("60@0:0.3, 67@0.1:0.2"), 0.4).audio;
        // The level check keeps the comparison from passing on two silences.
        EXPECT_GT (halcyra_host::measure (played).rms, 1.0e-4f);
        EXPECT_NEAR (decibelsOf (played), decibelsOf (replayed), 0.01);
    }
}

// Parameter texts as a user types them, read by the plug-in: what it then shows, or what the host
// says the parameter accepts when that is not what was typed.
TEST_F (PreparationHostTest, SettingTextsReadAsTheParameterShowsThem)
{
    struct Accepted { const char* assignment; const char* shown; };
    const Accepted accepted[] = {
        { "mode=memory", "Memory" },       { "mode= CONSTELLATION ", "Constellation" }, { "h1on=off", "Off" },
        { "h1tone=2.5kHz", "2.50 kHz" },   { "h1tone=2500 Hz", "2.50 kHz" },          { "volume=-6 dB", "-6.00 dB" },
        { "volume=-6", "-6.00 dB" },       { "h1loop=500ms", "0.50 s" },              { "h1pitch=-12", "-12.0 st" },
        { "seed=17", "17" },               { "seed=free", "Free" },                   { "volume=@1", "6.00 dB" },
        { "seed=0", "Free" },              { "key=f#", "F#" },                        { "scale=LYDIAN", "Lydian" },
        { "h2tone=8.16 KHZ", "8.16 kHz" }, { "h1drift=151.4", "151 %" },              { "root=60", "C4" },
        { "root=36", "C2" },               { "root=Db5", "C#5" },                     { "root=c#3", "C#3" },
        { "root=DB5", "C#5" },             { "h1tone=2.5k", "2.50 kHz" },
    };
    for (const auto& a : accepted)
    {
        halcyra_host::Setting s;
        const auto r = host().parseSetting (a.assignment, s);
        ASSERT_TRUE (r.wasOk()) << a.assignment << ": " << r.getErrorMessage();
        // Compared with the plug-in's own text for the parsed normalised value, so differently
        // typed inputs must land on the same shown text.
        EXPECT_EQ (s.parameter->getText (s.normalised, 1024), a.shown) << a.assignment;
    }

    // Each message is checked by containment, so an entry may give only a fragment of it.
    struct Refused { const char* assignment; const char* says; };
    const Refused refused[] = {
        { "volume=loud", "\"volume\" takes a number from -36.0 dB to 6.00 dB, got \"loud\"" },
        { "volume=20", "out of range" },
        { "volume=", "takes a number" },
        { "volume=-6 6", "takes a number" },
        { "volume=-6 Hz", "its unit is dB" },
        { "mode=Tapes", "\"mode\" accepts Tape, Constellation or Memory (in any letter case), got \"Tapes\"" },
        { "mode=2", "accepts Tape, Constellation or Memory" },
        { "h1on=yes", "accepts Off or On" },
        { "seed=1000", "\"seed\" takes Free or a number up to 999, got \"1000\", which is out of range" },
        { "h1tone=25kHz", "out of range" },
        { "volume=5k", "its unit is dB" },
        { "h1loop=10ms", "out of range" },
        { "key=Db", "\"key\" accepts C, C#, D, D#, E" },
        { "root=loud", "\"root\" takes a note from C2 to C6, by name or number, got \"loud\"" },
        { "root=90", "got \"90\", which is out of range" },
        { "root=Cb2", "got \"Cb2\", which is out of range" },
        { "root=60.5", "\"root\" did not take \"60.5\": it shows \"C4\"" },
        { "volume=@2", "normalised value in 0..1" },
        { "nothing=1", "unknown parameter \"nothing\"" },
        { "volume", "expected id=value" },
    };
    for (const auto& c : refused)
    {
        halcyra_host::Setting s;
        const auto r = host().parseSetting (c.assignment, s);
        // Stops at the first text that was wrongly accepted.
        ASSERT_TRUE (r.failed()) << c.assignment << " was accepted";
        EXPECT_TRUE (r.getErrorMessage().contains (c.says)) << c.assignment << ": " << r.getErrorMessage();
    }
}

// A file source loads on the plug-in's loader thread: the render must start on it, not on the
// fallback that plays meanwhile, and a file that cannot be decoded fails before anything changes.
TEST_F (PreparationHostTest, AudioFileSourcePlaysFromTheFirstSample)
{
    // The temporary file's path is only used as a directory name.
    const auto dir = juce::File::createTempFile ("-sources");
    ASSERT_TRUE (dir.createDirectory());
    const auto sine = dir.getChildFile ("sine.wav");
    // One second of a 220 Hz sine at 0.4, in one channel at 44100 Hz.
    juce::AudioBuffer<float> tone (1, 44100);
    for (int i = 0; i < tone.getNumSamples(); ++i)
        tone.setSample (0, i, 0.4f * std::sin (juce::MathConstants<float>::twoPi * 220.0f * (float) i / 44100.0f));
    ASSERT_TRUE (halcyra_host::writeWav (sine, tone, 44100.0).wasOk());
    const auto junk = dir.getChildFile ("junk.wav");
    // A file whose text starts like a RIFF header but holds no audio.
    ASSERT_TRUE (junk.replaceWithText ("RIFF, but no audio"));

    // The same settings go to both renders and to the fixture host, so their outputs can be
    // compared sample by sample.
    const juce::StringArray repeatable { "seed=17", "space=0" };
    PluginHost tool;
    ASSERT_TRUE (tool.load (HALCYRA_VST3_BUNDLE, sampleRate, blockSize).wasOk());
    tool.learnParameterIds();
    Preparation p;
    p.source = sine.getFullPathName();
    p.settings = parsed (tool, repeatable);
    const auto r = tool.prepareWith (p);
    ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
    EXPECT_EQ (tool.sourceId(), sine.getFullPathName());

    const auto notes = phrase ("60@0:0.3");
    const auto first = tool.renderSeconds (notes, 0.4).audio;
    // The second render follows a pause and a fresh prepare. Matching the first within 1 % of its
    // level shows the first already played the file, not the fallback.
    juce::Thread::sleep (200);
    ASSERT_TRUE (tool.prepare (sampleRate, blockSize).wasOk());
    const auto later = tool.renderSeconds (notes, 0.4).audio;

    for (const auto& a : repeatable)
        ASSERT_TRUE (host().applySetting (a).wasOk());
    // The fixture host has no file source, so this is what the fallback sounds like with the same
    // settings.
    const auto builtin = renderPhrase ("60@0:0.3", 0.4);

    juce::AudioBuffer<float> difference (later);
    juce::AudioBuffer<float> fromBuiltin (later);
    // Both buffers start as copies of the later render; first and builtin are then subtracted
    // channel by channel over two channels.
    for (int ch = 0; ch < 2; ++ch)
    {
        difference.addFrom (ch, 0, first, ch, 0, first.getNumSamples(), -1.0f);
        fromBuiltin.addFrom (ch, 0, builtin, ch, 0, builtin.getNumSamples(), -1.0f);
    }
    const float level = halcyra_host::measure (later).rms;
    ASSERT_GT (level, 1.0e-4f);
    EXPECT_LT (halcyra_host::measure (difference).rms, 0.01f * level);
    // A difference of more than 30 % of the level shows the file changed the sound.
    EXPECT_GT (halcyra_host::measure (fromBuiltin).rms, 0.3f * level);

    Preparation bad;
    bad.source = junk.getFullPathName();
    // The undecodable source must fail with "cannot read", and sourceId must still name the sine
    // file.
    const auto refused = tool.prepareWith (bad);
    EXPECT_TRUE (refused.failed());
    EXPECT_TRUE (refused.getErrorMessage().contains ("cannot read")) << refused.getErrorMessage();
    EXPECT_EQ (tool.sourceId(), sine.getFullPathName());
    dir.deleteRecursively();
}

} // namespace
