/*
 * Pins the theme's fixed values: section colours cycle through six entries and wrap for any index,
 * positive or negative, each named theme colour has an exact ARGB value, and readableLabel changes
 * only labels written wholly in capitals. Each test is a table of inputs and expected outputs,
 * checked row by row, so a failing row names its input.
 */
#include "ui/foundation/Theme.h"

#include <gtest/gtest.h>

namespace
{

TEST (SectionPalette, IndicesWrapBothWays)
{
    // The palette repeats every six indices in both directions: 13 is 6 × 2 + 1 and matches index
    // 1, −1 matches 5, −7 (−6 − 1) also matches 5, and −11 (−12 + 1) matches 1.
    const struct { int index; juce::uint32 argb; } cases[] = {
        { 0, 0xffa596d6 }, { 1, 0xff79a8b8 }, { 2, 0xff8fb88d }, { 3, 0xffeaa964 },
        { 4, 0xffdc8a88 }, { 5, 0xffd2c08a }, { 6, 0xffa596d6 }, { 13, 0xff79a8b8 },
        { -1, 0xffd2c08a }, { -6, 0xffa596d6 }, { -7, 0xffd2c08a }, { -11, 0xff79a8b8 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (qm::sectionColour (c.index).getARGB(), c.argb) << "index " << c.index;
}

TEST (ThemeColours, NamedValues)
{
    using namespace qm::theme;
    const struct { juce::Colour colour; juce::uint32 argb; } cases[] = {
        { background, 0xff0c0d10 }, { text, 0xfff3e7d8 }, { textSoft, 0xffd0bfa6 }, { textMuted, 0xffa09689 },
        { textDim, 0xff6d665e }, { helpText, 0xffa29684 }, { ink, 0xff0b0c0f }, { accent, 0xffc9783f },
        { accentLight, 0xffe6a56e }, { accentDeep, 0xffb0602c }, { brand, 0xffd9a679 }, { titleWarm, 0xffcbb89f },
        { line, 0xff2d2e33 }, { control, 0xff24252b }, { controlEdge, 0xff2a2b31 }, { well, 0xff0f1013 },
        { warmGrey, 0xff6a5d50 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.colour.getARGB(), c.argb);
}

TEST (ReadableLabel, OnlyAllCapsLabelsBecomeTitles)
{
    // The rows fix the edge cases: the empty string stays empty, runs of spaces and a leading
    // space survive, mixed-case input such as "Drive" or "LP / HP" passes through, some
    // all-capital words such as "ADSR", "BPM" and "DAW" keep their case, and a word starting with
    // a digit or bracket gets the rest lowered ("3D" to "3d", "(TONE)" to "(tone)").
    const struct { const char* in; const char* out; } cases[] = {
        { "", "" },
        { "FILTER LFO RATE", "Filter LFO Rate" },
        { "DRY MIX", "Dry Mix" },
        { "3D WIDTH", "3d Width" },
        { "Drive", "Drive" },
        { "Mix", "Mix" },
        { "LP / HP", "LP / HP" },
        { "ADSR ATTACK", "ADSR Attack" },
        { "LFOS", "Lfos" },
        { "BPM SYNC FX", "BPM Sync FX" },
        { "DAW BP", "DAW BP" },
        { "TWO  SPACES", "Two  Spaces" },
        { " LEADING", " Leading" },
        { "123 - 45", "123 - 45" },
        { "(TONE)", "(tone)" },
        { "A", "A" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (qm::readableLabel (c.in), juce::String (c.out)) << "input \"" << c.in << "\"";
}

} // namespace
