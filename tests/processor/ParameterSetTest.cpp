#include "processor/ProductParameters.h"
#include "processor/state/ParameterHelpers.h"
#include "TestProcessors.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

struct TextCase
{
    float value;
    const char* unit;
    const char* expected;
};

TEST (ParameterHelpers, FormatsValuesWithUnitsAndPlaces)
{
    const TextCase cases[] = {
        { 0.004f, "%", "0.00 %" },     { 0.006f, "%", "0.01 %" },    { 9.999f, "s", "10.00 s" },
        { 9.99f, "s", "9.99 s" },      { 10.0f, "%", "10.0 %" },     { 99.94f, "%", "99.9 %" },
        { 100.0f, "%", "100 %" },      { 150.0f, "%", "150 %" },     { 999.0f, "Hz", "999 Hz" },
        { 1000.0f, "Hz", "1.00 kHz" }, { -1500.0f, "Hz", "-1.50 kHz" }, { 20000.0f, "Hz", "20.00 kHz" },
        { 42.5f, "", "42.5" },         { -0.003f, "dB", "0.00 dB" },  { -36.0f, "dB", "-36.0 dB" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (lumora::formatValue (c.value, c.unit), juce::String (c.expected)) << c.value << " " << c.unit;
}

TEST (ParameterHelpers, ReadsTheLeadingNumberAndRefusesNonFiniteText)
{
    const std::pair<const char*, float> cases[] = {
        { "  42.5 %", 42.5f }, { "1.5 kHz", 1.5f }, { "-3e1dB", -30.0f }, { "no number", 0.0f },
        { "nan", 0.0f },       { "inf", 0.0f },     { "-inf", 0.0f },     { "1e50", 0.0f },
    };

    for (const auto& [text, expected] : cases)
        EXPECT_FLOAT_EQ (lumora::parseValue (text), expected) << text;
}

TEST (ParameterHelpers, SkewPutsTheCentreAtTheMiddleOnlyWhenInside)
{
    lumora::ParameterLayout layout;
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

TEST (ProductParameters, LayoutOrderAndDefaults)
{
    halcyra_test::CountingProcessor p;
    const auto& parameters = p.getParameters();
    ASSERT_EQ (parameters.size(), sampler_halcyra::kNumParameters);

    auto idAt = [&] (int i) { return dynamic_cast<juce::RangedAudioParameter*> (parameters[i])->getParameterID(); };
    EXPECT_EQ (idAt (0), "mode");
    EXPECT_EQ (idAt (36), "h6rev");
    EXPECT_EQ (idAt (37), "drift");
    EXPECT_EQ (idAt (56), "volume");
    EXPECT_EQ (idAt (57), "h1speed");
    EXPECT_EQ (idAt (92), "h6tone");

    for (int head = 1; head <= 6; ++head)
    {
        EXPECT_EQ (halcyra_test::parameter (p, sampler_halcyra::headParameterId (head, "on")).getValue() > 0.5f, head <= 4);
        EXPECT_EQ (halcyra_test::parameter (p, sampler_halcyra::headParameterId (head, "rev")).getValue() > 0.5f, head == 4);
    }
}

TEST (ProductParameters, BipolarRangesAreLinear)
{
    halcyra_test::CountingProcessor p;
    // Each of these has its default (or zero) where a linear range puts it.
    const std::pair<const char*, float> cases[] = {
        { "volume", 36.0f / 42.0f }, { "travel", 0.5f }, { "tune", 0.5f },
        { "h1pitch", 0.5f },         { "h2travel", 0.5f }, { "h3pan", 0.2f },
    };
    for (const auto& [id, normalised] : cases)
        EXPECT_NEAR (halcyra_test::parameter (p, id).getValue(), normalised, 1e-5f) << id;

    EXPECT_NEAR (halcyra_test::parameter (p, "h1tone").convertFrom0to1 (0.5f), 2500.0f, 0.05f);
}

TEST (ProductParameters, IntegerTexts)
{
    halcyra_test::CountingProcessor p;
    auto& root = halcyra_test::parameter (p, "root");
    auto& seed = halcyra_test::parameter (p, "seed");

    const std::pair<float, const char*> roots[] = { { 60, "C4" }, { 36, "C2" }, { 84, "C6" }, { 61, "C#4" } };
    for (const auto& [value, text] : roots)
        EXPECT_EQ (root.getText (root.convertTo0to1 (value), 16), juce::String (text));

    EXPECT_EQ (seed.getText (0.0f, 16), "Free");
    EXPECT_EQ (seed.getText (seed.convertTo0to1 (17), 16), "17");
}

} // namespace
