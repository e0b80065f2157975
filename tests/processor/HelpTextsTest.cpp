#include "StubProcessor.h"

#include "processor/HelpTexts.h"
#include "processor/ProductParameters.h"

#include <gtest/gtest.h>

namespace
{

using lumora::HelpEntry;
using lumora::lookupHelp;
using sampler_halcyra::productHelpTable;

juce::String textOf (const char* key)
{
    for (const auto& entry : productHelpTable())
        if (juce::String (entry.key) == key)
            return entry.text;
    return "(no row " + juce::String (key) + ")";
}

TEST (HelpTextsTest, EveryParameterOfTheInstrumentHasAText)
{
    EXPECT_EQ (productHelpTable().size(), 53u);

    halcyra_test::StubProcessor host;
    juce::AudioProcessorValueTreeState tree (host, nullptr, "T", sampler_halcyra::makeLayout());
    ASSERT_EQ (host.getParameters().size(), sampler_halcyra::kNumParameters);

    for (auto* parameter : host.getParameters())
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter&> (*parameter).getParameterID();
        EXPECT_TRUE (lookupHelp (productHelpTable(), id).isNotEmpty()) << id;
    }
}

TEST (HelpTextsTest, ProductLookups)
{
    struct Case { const char* id; const char* key; };
    const Case cases[] = {
        { "tone", "tone" },
        { "h4tone", "4tone" },        // five characters beat the four of "tone"
        { "h3travel", "3travel" },    // the longest key the id ends with
        { "travel", "travel" },
        { "h6drift", "6drift" },
        { "drift", "drift" },
        { "h2on", "on" },             // a two-character key still serves by suffix
        { "h5rev", "rev" },
        { "h6speed", "speed" },
        { "h1pos", "pos" },
        { "mode", "mode" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (lookupHelp (productHelpTable(), c.id), textOf (c.key)) << c.id;

    EXPECT_EQ (lookupHelp (productHelpTable(), "h4tone"), "Low-pass on this head: darker to the left; 20 kHz = off");
    EXPECT_EQ (lookupHelp (productHelpTable(), "tone"), "Low-pass filter on the output");

    for (const auto* id : { "Tone", "heads-page", "", "h1" })
        EXPECT_TRUE (lookupHelp (productHelpTable(), id).isEmpty()) << id;
}

TEST (HelpTextsTest, LookupRules)
{
    const std::vector<HelpEntry> table {
        { "n", "one character" },
        { "ab", "first ab" },
        { "xab", "three" },
        { "ab", "second ab" },
        { "wxab", "exact" },
        { "zz", "zz" },
    };
    struct Case { const char* id; const char* text; };
    const Case cases[] = {
        { "wxab", "exact" },          // the exact key, found before any suffix
        { "vxab", "three" },          // the longest suffix, wherever it stands in the table
        { "cab", "first ab" },        // a later key of the same length does not replace
        { "ab", "first ab" },
        { "on", "" },                 // a one-character key never serves by suffix
        { "n", "one character" },     // ... but still matches exactly
        { "AB", "" },                 // case-sensitive
        { "abz", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (lookupHelp (table, c.id), juce::String (c.text)) << c.id;

    EXPECT_TRUE (lookupHelp ({}, "tone").isEmpty());
}

} // namespace
