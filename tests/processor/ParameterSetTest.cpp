/*
 * Tests the parameter helpers (value text, parsing and skew centres) and then checks the
 * instrument's whole parameter list against a hand-written table. expectedParameters builds that
 * table in host order: mode, a first block per head, twenty global parameters, then a second block
 * per head. The comparison walks both lists by index, so ids, names, ranges, defaults, types,
 * choices and unit texts must all line up position by position.
 */
#include "processor/ProductParameters.h"
#include "processor/state/ParameterHelpers.h"
#include "ParameterTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <vector>

namespace
{

// One formatValue input, its unit, and the exact text expected.
struct TextCase
{
    float value;
    const char* unit;
    const char* expected;
};

TEST (ParameterHelpers, FormatsValuesWithUnitsAndPlaces)
{
    // The cases show the bands: under 10 two decimals, under 100 one, from 100 none, and Hz from
    // 1000 shown in kHz with two; the band follows the raw value, so 9.999 becomes "10.00 s" and
    // 199.5 becomes "200 %", and -0.003 prints without a sign.
    const TextCase cases[] = {
        { 0.004f, "%", "0.00 %" },     { 0.006f, "%", "0.01 %" },    { 9.999f, "s", "10.00 s" },
        { 9.99f, "s", "9.99 s" },      { 10.0f, "%", "10.0 %" },     { 99.94f, "%", "99.9 %" },
        { 100.0f, "%", "100 %" },      { 150.0f, "%", "150 %" },     { 999.0f, "Hz", "999 Hz" },
        { 1000.0f, "Hz", "1.00 kHz" }, { -1500.0f, "Hz", "-1.50 kHz" }, { 20000.0f, "Hz", "20.00 kHz" },
        { 42.5f, "", "42.5" },         { -0.003f, "dB", "0.00 dB" },  { -36.0f, "dB", "-36.0 dB" },
        { 151.314f, "%", "151 %" },    { 523.7f, "Hz", "524 Hz" },   { -100.4f, "%", "-100 %" },
        { 150.5f, "%", "150 %" },      { 199.5f, "%", "200 %" },     { -150.6f, "%", "-151 %" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (lumora::formatValue (c.value, c.unit), juce::String (c.expected)) << c.value << " " << c.unit;
}

TEST (ParameterHelpers, ReadsTheLeadingNumberAndRefusesNonFiniteText)
{
    // Leading spaces, trailing unit text and an exponent are accepted; text with no number,
    // infinities, NaN and 1e50 (beyond float range) all give 0.
    const std::pair<const char*, float> cases[] = {
        { "  42.5 %", 42.5f }, { "1.5 kHz", 1.5f }, { "-3e1dB", -30.0f }, { "no number", 0.0f },
        { "nan", 0.0f },       { "inf", 0.0f },     { "-inf", 0.0f },     { "1e50", 0.0f },
    };

    for (const auto& [text, expected] : cases)
        EXPECT_FLOAT_EQ (lumora::parseValue (text, "%"), expected) << text;
}

TEST (ParameterHelpers, SkewPutsTheCentreAtTheMiddleOnlyWhenInside)
{
    lumora::ParameterLayout layout;
    // Arguments are id, name, minimum, maximum, default, unit and centre; only "a" has its centre
    // strictly inside the range, while the end values 0 and 10 and the outside value -1 all leave
    // 0.5 at the linear midpoint 5.
    lumora::addFloat (layout, "a", "A", 400, 20000, 20000, "Hz", 2500);
    lumora::addFloat (layout, "b", "B", 0, 10, 1, "s", 0);
    lumora::addFloat (layout, "c", "C", 0, 10, 1, "s", 10);
    lumora::addFloat (layout, "d", "D", 0, 10, 1, "s", -1);

    halcyra_test::LayoutHolder holder (std::move (layout));
    auto& tree = holder.tree;

    EXPECT_NEAR (tree.getParameter ("a")->convertFrom0to1 (0.5f), 2500.0f, 0.01f);
    for (auto* id : { "b", "c", "d" })
        EXPECT_NEAR (tree.getParameter (id)->convertFrom0to1 (0.5f), 5.0f, 1e-5f) << id;
}

// The instrument's parameters as its documentation lists them, in the order the host sees
// them. Kind: F float (unit, skew centre or -1 for linear), C choice (choices), S switch, I integer.
struct ExpectedParameter
{
    juce::String id, name;
    char kind;
    float minimum, maximum, defaultValue;
    juce::String unit;
    float centre;
    juce::StringArray choices;
};

std::vector<ExpectedParameter> expectedParameters()
{
    // on, pos, loop, pitch, level, rev of the fresh heads; then the pan defaults.
    const float heads[6][6] = { { 1, 10, 3.1f, 0, 80, 0 }, { 1, 35, 2.3f, 0, 70, 0 }, { 1, 55, 4.7f, 12, 55, 0 },
                                { 1, 75, 1.9f, 0, 60, 1 }, { 0, 20, 0.6f, 7, 50, 0 }, { 0, 50, 5.3f, -12, 60, 0 } };
    // Pan defaults for heads 1 to 6, used in the second per-head block.
    const float pans[6] = { -15, 60, -60, 30, -90, 90 };
    // Builds ids such as "h3loop" and names such as "Head 3 Loop".
    auto head = [] (int n, const char* suffix) { return "h" + juce::String (n) + suffix; };
    auto headName = [] (int n, const char* word) { return "Head " + juce::String (n) + " " + word; };

    std::vector<ExpectedParameter> list;
    list.push_back ({ "mode", "Mode", 'C', 0, 2, 0, {}, -1, { "Tape", "Constellation", "Memory" } });
    for (int n = 1; n <= 6; ++n)
    {
        // Heads are numbered from 1, their rows from 0.
        const auto* row = heads[n - 1];
        list.push_back ({ head (n, "on"), headName (n, "On"), 'S', 0, 1, row[0], {}, -1, {} });
        list.push_back ({ head (n, "pos"), headName (n, "Position"), 'F', 0, 100, row[1], "%", -1, {} });
        // Loop is skewed so that the middle of the knob lands on 2 s.
        list.push_back ({ head (n, "loop"), headName (n, "Loop"), 'F', 0.05f, 20, row[2], "s", 2, {} });
        list.push_back ({ head (n, "pitch"), headName (n, "Pitch"), 'F', -24, 24, row[3], "st", -1, {} });
        list.push_back ({ head (n, "level"), headName (n, "Level"), 'F', 0, 100, row[4], "%", -1, {} });
        list.push_back ({ head (n, "rev"), headName (n, "Reverse"), 'S', 0, 1, row[5], {}, -1, {} });
    }
    const ExpectedParameter globals[] = {
        { "drift", "Drift", 'F', 0, 100, 30, "%", -1, {} },
        { "travel", "Travel", 'F', -100, 100, 0, "%", -1, {} },
        { "wow", "Wow", 'F', 0, 100, 20, "%", -1, {} },
        { "blend", "Blend", 'F', 0, 100, 35, "%", -1, {} },
        { "key", "Key", 'C', 0, 11, 0, {}, -1, { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" } },
        { "scale", "Scale", 'C', 0, 8, 0, {}, -1,
          { "Major", "Minor", "Dorian", "Lydian", "Mixolydian", "Pentatonic", "Minor Pent", "Whole Tone", "Chromatic" } },
        { "wander", "Wander", 'F', 0, 100, 20, "%", -1, {} },
        { "feedback", "Feedback", 'F', 0, 100, 35, "%", -1, {} },
        { "erode", "Erode", 'F', 0, 100, 30, "%", -1, {} },
        { "attack", "Attack", 'F', 0.005f, 10, 0.8f, "s", 1, {} },
        { "release", "Release", 'F', 0.05f, 20, 3, "s", 3, {} },
        { "velsens", "Velocity", 'F', 0, 100, 50, "%", -1, {} },
        { "tune", "Tune", 'F', -12, 12, 0, "st", -1, {} },
        { "root", "Root", 'I', 36, 84, 60, {}, -1, {} },
        { "seed", "Seed", 'I', 0, 999, 0, {}, -1, {} },
        { "spread", "Spread", 'F', 0, 100, 70, "%", -1, {} },
        { "tone", "Tone", 'F', 0, 100, 80, "%", -1, {} },
        { "space", "Space", 'F', 0, 100, 30, "%", -1, {} },
        { "size", "Size", 'F', 0, 100, 60, "%", -1, {} },
        { "volume", "Volume", 'F', -36, 6, 0, "dB", -1, {} },
    };
    // Totals: 1 mode + 6 × 6 head parameters + 20 globals + 6 × 6 more head parameters = 93.
    list.insert (list.end(), std::begin (globals), std::end (globals));
    for (int n = 1; n <= 6; ++n)
    {
        list.push_back ({ head (n, "speed"), headName (n, "Speed"), 'F', 0.25f, 4, 1, "x", 1, {} });
        list.push_back ({ head (n, "travel"), headName (n, "Travel"), 'F', -100, 100, 0, "%", -1, {} });
        list.push_back ({ head (n, "drift"), headName (n, "Drift"), 'F', 0, 200, 100, "%", -1, {} });
        list.push_back ({ head (n, "pan"), headName (n, "Pan"), 'F', -100, 100, pans[n - 1], "%", -1, {} });
        list.push_back ({ head (n, "blend"), headName (n, "Blend"), 'F', 0, 200, 100, "%", -1, {} });
        list.push_back ({ head (n, "tone"), headName (n, "Tone"), 'F', 400, 20000, 20000, "Hz", 2500, {} });
    }
    return list;
}

TEST (ProductParameters, EveryParameterAsDocumented)
{
    halcyra_test::TestProcessor p;
    const auto& parameters = p.getParameters();
    const auto expected = expectedParameters();
    ASSERT_EQ (expected.size(), 93u);
    ASSERT_EQ (parameters.size(), (int) expected.size());

    for (size_t i = 0; i < expected.size(); ++i)
    {
        const auto& e = expected[i];
        SCOPED_TRACE (e.id);
        // The same index on both sides, so the host's order must match the table exactly.
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[(int) i]);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getParameterID(), e.id);
        EXPECT_EQ (parameter->getName (64), e.name);
        EXPECT_EQ (parameter->getVersionHint(), 1);

        const auto& range = parameter->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, e.minimum);
        EXPECT_FLOAT_EQ (range.end, e.maximum);
        // Both the declared default and the current value are mapped back from 0..1, so a fresh
        // processor must hold its defaults.
        EXPECT_NEAR (range.convertFrom0to1 (parameter->getDefaultValue()), e.defaultValue, 1.0e-4f);
        EXPECT_NEAR (range.convertFrom0to1 (parameter->getValue()), e.defaultValue, 1.0e-4f);

        switch (e.kind)
        {
            case 'F':
            {
                ASSERT_NE (dynamic_cast<juce::AudioParameterFloat*> (parameter), nullptr);
                EXPECT_EQ (range.interval, 0.0f);
                // Linear ranges expect their midpoint, e.g. pitch -24..24 gives 0; skewed ones
                // expect their centre, e.g. release gives 3 s; the tolerance adds an absolute term
                // so a middle of 0 still has slack.
                const float middle = e.centre < 0 ? (e.minimum + e.maximum) / 2 : e.centre;
                EXPECT_NEAR (range.convertFrom0to1 (0.5f), middle, std::abs (middle) * 1.0e-5f + 1.0e-5f);
                if (e.centre < 0) // linear all the way
                {
                    // The quarter point confirms the range is really linear, e.g. 0..100 gives 25.
                    EXPECT_NEAR (range.convertFrom0to1 (0.25f), e.minimum + (e.maximum - e.minimum) / 4, 1.0e-4f);
                }
                // The text at the lowest value must end in a space and the unit, which also
                // catches a missing unit.
                EXPECT_TRUE (parameter->getText (0.0f, 64).endsWith (" " + e.unit)) << parameter->getText (0.0f, 64);
                break;
            }
            case 'C':
            {
                auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter);
                ASSERT_NE (choice, nullptr);
                EXPECT_EQ (choice->choices, e.choices);
                break;
            }
            case 'S':
                EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (parameter), nullptr);
                break;
            default:
                // Every remaining kind, 'I' in the table, must be an integer parameter.
                EXPECT_NE (dynamic_cast<juce::AudioParameterInt*> (parameter), nullptr);
                break;
        }
    }
}

TEST (ProductParameters, IntegerTexts)
{
    halcyra_test::TestProcessor p;
    auto& root = halcyra_test::parameter (p, "root");
    auto& seed = halcyra_test::parameter (p, "seed");

    // Root texts are note names: 60 reads C4, 36 C2, 84 C6 and 61 C#4.
    const std::pair<float, const char*> roots[] = { { 60, "C4" }, { 36, "C2" }, { 84, "C6" }, { 61, "C#4" } };
    for (const auto& [value, text] : roots)
        EXPECT_EQ (root.getText (root.convertTo0to1 (value), 16), juce::String (text));

    // Seed 0 reads "Free"; other seeds show their number.
    EXPECT_EQ (seed.getText (0.0f, 16), "Free");
    EXPECT_EQ (seed.getText (seed.convertTo0to1 (17), 16), "17");
}

} // namespace
