// The caption and readout rows under a dial: how value texts split and round, where number and
// unit are drawn and in which faces, and how wide the readout's pill grows.

#include "ui/GlyphRecorder.h"

#include "ui/foundation/Fonts.h"
#include "ui/knobs/KnobCaption.h"
#include "ui/foundation/Theme.h"

#include <gtest/gtest.h>

namespace
{
using qm::test::DrawnGlyph;
using qm::test::recordGlyphs;

// The split is at the last space, so "2 x 4 steps" keeps "2 x 4" whole; rounding applies only to a
// plain number, and empty text rounds to "0".
TEST (KnobCaption, ValueTextsSplitAtTheLastSpaceAndRoundWhenAsked)
{
    const struct { const char* text; bool round; const char* number; const char* unit; } cases[] = {
        { "12.5 %", false, "12.5", "%" },
        { "12.5 %", true, "12", "%" },       // halves to the even neighbour
        { "13.5 %", true, "14", "%" },
        { "-3.2 dB", true, "-3", "dB" },
        { "1/4", true, "1/4", "" },          // not a plain number: never rounded
        { "Free", true, "Free", "" },
        { " Hz", false, " Hz", "" },         // the only space is the first character: no split
        { "", true, "0", "" },
        { "2 x 4 steps", false, "2 x 4", "steps" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string ("'") + c.text + "'" + (c.round ? " rounded" : ""));
        const auto parts = qm::splitValueText (c.text, c.round);
        EXPECT_EQ (parts.number, juce::String (c.number));
        EXPECT_EQ (parts.unit, juce::String (c.unit));
    }
}

// Holds the glyphs recorded from one draw; in() picks out those drawn in one typeface, which is
// how number and unit are told apart, by pointer.
struct Row
{
    std::vector<DrawnGlyph> glyphs;

    std::vector<DrawnGlyph> in (juce::Typeface* face) const
    {
        std::vector<DrawnGlyph> out;
        for (const auto& g : glyphs)
            if (g.face == face)
                out.push_back (g);
        return out;
    }
};

TEST (KnobCaption, NumberInTheValueFaceAndUnitSmallerOnItsBaseline)
{
    juce::Slider slider;
    slider.setRange (0.0, 100.0);
    slider.setValue (40.0, juce::dontSendNotification);
    // Any size of the value font gives its typeface; only that pointer is compared.
    const auto numberFace = qm::valueFont (12.0f, true).getTypefacePtr().get();

    for (const float scale : { 0.8f, 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        const Row readout { recordGlyphs (200, 80, [&] (juce::Graphics& g)
        {
            // The row is 112 × scale wide, so its centre, checked below, is 56 × scale.
            qm::drawKnobReadout (g, { 0.0f, 10.0f, 112.0f * scale, 17.0f * scale }, scale, slider, "12.5 %", false);
        }) };

        const auto number = readout.in (numberFace), unit = readout.in (qm::regularTypeface().get());
        // "12.5" makes four glyphs in the number's face and "%" one in the regular face.
        ASSERT_EQ (number.size(), 4u);
        ASSERT_EQ (unit.size(), 1u);
        // At scale 0.8 the sizes would be 11 × 0.8 = 8.8 and 10.5 × 0.8 = 8.4, so both are raised
        // to 10.
        EXPECT_FLOAT_EQ (number[0].height, juce::jmax (11.0f * scale, 10.0f)) << "never below 10 pixels";
        EXPECT_FLOAT_EQ (unit[0].height, juce::jmax (10.5f * scale, 10.0f));
        EXPECT_NEAR (unit[0].origin.y, number[0].origin.y, 1.0f) << "the unit sits on the number's baseline";
        EXPECT_GT (unit[0].origin.x, number.back().origin.x) << "the unit follows the number";

        // Number and unit together are centred in the row.
        const float left = number.front().origin.x;
        // The right edge is the unit's origin plus the width of "%" at the height it was drawn
        // with.
        const float right = unit[0].origin.x + qm::makeFont (qm::regularTypeface(), unit[0].height).getStringWidthFloat ("%");
        EXPECT_NEAR ((left + right) / 2.0f, 56.0f * scale, 1.5f);
    }
}

TEST (KnobCaption, CaptionAtRestShowsTheNameInTheRegularFaceNeverBelowTenPointThree)
{
    juce::Slider slider;
    const auto glyphs = recordGlyphs (100, 40, [&] (juce::Graphics& g)
    {
        qm::drawKnobCaption (g, { 0.0f, 0.0f, 90.0f, 11.0f }, 0.8f, slider, "Drive", false);
    });

    ASSERT_EQ (glyphs.size(), 5u);
    EXPECT_EQ (glyphs[0].face, qm::regularTypeface().get());
    // At scale 0.8 the caption is still drawn at 10.3.
    EXPECT_FLOAT_EQ (glyphs[0].height, 10.3f);
}

// The horizontal extent of the readout's pill, from its painted pixels.
juce::Range<int> pillColumns (const juce::String& text, float areaWidth, float scale)
{
    juce::Slider slider;
    slider.setRange (0.0, 100.0);
    slider.setValue (50.0, juce::dontSendNotification);
    juce::Image image (juce::Image::ARGB, 200, 40, true);
    {
        juce::Graphics g (image);
        qm::drawKnobReadout (g, { 0.0f, 10.0f, areaWidth, 17.0f * scale }, scale, slider, text, false);
    }

    int first = -1, last = -1;
    for (int x = 0; x < image.getWidth(); ++x)
        if (image.getPixelAt (x, 10 + (int) (8.5f * scale)).getAlpha() > 128)
        {
            first = first < 0 ? x : first;
            last = x;
        }
    return { first, last + 1 };
}

TEST (KnobCaption, ReadoutPillKeepsItsWidthForShortValuesAndGrowsForLongOnes)
{
    const auto shortValue = pillColumns ("5 %", 112.0f, 1.0f);
    EXPECT_NEAR (shortValue.getLength(), 44, 1);
    // A 44-wide pill at x 34 ends at 78, centred on 56, half of 112.
    EXPECT_NEAR (shortValue.getStart(), 34, 1) << "centred in the row";

    const auto longValue = pillColumns ("12345.67 Hz", 112.0f, 1.0f);
    // The expected width is the number at 11, a 2.5 gap and the unit at 10.5; the pill adds 18 to
    // that.
    const float textWidth = qm::valueFont (11.0f, true).getStringWidthFloat ("12345.67")
                          + 2.5f + qm::makeFont (qm::regularTypeface(), 10.5f).getStringWidthFloat ("Hz");
    EXPECT_GT (longValue.getLength(), 44);
    EXPECT_NEAR (longValue.getLength(), textWidth + 18.0f, 1.5f);

    // In a 60-wide row at scale 1 the pill stops at 60 − 2 = 58.
    EXPECT_NEAR (pillColumns ("12345.67 Hz", 60.0f, 1.0f).getLength(), 58, 1) << "never past the row less 2 x scale";
}

} // namespace
