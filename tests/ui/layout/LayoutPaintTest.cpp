#include "ui/foundation/Theme.h"
#include "ui/UiTestHelpers.h"
#include "ui/layout/LayoutSolver.h"

#include <gtest/gtest.h>

namespace
{
using namespace qm::layout;
using qm::test::brightness;

// One paged section: two pages (the first coloured by its position, the second amber), each
// with a captioned control, so a card, two pills, a divider and two captions get painted.
Result pagedSection()
{
    auto section = Node::section ("pg", "Pages", {});
    for (int j = 0; j < 2; ++j)
    {
        Page page;
        page.id = "p" + juce::String (j + 1);
        page.title = juce::String (j + 1);
        page.colourIndex = j == 0 ? -1 : 3;
        page.bands = { Band (2, { { "c" + juce::String (j + 1), 1, 2, "WWW" } }, 2) };
        section.pages.push_back (page);
    }
    Spec spec;
    spec.roots = { section };
    return solve (spec);
}

juce::Image paintAt (const Result& result, float scale, const std::function<bool (const juce::String&)>& isOn = {})
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) result.width * scale), juce::roundToInt ((float) result.height * scale), true);
    juce::Graphics g (image);
    g.fillAll (qm::theme::background);
    result.paint (g, scale, isOn);
    return image;
}

juce::Colour pixel (const juce::Image& image, float x, float y, float scale)
{
    return image.getPixelAt ((int) std::floor (x * scale), (int) std::floor (y * scale));
}

float brightestIn (const juce::Image& image, juce::Rectangle<float> area, float scale)
{
    const auto r = (area * scale).getSmallestIntegerContainer();
    float best = 0.0f;
    for (int y = r.getY(); y < r.getBottom(); ++y)
        for (int x = r.getX(); x < r.getRight(); ++x)
            best = std::max (best, brightness (image.getPixelAt (x, y)));
    return best;
}

TEST (LayoutPaint, CardsPillsDividersAndCaptionsAtTwoScales)
{
    const auto result = pagedSection();
    ASSERT_EQ (result.pageHeaders.size(), 2u);
    ASSERT_EQ (result.captions.size(), 2u);
    const auto card = result.sections[0].bounds;
    const auto& amber = result.pageHeaders[1];

    for (const float scale : { 1.0f, 1.5f })
    {
        SCOPED_TRACE (scale);
        const auto image = paintAt (result, scale);

        // The card's body just inside its left edge; beyond its shadow the window is untouched.
        EXPECT_GT (brightness (pixel (image, card.getX() + 3.0f, card.getCentreY(), scale)), brightness (qm::theme::background) + 4);
        EXPECT_EQ (pixel (image, card.getX() - 8.0f, card.getCentreY(), scale), qm::theme::background);

        // A lit amber pill, away from its number: warm, clearly red over blue.
        const auto inPill = pixel (image, amber.bounds.getX() + 3.0f, amber.bounds.getCentreY(), scale);
        EXPECT_GT ((int) inPill.getRed() - (int) inPill.getBlue(), 20);

        // Caption text in the soft text colour inside its box, nothing bright just above it.
        for (const auto& caption : result.captions)
        {
            EXPECT_GT (brightestIn (image, caption.bounds, scale), 120);
            EXPECT_LT (brightestIn (image, caption.bounds.withY (caption.bounds.getY() - 8.0f).withHeight (4.0f), scale), 60);
        }

        // The divider stands halfway between the two pages' cells, below the headers.
        const float dividerX = (result.findCell ("c1")->bounds().getRight() + result.findCell ("c2")->x) / 2.0f;
        const float dividerY = (amber.bounds.getBottom() + 14.0f + card.getBottom() - 22.0f) / 2.0f;
        const auto onLine = image.getPixelAt (juce::roundToInt (dividerX * scale), (int) (dividerY * scale));
        const auto beside = image.getPixelAt (juce::roundToInt ((dividerX + 6.0f) * scale), (int) (dividerY * scale));
        EXPECT_GT (brightness (onLine), brightness (beside) + 1);
    }
}

TEST (LayoutPaint, PredicateSwitchesPageHeadersOff)
{
    const auto result = pagedSection();
    const auto& amber = result.pageHeaders[1];
    const auto lit = paintAt (result, 1.0f);
    const auto unlit = paintAt (result, 1.0f, [] (const juce::String& id) { return id == "p1"; });
    const float x = amber.bounds.getX() + 3.0f, y = amber.bounds.getCentreY();
    EXPECT_GT (brightness (pixel (lit, x, y, 1.0f)), brightness (pixel (unlit, x, y, 1.0f)) + 10);

    const auto& first = result.pageHeaders[0];
    EXPECT_EQ (pixel (lit, first.bounds.getX() + 3.0f, first.bounds.getCentreY(), 1.0f),
               pixel (unlit, first.bounds.getX() + 3.0f, first.bounds.getCentreY(), 1.0f));
}
// Two lit pages side by side whose cells run into each other: the divider falls back to the
// midpoint between the headers, not between the cells.
TEST (LayoutPaint, DividerOfOverlappingPagesStandsBetweenTheHeaders)
{
    Result result;
    result.width = 240;
    result.height = 200;
    result.sections.push_back ({ "s", "", { 10, 10, 220, 180 }, 180, {}, {} });
    result.pageHeaders.push_back ({ "a", "A", { 20, 40, 90, 16 }, 0, false });
    result.pageHeaders.push_back ({ "b", "B", { 130, 40, 90, 16 }, 1, false });
    result.cells.push_back ({ "a1", 20, 70, 140, 40, 2, 0, 0 });
    result.cells.push_back ({ "b1", 100, 120, 110, 40, 2, 0, 1 });

    const auto image = paintAt (result, 1.0f);
    const int row = 100;
    const float onLine = brightness (image.getPixelAt (120, row));
    for (const int x : { 110, 115, 125, 130, 160 })
        EXPECT_GT (onLine, brightness (image.getPixelAt (x, row)) + 1) << x;
}

// The dice takes 22 units of the title's room: a title too long for the section stops short
// of it, and runs into that space when the section has no dice.
TEST (LayoutPaint, SectionTitleLeavesRoomForTheDice)
{
    for (const bool dice : { true, false })
    {
        auto section = Node::section ("s", "A title far too long for this section", { Band (3, { { "x", 1, 2 } }, 2) });
        section.dice = dice;
        Spec spec;
        spec.roots = { section };
        const auto result = solve (spec);
        const auto b = result.sections[0].bounds;
        const auto image = paintAt (result, 1.0f);
        const float nearDice = brightestIn (image, { b.getRight() - 34.0f, b.getY() + 6.0f, 12.0f, 12.0f }, 1.0f);
        if (dice)
            EXPECT_LT (nearDice, 90);
        else
            EXPECT_GT (nearDice, 90);
    }
}
} // namespace
