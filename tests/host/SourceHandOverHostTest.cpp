// The source a state or a program names, as an export meets it: a render that starts right after
// the load or the program change, in one instance or several, plays that source from its first
// note. Each test runs in a process of its own, where only the first built-in source has been
// synthesised yet, so every other source is still being made when the render starts.

#include "HostTestSupport.h"

#include <vector>

namespace
{
using halcyra_host::PluginHost;
using halcyra_host::withPluginState;

constexpr double kSeconds = 1.0;
const char* const kPhrase = "60@0:0.6:110,67@0.1:0.5:90";

juce::MemoryBlock stateNaming (const PluginHost& host, const juce::String& source)
{
    return withPluginState (host.getState(), [&source] (juce::XmlElement& state)
    {
        for (auto* child : state.getChildWithTagNameIterator ("PARAM"))
            if (child->getStringAttribute ("id") == "seed")
                child->setAttribute ("value", 17.0); // the heads move the same way in every render
            else if (child->getStringAttribute ("id") == "space")
                child->setAttribute ("value", 0.0);
        state.getChildByName ("EXTRA")->setAttribute ("source", source);
    });
}

juce::AudioBuffer<float> renderNow (PluginHost& host)
{
    juce::MidiMessageSequence midi;
    EXPECT_TRUE (halcyra_host::parsePhrase (kPhrase, midi).wasOk());
    return host.renderSeconds (midi, kSeconds).audio;
}

::testing::AssertionResult sameAudio (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float largest = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            largest = juce::jmax (largest, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
    if (a.getNumSamples() == b.getNumSamples() && largest < 1.0e-6f && halcyra_host::measure (a).peak > 1.0e-3f)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "largest difference " << largest << " (peak "
                                         << halcyra_host::measure (a).peak << ")";
}

// Plays the phrase through a new instance after `change`, either at once or once the source has
// surely arrived. A voice keeps some of its motion from one render to the next, so each render
// starts from an instance with the same history.
struct Scenario
{
    bool warmUp = false; // render first, so that the change comes on the thread that renders
    std::function<void (PluginHost&)> change;

    juce::AudioBuffer<float> play (bool waitForTheSource) const
    {
        PluginHost host;
        EXPECT_TRUE (host.load (HALCYRA_VST3_BUNDLE, 48000.0, 512).wasOk());
        if (warmUp)
            host.render ({}, 4096);
        change (host);
        if (waitForTheSource)
        {
            EXPECT_TRUE (host.waitForSourceToPlay().wasOk());
        }
        return renderNow (host);
    }
};

void loadState (PluginHost& host, const juce::String& source)
{
    EXPECT_TRUE (host.setState (stateNaming (host, source)).wasOk());
}

// The program reaches the plug-in through the host's program-change parameter; no block runs
// until the plug-in's state shows it.
void chooseProgram (PluginHost& host, int program)
{
    host.plugin().setCurrentProgram (program);
    for (int polls = 0; polls < 2000 && host.pluginStateXml()->getIntAttribute ("preset") != program; ++polls)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    EXPECT_EQ (host.pluginStateXml()->getIntAttribute ("preset"), program);
    EXPECT_TRUE (host.applySetting ("seed=17").wasOk());
}

// Each case names a source nothing has made yet in this process.
TEST (SourceHandOverHostTest, AnOfflineRenderStartedAtOnceAfterALoadOrAProgramPlaysTheirSource)
{
    const std::pair<const char*, Scenario> cases[] = {
        { "state load", { false, [] (PluginHost& h) { loadState (h, "builtin:5"); } } },
        { "state load on the rendering thread", { true, [] (PluginHost& h) { loadState (h, "builtin:3"); } } },
        // Program 8 brings built-in source 2.
        { "program change", { true, [] (PluginHost& h) { chooseProgram (h, 8); } } },
    };

    for (const auto& [what, scenario] : cases)
    {
        const auto atOnce = scenario.play (false);
        EXPECT_TRUE (sameAudio (atOnce, scenario.play (true))) << what;
    }
}

// A project with several instances, each loaded in turn and exported at once: each plays its own
// source, however long the others took to make.
TEST (SourceHandOverHostTest, SeveralInstancesLoadedAtOnceEachPlayTheirOwnSource)
{
    const juce::StringArray sources { "builtin:1", "builtin:4", "builtin:6", "builtin:7" };
    std::vector<std::unique_ptr<PluginHost>> instances;
    for (const auto& source : sources)
    {
        instances.push_back (std::make_unique<PluginHost>());
        ASSERT_TRUE (instances.back()->load (HALCYRA_VST3_BUNDLE, 48000.0, 512).wasOk());
        loadState (*instances.back(), source);
    }

    std::vector<juce::AudioBuffer<float>> exported;
    for (auto& instance : instances)
        exported.push_back (renderNow (*instance));

    for (int k = 0; k < sources.size(); ++k)
    {
        const auto source = sources[k];
        const Scenario alone { false, [source] (PluginHost& h) { loadState (h, source); } };
        EXPECT_TRUE (sameAudio (exported[(size_t) k], alone.play (true))) << source;
    }
}

} // namespace
