// State and programs as a DAW meets them through JUCE's VST3 hosting: a saved project loads
// into a fresh instance, the program list, and what choosing a program does to the parameters.

#include "HostTestSupport.h"

#include <map>
#include <vector>

namespace
{
using halcyra_host::PluginHost;
using halcyra_host::withPluginState;

// The plain values of the plug-in's own state, by id.
std::map<juce::String, double> valuesOf (const juce::XmlElement& state)
{
    std::map<juce::String, double> values;
    for (auto* child : state.getChildWithTagNameIterator ("PARAM"))
        values[child->getStringAttribute ("id")] = child->getDoubleAttribute ("value");
    return values;
}

void expectSameValues (const std::map<juce::String, double>& a, const std::map<juce::String, double>& b)
{
    ASSERT_EQ (a.size(), b.size());
    for (const auto& [id, value] : a)
    {
        const auto it = b.find (id);
        ASSERT_NE (it, b.end()) << id;
        EXPECT_NEAR (it->second, value, juce::jmax (std::abs (value), 1.0) * 1.0e-5) << id;
    }
}

class StateProgramsHostTest : public halcyra_test::HostedPluginTest
{
protected:
    // The plug-in's own ids, without the wrapper's bypass, program and MIDI-controller parameters.
    static juce::StringArray pluginIds()
    {
        juce::StringArray ids;
        for (const auto& info : host().parameters())
            if (info.id.isNotEmpty())
                ids.add (info.id);
        return ids;
    }

    static std::unique_ptr<juce::XmlElement> pluginState() { return host().pluginStateXml(); }
};

TEST_F (StateProgramsHostTest, HostSeesInitAndTheTwelvePresets)
{
    const juce::StringArray expected { "Init", "Airport Loops", "Worn Cassette", "Basin Drone", "Constellation",
                                       "Glass Orbit", "Living Memory", "Disintegration", "Rain Phasing",
                                       "Iron Cathedral", "Micro Memory", "Varispeed Choir", "Scanning Heads" };
    EXPECT_EQ (host().numPrograms(), 13);
    EXPECT_EQ (host().programNames(), expected);
    EXPECT_EQ (pluginIds().size(), 93);
}

TEST_F (StateProgramsHostTest, SavedProjectLoadsIntoAFreshInstanceAndSavesBackEquivalent)
{
    ASSERT_TRUE (host().selectProgram (6).wasOk());
    ASSERT_TRUE (host().setNormalised ("drift", 0.81f).wasOk());
    ASSERT_TRUE (host().setNormalised ("h2on", 0.0f).wasOk());
    const auto edited = withPluginState (host().getState(), [] (juce::XmlElement& state)
    {
        state.setAttribute ("randomAmount", 0.72);
        auto* vary = state.getChildByName ("VARY");
        vary->setAttribute ("space", 0.25);
        vary->setAttribute ("qm_rate", 5);
    });
    ASSERT_FALSE (edited.isEmpty());
    ASSERT_TRUE (host().setState (edited).wasOk());
    const auto saved = host().getState();
    const auto before = pluginState();
    ASSERT_NE (before, nullptr);
    EXPECT_DOUBLE_EQ (before->getDoubleAttribute ("randomAmount"), 0.72);
    EXPECT_DOUBLE_EQ (before->getChildByName ("VARY")->getDoubleAttribute ("space"), 0.25);

    PluginHost fresh;
    ASSERT_TRUE (fresh.load (HALCYRA_VST3_BUNDLE, sampleRate, blockSize).wasOk());
    ASSERT_TRUE (fresh.setState (saved).wasOk());
    const auto after = fresh.pluginStateXml();
    ASSERT_NE (after, nullptr);

    expectSameValues (valuesOf (*before), valuesOf (*after));
    EXPECT_EQ (fresh.currentProgram(), 6);
    EXPECT_EQ (after->getIntAttribute ("preset"), 6);
    EXPECT_EQ (after->getStringAttribute ("presetName"), "Living Memory");
    EXPECT_DOUBLE_EQ (after->getDoubleAttribute ("randomAmount"), 0.72);
    EXPECT_TRUE (after->getChildByName ("VARY")->isEquivalentTo (before->getChildByName ("VARY"), false));
    EXPECT_TRUE (after->getChildByName ("EXTRA")->isEquivalentTo (before->getChildByName ("EXTRA"), false));
    EXPECT_NEAR (fresh.findParameter ("drift")->getValue(), 0.81f, 1.0e-5f);
}

// The wrapper pushes the program back to the host after a load; an index past the list must
// not turn into the last program over the loaded sound.
TEST_F (StateProgramsHostTest, StateWithAProgramPastTheListKeepsItsSound)
{
    ASSERT_TRUE (host().setNormalised ("drift", 0.66f).wasOk());
    const auto edited = withPluginState (host().getState(), [] (juce::XmlElement& state)
                                         { state.setAttribute ("preset", 50); });
    ASSERT_TRUE (host().setState (edited).wasOk());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    EXPECT_EQ (host().currentProgram(), 0);
    EXPECT_NEAR (host().findParameter ("drift")->getValue(), 0.66f, 1.0e-5f);
    EXPECT_EQ (pluginState()->getStringAttribute ("presetName"), "Init");
}

// Choosing a program sets every parameter: the result must not depend on where the parameters
// stood before, "Init" is the fresh instance, and the vary depths are gone.
TEST_F (StateProgramsHostTest, EveryProgramSetsAllParametersAndClearsVary)
{
    const auto freshValues = valuesOf (*pluginState());
    const auto ids = pluginIds();

    for (int program = 0; program < host().numPrograms(); ++program)
    {
        SCOPED_TRACE (host().programNames()[program]);

        ASSERT_TRUE (host().selectProgram (program).wasOk());
        const auto fromFresh = valuesOf (*pluginState());

        // The wrapper ignores a choice of the program already current: start from another.
        const auto withDepth = withPluginState (host().getState(), [program] (juce::XmlElement& state)
        {
            state.setAttribute ("preset", program == 0 ? 1 : 0);
            state.getChildByName ("VARY")->setAttribute ("drift", 0.4);
        });
        ASSERT_TRUE (host().setState (withDepth).wasOk());
        for (const auto& id : ids)
            ASSERT_TRUE (host().setNormalised (id, 0.37f).wasOk()) << id;

        ASSERT_TRUE (host().selectProgram (program).wasOk());
        const auto state = pluginState();
        expectSameValues (fromFresh, valuesOf (*state));
        EXPECT_EQ (state->getChildByName ("VARY")->getNumAttributes(), 0);
        EXPECT_EQ (state->getStringAttribute ("presetName"), host().programNames()[program]);
        EXPECT_EQ (host().currentProgram(), program);
        if (program == 0)
            expectSameValues (freshValues, valuesOf (*state));
    }
}

// A DAW reopening a project first sets the program it recorded, through the program-change
// parameter, then loads the project's state. Whatever the program change left for the wrapper
// to report must not override the loaded values once the instance runs.
TEST_F (StateProgramsHostTest, AStateLoadedAfterAProgramChangeKeepsItsValues)
{
    const juce::StringArray changed { "volume", "drift", "h1level" };
    ASSERT_TRUE (host().selectProgram (1).wasOk());
    for (const auto& id : changed)
        ASSERT_TRUE (host().setNormalised (id, 0.5f).wasOk()) << id;
    const auto saved = host().getState();
    const auto expected = valuesOf (*pluginState());

    PluginHost reopened;
    ASSERT_TRUE (reopened.load (HALCYRA_VST3_BUNDLE, sampleRate, blockSize).wasOk());
    reopened.plugin().setCurrentProgram (1);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50); // the program reaches the plug-in
    ASSERT_TRUE (reopened.setState (saved).wasOk());

    for (int block = 0; block < 40; ++block)
    {
        reopened.render ({}, blockSize);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }

    const auto state = reopened.pluginStateXml();
    ASSERT_NE (state, nullptr);
    expectSameValues (expected, valuesOf (*state));
    for (const auto& id : changed)
        EXPECT_NEAR (reopened.findParameter (id)->getValue(), 0.5f, 1.0e-5f) << id;
}

// Every switch and choice of the instrument with the plain range its normalised value spans.
struct DiscreteParameter
{
    juce::String id;
    double minimum, maximum;
};

std::vector<DiscreteParameter> discreteParameters()
{
    std::vector<DiscreteParameter> result { { "mode", 0, 2 }, { "key", 0, 11 }, { "scale", 0, 8 },
                                            { "root", 36, 84 }, { "seed", 0, 999 } };
    for (int n = 1; n <= 6; ++n)
        for (const auto* suffix : { "on", "rev" })
            result.push_back ({ "h" + juce::String (n) + suffix, 0, 1 });
    return result;
}

// Odd normalised values that land between the steps of every switch and choice.
// Set as a conformance host does before a restore: no block runs in between.
void scatterDiscreteValues (halcyra_host::PluginHost& host)
{
    const float odd[] = { 0.197f, 0.665f, 0.43f, 0.81f, 0.07f };
    int k = 0;
    for (const auto& p : discreteParameters())
        ASSERT_TRUE (host.setNormalised (p.id, odd[k++ % 5]).wasOk()) << p.id;
}

// What the host reads for each switch and choice must be the state's own value, not merely a
// value that means the same.
void expectHostReadsTheState (halcyra_host::PluginHost& host, const juce::XmlElement& state)
{
    const auto values = valuesOf (state);
    for (const auto& p : discreteParameters())
    {
        const double expected = (values.at (p.id) - p.minimum) / (p.maximum - p.minimum);
        EXPECT_NEAR (host.findParameter (p.id)->getValue(), expected, 1.0e-6) << p.id;
    }
}

TEST_F (StateProgramsHostTest, RestoredStateSetsEverySwitchAndChoiceExactly)
{
    ASSERT_TRUE (host().selectProgram (4).wasOk()); // every head on, head 5 reversed, a scale
    ASSERT_TRUE (host().setNormalised ("seed", host().findParameter ("seed")->getValueForText ("17")).wasOk());
    const auto saved = host().getState();
    const auto state = pluginState();
    ASSERT_NE (state, nullptr);

    scatterDiscreteValues (host());
    ASSERT_TRUE (host().setState (saved).wasOk());
    expectHostReadsTheState (host(), *state);
}

TEST_F (StateProgramsHostTest, WornCassetteReadsAsItsTableRow)
{
    ASSERT_TRUE (host().selectProgram (2).wasOk());
    const auto values = valuesOf (*pluginState());
    EXPECT_DOUBLE_EQ (values.at ("h2rev"), 1.0);
    EXPECT_NEAR (values.at ("h3pitch"), -12.0, 1.0e-4);
    EXPECT_DOUBLE_EQ (values.at ("h5on"), 0.0);
    EXPECT_NEAR (values.at ("wow"), 70.0, 1.0e-4);
    EXPECT_NEAR (values.at ("attack"), 0.8, 1.0e-4); // not in the list: default
    EXPECT_NEAR (values.at ("h1speed"), 1.0, 1.0e-4);
}

} // namespace
