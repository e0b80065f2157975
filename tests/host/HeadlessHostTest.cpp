// An instance without an editor, as build machines and conformance hosts drive it: the plug-in's
// message thread is its own, program changes and state loads come from a host thread, and the
// host releases the instance as soon as it is done with it.

#include "HostTestSupport.h"
#include "StubProcessor.h"

#include "processor/FactoryPresets.h"
#include "processor/ProductParameters.h"

#include <atomic>
#include <map>
#include <set>
#include <thread>

namespace
{
using halcyra_host::PluginHost;

void pumpMessages (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

// States that name each built-in source and another program, so every load changes the source.
std::vector<juce::MemoryBlock> statesNamingEachSource (const juce::MemoryBlock& fresh)
{
    std::vector<juce::MemoryBlock> states;
    for (int n = 0; n < 8; ++n)
        states.push_back (halcyra_host::withPluginState (fresh, [n] (juce::XmlElement& state)
        {
            state.setAttribute ("preset", (n * 5) % 13);
            state.getChildByName ("EXTRA")->setAttribute ("source", "builtin:" + juce::String ((n + 3) % 8));
        }));
    return states;
}

// Each ctest entry is a process of its own, so this starts with nothing synthesised yet: the
// first choice of every source and program happens inside the storm. JUCE's VST3 host queues
// the plug-in's refresh requests with a bare pointer, and releasing the instance waits for the
// plug-in's message thread: if that thread is busy, a queued request runs on the half-destroyed
// instance and the process ends here (a null read in the host's restart handler). While the
// plug-in's message thread made the sources, this burst ended that way in every run.
TEST (HeadlessHostTest, ProgramChangesAndStateLoadsFromAHostThreadThenAnImmediateRelease)
{
    auto host = std::make_unique<PluginHost>();
    ASSERT_TRUE (host->load (HALCYRA_VST3_BUNDLE).wasOk());
    const auto states = statesNamingEachSource (host->getState());
    ASSERT_FALSE (states.front().isEmpty());

    auto& plugin = host->plugin();
    std::atomic<bool> done { false };
    std::thread hostThread ([&]
    {
        // The host's state load hands the program change before it to the plug-in on this
        // thread, so both reach the plug-in off its message thread.
        for (int i = 0; i < 60; ++i)
        {
            plugin.setCurrentProgram (i % plugin.getNumPrograms());
            const auto& state = states[(size_t) i % states.size()];
            plugin.setStateInformation (state.getData(), (int) state.getSize());
        }
        // Released where it was driven, as soon as a host takes its next step; the host's message
        // thread runs on meanwhile. (With no pause at all, JUCE's host loses this race now and then
        // whatever the plug-in does: a refresh the plug-in asked for a moment before is still queued.)
        juce::Thread::sleep (30);
        host.reset();
        done = true;
    });
    while (! done)
        pumpMessages (1);
    hostThread.join();
    pumpMessages (300);
}

// The plain values of program k, normalised as the plug-in's own parameters do: every parameter
// the program does not list at its default.
std::map<juce::String, float> programValues (int program)
{
    halcyra_test::StubProcessor stub;
    juce::AudioProcessorValueTreeState tree (stub, nullptr, "PARAMS", sampler_halcyra::makeLayout());
    std::map<juce::String, float> values;
    for (auto* p : stub.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            values[ranged->getParameterID()] = ranged->getDefaultValue();

    const auto table = sampler_halcyra::factoryPresetTable();
    if (program >= 1)
        for (const auto& [id, plain] : table[(size_t) program - 1].preset.values)
        {
            auto* ranged = tree.getParameter (id);
            const auto& range = ranged->getNormalisableRange();
            values[id] = range.convertTo0to1 (range.snapToLegalValue (plain));
        }
    return values;
}

class HostViewOfProgramsTest : public halcyra_test::HostedPluginTest
{
};

// With no editor, a program change from the host reaches the plug-in off its message thread: the
// new values go back with the next process call, and the host reads them only when the plug-in
// asks it to refresh after the change; without that request it keeps showing the old values.
TEST_F (HostViewOfProgramsTest, HostSeesEveryValueAProgramSets)
{
    for (int program = 1; program <= 12; ++program)
    {
        SCOPED_TRACE (host().programNames()[program]);
        const auto expected = programValues (program);
        ASSERT_EQ ((int) expected.size(), sampler_halcyra::kNumParameters);

        host().plugin().setCurrentProgram (program);
        const auto mismatches = [&]
        {
            juce::StringArray wrong;
            for (const auto& [id, value] : expected)
                if (std::abs (host().findParameter (id)->getValue() - value) > 1.0e-5f)
                    wrong.add (id);
            return wrong;
        };
        const double deadline = juce::Time::getMillisecondCounterHiRes() + 5000.0;
        while (! mismatches().isEmpty() && juce::Time::getMillisecondCounterHiRes() < deadline)
            host().flushChanges(), pumpMessages (5);
        EXPECT_EQ (mismatches().joinIntoString (" "), "");
        EXPECT_EQ (host().currentProgram(), program);
    }
}

// What a host hears of the plug-in, as JUCE's host passes it on: edits (a value between a gesture's
// begin and end, by host parameter index) and refreshes of its whole view.
struct HostEars : juce::AudioProcessorListener
{
    explicit HostEars (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostEars() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        if (inGesture.count (index) != 0)
            edits[index] = value;
    }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { inGesture.insert (index); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { inGesture.erase (index); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override { ++refreshes; }

    juce::AudioProcessor& processor;
    std::set<int> inGesture;
    std::map<int, float> edits;
    int refreshes = 0;
};

// A DAW reopening a session chooses the program it recorded on its own thread, with no editor
// open, and loads the session's state at once. It must hear the program's values before its call
// returns, hear again those of them the load changes, and get no request to re-read the values
// afterwards: arriving during or after the load, such a request made a DAW hand back what it knew
// before the load.
TEST_F (HostViewOfProgramsTest, AProgramChosenOnAHostThreadIsToldBeforeTheCallReturns)
{
    constexpr int program = 7;
    const auto expected = programValues (program);
    const auto init = programValues (0);
    juce::String edited; // a continuous parameter that the program moves, then edited in the session
    for (const auto& [id, value] : expected)
        if (edited.isEmpty() && std::abs (value - init.at (id)) > 0.05f && ! param (id).isDiscrete())
            edited = id;
    ASSERT_TRUE (edited.isNotEmpty());
    const float editedValue = expected.at (edited) < 0.5f ? 0.9f : 0.1f;

    ASSERT_TRUE (host().selectProgram (program).wasOk());
    ASSERT_TRUE (host().setNormalised (edited, editedValue).wasOk());
    const auto saved = host().getState();

    PluginHost reopened;
    ASSERT_TRUE (reopened.load (HALCYRA_VST3_BUNDLE, sampleRate, blockSize).wasOk());
    reopened.learnParameterIds();
    HostEars ears (reopened.plugin());
    const auto indexOf = [&] (const juce::String& id) { return reopened.findParameter (id)->getParameterIndex(); };

    reopened.plugin().setCurrentProgram (program); // no block and no message loop until the checks
    juce::StringArray unheard, wrong;
    for (const auto& [id, value] : expected)
    {
        if (std::abs (reopened.findParameter (id)->getValue() - value) > 1.0e-5f)
            wrong.add (id);
        if (std::abs (value - init.at (id)) > 1.0e-5f && ears.edits.count (indexOf (id)) == 0)
            unheard.add (id);
    }
    EXPECT_EQ (wrong.joinIntoString (" "), "");
    EXPECT_EQ (unheard.joinIntoString (" "), "");

    ears.edits.clear();
    ASSERT_TRUE (reopened.setState (saved).wasOk());
    EXPECT_EQ (ears.edits.count (indexOf (edited)), 1u) << edited;
    if (ears.edits.count (indexOf (edited)) != 0)
    {
        EXPECT_NEAR (ears.edits[indexOf (edited)], editedValue, 1.0e-5f);
    }

    const int refreshesByTheLoad = ears.refreshes;
    for (int block = 0; block < 20; ++block)
    {
        reopened.render ({}, blockSize);
        pumpMessages (10);
    }
    EXPECT_EQ (ears.refreshes, refreshesByTheLoad);
    EXPECT_NEAR (reopened.findParameter (edited)->getValue(), editedValue, 1.0e-5f) << edited;
}

} // namespace
