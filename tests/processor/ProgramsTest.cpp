/*
 * Tests for the factory programs: the program list and its names, the table the programs come
 * from, and that choosing a program sets its listed values and returns every other parameter to
 * its default. They also check that a program clears vary depths, runs the product hook and counts
 * as one undo step. Values are checked against a written-out copy of each preset, which
 * documentedValues parses into a map of parameter id to plain value. The first test uses the
 * product processor, and the rest use TestProcessor.
 */
#include "StateTestSupport.h"

#include <map>

namespace
{
using namespace halcyra_test;

struct ProgramsTest : ::testing::Test
{
    // The fixture only initialises JUCE, and each test builds its own processor.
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
    // Indices outside 0 to 12 give an empty name.
    EXPECT_EQ (product.getProgramName (-1), "");
    EXPECT_EQ (product.getProgramName (13), "");
}

TEST_F (ProgramsTest, TableRowsExpandToHeadPairsThenFurtherValuesWithTheirSources)
{
    const auto table = sampler_halcyra::factoryPresetTable();
    ASSERT_EQ (table.size(), 12u);
    // The built-in source index for each table row, in order.
    const int sources[] = { 0, 6, 6, 1, 3, 0, 6, 2, 4, 7, 1, 2 };
    for (size_t i = 0; i < table.size(); ++i)
        EXPECT_EQ (table[i].builtinSource, sources[i]) << table[i].preset.name;

    // Row 1 expands to six heads of six values each, 36 entries in head order: h1on at 0, h2rev at
    // 11 (the sixth value of head 2), h6rev at 35. The further values follow from 36 in written
    // order, ending with space.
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
    TestProcessor p;
    for (int program = 0; program < p.getNumPrograms(); ++program)
    {
        SCOPED_TRACE (program);
        // Every parameter is set to 0.37 and vary is changed, so any value a program fails to set
        // or reset shows up.
        for (auto* param : p.getParameters())
            param->setValueNotifyingHost (0.37f);
        p.vary.setDepth (indexOf (p, "drift"), 0.4f);
        p.vary.rateIndex = 3;

        p.setCurrentProgram (program);

        std::map<juce::String, float> listed;
        // Program 0 lists nothing, so every parameter must be at its default.
        if (program > 0)
            for (const auto& [id, value] : p.programs[(size_t) program].values)
                listed[id] = value;

        for (auto* param : p.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param);
            const auto id = ranged->getParameterID();
            const auto it = listed.find (id);
            // A listed value is snapped to a legal value first, since stepped and choice
            // parameters cannot hold arbitrary values. The tolerance is 1e-3 plus a relative 1e-6.
            const float expected = it != listed.end() ? ranged->getNormalisableRange().snapToLegalValue (it->second)
                                                       : defaultPlain (p, id);
            EXPECT_NEAR (plain (p, id), expected, 1.0e-3f + std::abs (expected) * 1.0e-6f) << id;
        }
        EXPECT_EQ (p.getCurrentProgram(), program);
        EXPECT_EQ (p.getPresetName(), p.getProgramName (program));
        // The hook's last recorded index is this program, so the product hook ran for it.
        EXPECT_EQ (p.programExtras.getLast(), program);
        EXPECT_EQ (p.vary.activeCount.load(), 0);
        // rateIndex goes back to 13 after being set to 3.
        EXPECT_EQ (p.vary.rateIndex.load(), 13);
    }
}

// The twelve factory presets as the sound designer wrote them down: six head rows (on, pos,
// loop, pitch, level, rev) and the further values; everything else is at its default.
struct DocumentedPreset
{
    const char* name;
    const char* heads;
    const char* further;
};

// Each heads string holds six rows separated by "|", each row "on pos loop pitch level rev".
const DocumentedPreset documentedPresets[] = {
    { "Airport Loops", "1 5 6.3 0 80 0 | 1 30 7.9 0 70 0 | 1 52 8.6 0 65 0 | 1 70 5.1 0 60 0 | 0 0 1 0 50 0 | 0 0 1 0 50 0",
      "mode 0, drift 15, wow 12, blend 45, spread 85, space 40, size 75, attack 2.5, release 6" },
    { "Worn Cassette", "1 10 3 0 80 0 | 1 40 2.2 0 65 1 | 1 65 4.1 -12 55 0 | 1 80 1.3 12 40 0 | 0 0 1 0 50 0 | 0 0 1 0 50 0",
      "mode 0, drift 45, wow 70, travel 12, tone 55, blend 30, space 25" },
    { "Basin Drone", "1 20 9 -12 80 0 | 1 22 11 0 70 0 | 1 25 13 7 50 1 | 1 60 7 12 40 0 | 1 70 15 -5 35 1 | 0 0 1 0 50 0",
      "volume 4, mode 0, drift 25, wow 10, blend 70, attack 4, release 9, space 55, size 90, tone 60" },
    { "Constellation", "1 15 2.4 0 80 0 | 1 30 3.3 4 65 0 | 1 45 2.8 7 60 0 | 1 60 4.1 11 50 0 | 1 75 1.7 14 40 1 | 1 85 5.2 -12 55 0",
      "mode 1, wander 35, drift 15, blend 50, scale 3, space 45, size 70, attack 1.5, release 5" },
    { "Glass Orbit", "1 12 0.45 0 70 0 | 1 33 0.62 7 60 0 | 1 51 0.38 12 55 1 | 1 68 0.71 16 45 0 | 1 84 0.53 19 40 0 | 0 0 1 0 50 0",
      "volume 4, mode 1, wander 55, drift 20, blend 40, scale 5, space 50, spread 100" },
    { "Living Memory", "1 15 4 0 80 0 | 1 25 3.2 0 70 0 | 1 50 5.5 -12 60 1 | 1 70 2.1 7 50 0 | 1 90 6.4 12 40 0 | 0 0 1 0 50 0",
      "mode 2, feedback 45, erode 35, drift 20, blend 45, space 40, release 6" },
    { "Disintegration", "1 30 6 0 80 0 | 1 20 6 0 75 0 | 1 45 6 -12 55 0 | 1 70 4 0 50 1 | 0 0 1 0 50 0 | 0 0 1 0 50 0",
      "mode 2, feedback 70, erode 75, wow 35, tone 50, space 35, release 10" },
    { "Rain Phasing", "1 5 2.7 0 80 0 | 1 30 3.4 -5 70 1 | 1 55 1.6 7 55 0 | 1 80 4.9 -12 65 0 | 0 0 1 0 50 0 | 0 0 1 0 50 0",
      "mode 0, drift 55, travel 25, wow 15, blend 35, spread 100, space 45" },
    { "Iron Cathedral", "1 10 5 -12 75 0 | 1 35 6.5 0 65 1 | 1 60 4 3 55 0 | 1 82 7.5 7 50 0 | 0 0 1 0 50 0 | 0 0 1 0 50 0",
      "mode 1, scale 1, key 0, wander 25, travel 8, blend 60, space 65, size 95, attack 3, release 10" },
    { "Micro Memory", "1 40 0.8 0 75 0 | 1 10 0.12 12 55 0 | 1 30 0.21 -12 55 1 | 1 55 0.08 7 45 0 | 1 75 0.33 19 35 1 | 1 95 0.15 -5 40 0",
      "mode 2, feedback 60, erode 50, drift 40, blend 25, seed 17, space 30" },
    { "Varispeed Choir", "1 10 4 0 75 0 | 1 30 3 0 65 0 | 1 50 5 0 55 1 | 1 70 2.5 0 50 0 | 0 0 1 0 50 0 | 0 0 1 0 50 0",
      "mode 0, h1speed 0.5, h2speed 0.75, h3speed 1, h4speed 1.5, h1travel 10, h2travel -15, h3travel 30, h4travel 0, "
      "h1pan -60, h2pan 60, h3pan -20, h4pan 20, h4tone 5000, drift 20, blend 55, space 50, size 80, attack 2, release 7" },
    { "Scanning Heads", "1 10 0.9 0 75 0 | 1 35 0.9 -12 65 0 | 1 60 0.9 7 55 1 | 1 85 0.9 12 45 0 | 0 0 1 0 50 0 | 0 0 1 0 50 0",
      "mode 0, h1travel -40, h2travel -10, h3travel 20, h4travel 50, h1drift 0, h2drift 50, h3drift 150, h4drift 200, "
      "h1tone 2500, h2tone 6000, h3tone 12000, h1blend 150, h4blend 40, drift 30, blend 40, spread 100, space 45" },
};

// Row n fills ids h(n+1) plus each suffix: "1 5 6.3 0 80 0" as row 0 gives h1on 1, h1pos 5, h1loop
// 6.3 and so on. Further pairs split at their first space into id and value, and a repeated id
// keeps the later value.
std::map<juce::String, float> documentedValues (const DocumentedPreset& preset)
{
    std::map<juce::String, float> values;
    const auto rows = juce::StringArray::fromTokens (preset.heads, "|", "");
    const char* suffixes[] = { "on", "pos", "loop", "pitch", "level", "rev" };
    for (int n = 0; n < rows.size(); ++n)
    {
        const auto cells = juce::StringArray::fromTokens (rows[n].trim(), " ", "");
        for (int k = 0; k < 6; ++k)
            values["h" + juce::String (n + 1) + suffixes[k]] = cells[k].getFloatValue();
    }
    for (const auto& pair : juce::StringArray::fromTokens (preset.further, ",", ""))
        values[pair.trim().upToFirstOccurrenceOf (" ", false, false)] = pair.trim().fromFirstOccurrenceOf (" ", false, false).getFloatValue();
    return values;
}

// Each program from parameters scattered between their steps: every parameter ends exactly on
// the documented value (a switch at 0 or 1, a choice on its own value), the rest at defaults.
TEST_F (ProgramsTest, EveryFactoryPresetHasItsDocumentedValues)
{
    TestProcessor p;
    ASSERT_EQ (p.getNumPrograms(), 13);
    for (int program = 1; program <= 12; ++program)
    {
        const auto& preset = documentedPresets[program - 1];
        SCOPED_TRACE (preset.name);
        for (auto* param : p.getParameters())
            param->setValueNotifyingHost (0.37f);

        p.setCurrentProgram (program);
        EXPECT_EQ (p.getProgramName (program), preset.name);

        const auto values = documentedValues (preset);
        // 36 plus one per further pair: no pair repeats a head id or another pair.
        EXPECT_EQ (values.size(), 36u + (size_t) juce::StringArray::fromTokens (preset.further, ",", "").size());
        for (auto* param : p.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param);
            const auto id = ranged->getParameterID();
            const auto it = values.find (id);
            const float expected = it != values.end() ? it->second : defaultPlain (p, id);
            // Normalised values are compared to 1e-6, so a value even one step off fails.
            EXPECT_NEAR (param->getValue(), ranged->convertTo0to1 (expected), 1.0e-6f) << id << " should be " << expected;
        }
    }
}

TEST_F (ProgramsTest, NamedPresetsSoundAsDescribed)
{
    TestProcessor p;
    p.setCurrentProgram (2); // Worn Cassette
    EXPECT_FLOAT_EQ (plain (p, "h2rev"), 1.0f);
    EXPECT_FLOAT_EQ (plain (p, "h3pitch"), -12.0f);
    EXPECT_FLOAT_EQ (plain (p, "h5on"), 0.0f);
    EXPECT_FLOAT_EQ (plain (p, "h6on"), 0.0f);
    EXPECT_FLOAT_EQ (plain (p, "attack"), defaultPlain (p, "attack"));
    // A parameter Worn Cassette does not list stays at 1.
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
    TestProcessor p;
    setPlain (p, "drift", 70.0f);
    // Both -1 and the program count are out of range: nothing changes, no history is kept and the
    // hook does not run.
    p.setCurrentProgram (-1);
    p.setCurrentProgram (p.getNumPrograms());
    EXPECT_FLOAT_EQ (plain (p, "drift"), 70.0f);
    EXPECT_TRUE (p.undoHistory.empty());
    EXPECT_TRUE (p.programExtras.isEmpty());

    // A valid change sets every default and the Init name, leaves two history entries, and one
    // undo brings drift back to 70.
    p.setCurrentProgram (0);
    EXPECT_TRUE (allAtDefaults (p));
    EXPECT_EQ (p.getPresetName(), "Init");
    ASSERT_EQ (p.undoHistory.size(), 2u);
    p.undo();
    EXPECT_FLOAT_EQ (plain (p, "drift"), 70.0f);
}

TEST_F (ProgramsTest, AProgramListingAnIdTwiceKeepsTheSecondValue)
{
    // The one program given is listed after Init, which makes it index 1.
    TestProcessor p ({ { "Twice", { { "drift", 10.0f }, { "drift", 90.0f } } } });
    p.setCurrentProgram (1);
    EXPECT_FLOAT_EQ (plain (p, "drift"), 90.0f);
}

} // namespace
