/*
 * Checks the solved layout as the editor uses it: looking up a cell by name, scaled and rounded to
 * whole pixels; moving a Result; placing components in editor coordinates and giving a slider its
 * arc colour; and tagging widgets with parameter keys. Each test builds its Result through
 * resultWith, so the cells passed there are the only state a test starts from.
 */
#include "StubProcessor.h"

#include "ui/foundation/ComponentProperties.h"
#include "ui/foundation/Theme.h"
#include "ui/layout/LayoutResult.h"

#include <gtest/gtest.h>

namespace
{
using namespace qm::layout;

// Fixes the canvas at 200 by 100 so the move test can see a non-zero width leave the source. Each
// cell lists a name, then x, y, width and height.
Result resultWith (std::vector<Cell> cells)
{
    Result result;
    result.width = 200;
    result.height = 100;
    result.cells = std::move (cells);
    return result;
}

TEST (LayoutResult, BoundsRoundEveryEdgeToEven)
{
    // Two cells share the name c, and every expected bound comes from the first one, so lookup
    // takes the first match.
    const auto result = resultWith ({ { "c", 13, 20, 31, 24 }, { "c", 0, 0, 5, 5 }, { "half", 0.5f, 1.5f, 2.0f, 1.0f } });
    struct Case { const char* name; float scale; juce::Rectangle<int> expected; };
    const Case cases[] {
        { "c", 1.0f, { 13, 20, 31, 24 } },
        { "c", 1.5f, { 20, 30, 46, 36 } }, // left 19.5 rounds to 20, right 66
        { "half", 1.0f, { 0, 2, 2, 0 } },  // 0.5 -> 0, 1.5 -> 2, 2.5 -> 2, 2.5 -> 2
        { "missing", 1.5f, {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ (result.boundsOf (c.name, c.scale), c.expected) << c.name << " at " << c.scale;
}

TEST (LayoutResult, MoveTakesEverythingAndLeavesTheSourceEmpty)
{
    auto source = resultWith ({ { "c", 1, 2, 3, 4 } });
    source.warnings.add ("w");
    source.captions.push_back ({ "cap", {} });

    Result moved (std::move (source));
    EXPECT_EQ (moved.width, 200);
    EXPECT_EQ (moved.cells.size(), 1u);
    EXPECT_EQ (moved.warnings.size(), 1);
    EXPECT_EQ (moved.captions.size(), 1u);
    EXPECT_EQ (source.width, 0);
    EXPECT_EQ (source.height, 0);
    EXPECT_TRUE (source.cells.empty() && source.captions.empty() && source.warnings.isEmpty());
}

// A bare editor of 400 by 300, so the placed components have an editor ancestor whose coordinates
// the cell bounds are given in.
struct Editor : juce::AudioProcessorEditor
{
    explicit Editor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p) { setSize (400, 300); }
};

TEST (LayoutResult, PlaceLandsInEditorCoordinatesAndColoursTheSlider)
{
    halcyra_test::StubProcessor processor;
    Editor editor (processor);
    juce::Component panel, holder;
    juce::Slider slider;
    editor.addAndMakeVisible (panel);
    panel.setBounds (30, 40, 300, 200);
    panel.addAndMakeVisible (holder);
    holder.addAndMakeVisible (slider);

    // The first knob cell ends in -1 and the second in 3. The slider ends up with section colour
    // 3, so -1 reads as no colour and the search moves on to the next cell.
    const auto result = resultWith ({ { "knob", 50, 60, 20, 10, 2, 0, -1 }, { "knob", 0, 0, 1, 1, 2, 0, 3 }, { "plain", 10, 10, 5, 5 } });

    // Inside a child of the editor, the cell still lands where it is in the editor.
    result.place (holder, "knob", 2.0f);
    // The cell 50, 60, 20, 10 at scale 2 is 100, 120, 40, 20 in the editor. Less the panel's 30,
    // 40 offset, that leaves 70, 80 as the holder's position in its parent.
    EXPECT_EQ (holder.getBounds(), juce::Rectangle<int> (70, 80, 40, 20));
    EXPECT_EQ (editor.getLocalArea (&panel, holder.getBounds()), juce::Rectangle<int> (100, 120, 40, 20));
    // The colour comes from the first coloured cell of that name, on the first slider in reach.
    EXPECT_EQ ((int) slider.getProperties()[qm::props::arcColour], (int) qm::sectionColour (3).getARGB());

    juce::Slider direct;
    editor.addAndMakeVisible (direct);
    result.place (direct, "plain", 1.0f);
    EXPECT_EQ (direct.getBounds(), juce::Rectangle<int> (10, 10, 5, 5));
    EXPECT_FALSE (direct.getProperties().contains (qm::props::arcColour));

    result.place (direct, "missing", 1.0f);
    // A name with no cell gives empty bounds, so the widget collapses instead of keeping its old
    // place.
    EXPECT_EQ (direct.getBounds(), juce::Rectangle<int>());
}

// Each tag call removes the other kind of key. With an empty cell name, a parameter view falls
// back to its parameter id as the cell, while a secondary view keeps the cell present but empty.
TEST (LayoutResult, TaggingKeepsOnlyOneKindOfParameterKey)
{
    juce::Component widget;
    const auto& p = widget.getProperties();

    tagSecondaryView (widget, { "a", "b" }, {});
    EXPECT_FALSE (p.contains (qm::props::parameterID));
    ASSERT_TRUE (p[qm::props::parameterIDs].isArray());
    EXPECT_EQ (p[qm::props::parameterIDs].getArray()->size(), 2);
    EXPECT_EQ (p[qm::props::parameterIDs][1].toString(), "b");
    EXPECT_TRUE (p.contains (qm::props::layoutCell));
    EXPECT_EQ (p[qm::props::layoutCell].toString(), "");
    EXPECT_FALSE ((bool) p[qm::props::secondaryView]);

    tagParameterView (widget, "drift", {});
    EXPECT_FALSE (p.contains (qm::props::parameterIDs));
    EXPECT_EQ (p[qm::props::parameterID].toString(), "drift");
    EXPECT_EQ (p[qm::props::layoutCell].toString(), "drift");

    tagParameterView (widget, "h1pos", "h1-row0");
    EXPECT_EQ (p[qm::props::layoutCell].toString(), "h1-row0");

    tagSecondaryView (widget, { "h1rev" }, "h1-rev");
    EXPECT_FALSE (p.contains (qm::props::parameterID));
    EXPECT_EQ (p[qm::props::layoutCell].toString(), "h1-rev");
}
} // namespace
