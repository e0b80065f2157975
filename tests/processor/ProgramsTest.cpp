#include "StateTestSupport.h"

#include <map>

namespace
{
using namespace halcyra_test;

struct ProgramsTest : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI juce;
};

TEST_F (ProgramsTest, ProductListsInitAndTheTwelvePresetsInOrder)
{
    sampler_halcyra::SamplerHalcyraProcessor product;
    const juce::StringArray expected { "Init", "Airport Loops", "Worn Cassette", "Basin Drone", "Constellation",
                                       "Glass Orbit", "Living Memory", "Disintegration", "Rain Phasing",
                                       "Iron Cathedral", "Micro Memory", "Varispeed Choir", "Scanning Heads" };
    ASSERT_EQ (product.getNumPrograms(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ (product.getProgramName (i), expected[i]);
    EXPECT_EQ (product.getProgramName (-1), "");
    EXPECT_EQ (product.getProgramName (13), "");
}

TEST_F (ProgramsTest, TableRowsExpandToHeadPairsThenFurtherValuesWithTheirSources)
{
    const auto table = sampler_halcyra::factoryPresetTable();
    ASSERT_EQ (table.size(), 12u);
    const int sources[] = { 0, 6, 6, 1, 3, 0, 6, 2, 4, 7, 1, 2 };
    for (size_t i = 0; i < table.size(); ++i)
        EXPECT_EQ (table[i].builtinSource, sources[i]) << table[i].preset.name;

    const auto& worn = table[1].preset.values;
    ASSERT_GE (worn.size(), 36u);
    EXPECT_EQ (worn[0].first, "h1on");
    EXPECT_EQ (worn[11].first, "h2rev");
    EXPECT_FLOAT_EQ (worn[11].second, 1.0f);
    EXPECT_EQ (worn[35].first, "h6rev");
    EXPECT_EQ (worn[36].first, "mode");
    EXPECT_EQ (worn.back().first, "space");
    EXPECT_EQ (sampler_halcyra::makeFactoryPresets().size(), 12u);
}

// Every program: each listed value lands (a later entry wins), every other parameter is at
// its default, vary depths are cleared, the name and index follow and the product hook runs.
TEST_F (ProgramsTest, EveryProgramSetsItsValuesAndDefaultsTheRest)
{
    HookedProcessor p;
    for (int program = 0; program < p.getNumPrograms(); ++program)
    {
        SCOPED_TRACE (program);
        for (auto* param : p.getParameters())
            param->setValueNotifyingHost (0.37f);
        p.vary.setDepth (indexOf (p, "drift"), 0.4f);
        p.vary.rateIndex = 3;

        p.setCurrentProgram (program);

        std::map<juce::String, float> listed;
        if (program > 0)
            for (const auto& [id, value] : p.programs[(size_t) program].values)
                listed[id] = value;

        for (auto* param : p.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param);
            const auto id = ranged->getParameterID();
            const auto it = listed.find (id);
            const float expected = it != listed.end() ? ranged->getNormalisableRange().snapToLegalValue (it->second)
                                                       : defaultPlain (p, id);
            EXPECT_NEAR (plain (p, id), expected, 1.0e-3f + std::abs (expected) * 1.0e-6f) << id;
        }
        EXPECT_EQ (p.getCurrentProgram(), program);
        EXPECT_EQ (p.getPresetName(), p.getProgramName (program));
        EXPECT_EQ (p.programExtras.getLast(), program);
        EXPECT_EQ (p.vary.activeCount.load(), 0);
        EXPECT_EQ (p.vary.rateIndex.load(), 13);
    }
}

TEST_F (ProgramsTest, NamedPresetsSoundAsDescribed)
{
    HookedProcessor p;
    p.setCurrentProgram (2); // Worn Cassette
    EXPECT_FLOAT_EQ (plain (p, "h2rev"), 1.0f);
    EXPECT_FLOAT_EQ (plain (p, "h3pitch"), -12.0f);
    EXPECT_FLOAT_EQ (plain (p, "h5on"), 0.0f);
    EXPECT_FLOAT_EQ (plain (p, "h6on"), 0.0f);
    EXPECT_FLOAT_EQ (plain (p, "attack"), defaultPlain (p, "attack"));
    EXPECT_FLOAT_EQ (plain (p, "h1speed"), 1.0f);

    p.setCurrentProgram (4); // Constellation
    EXPECT_FLOAT_EQ (plain (p, "mode"), 1.0f);
    EXPECT_FLOAT_EQ (plain (p, "scale"), 3.0f);
    for (int head = 1; head <= 6; ++head)
        EXPECT_FLOAT_EQ (plain (p, "h" + juce::String (head) + "on"), 1.0f);
    EXPECT_FLOAT_EQ (plain (p, "h5rev"), 1.0f);

    p.setCurrentProgram (10); // Micro Memory
    EXPECT_FLOAT_EQ (plain (p, "seed"), 17.0f);
}

TEST_F (ProgramsTest, OutOfRangeIndexChangesNothingAndAChangeIsOneUndoStep)
{
    HookedProcessor p;
    setPlain (p, "drift", 70.0f);
    p.setCurrentProgram (-1);
    p.setCurrentProgram (p.getNumPrograms());
    EXPECT_FLOAT_EQ (plain (p, "drift"), 70.0f);
    EXPECT_TRUE (p.undoHistory.empty());
    EXPECT_TRUE (p.programExtras.isEmpty());

    p.setCurrentProgram (0);
    EXPECT_TRUE (allAtDefaults (p));
    EXPECT_EQ (p.getPresetName(), "Init");
    ASSERT_EQ (p.undoHistory.size(), 2u);
    p.undo();
    EXPECT_FLOAT_EQ (plain (p, "drift"), 70.0f);
}

TEST_F (ProgramsTest, AProgramListingAnIdTwiceKeepsTheSecondValue)
{
    HookedProcessor p ({ { "Twice", { { "drift", 10.0f }, { "drift", 90.0f } } } });
    p.setCurrentProgram (1);
    EXPECT_FLOAT_EQ (plain (p, "drift"), 90.0f);
}

} // namespace
