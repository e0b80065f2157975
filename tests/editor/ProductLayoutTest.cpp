#include "editor/SamplerHalcyraEditor.h"

#include <gtest/gtest.h>

namespace
{
using sampler_halcyra::SamplerHalcyraEditor;

// Every cell the product editor asks the layout for.
juce::StringArray cellsTheEditorNeeds()
{
    juce::StringArray names { "mode", "drift", "travel", "blend", "key", "scale", "wander", "root",
                              "feedback", "erode", "attack", "release", "velsens", "tune", "seed",
                              "wow", "tone", "spread", "space", "size", "volume",
                              "heads-page", "$source", "$work", "heads-orbit", "heads-view",
                              "src-prev", "src-name", "src-next", "src-dice", "src-clear", "src-load", "clear" };
    for (auto* section : { "motion", "harmony", "heads", "memory", "play", "output" })
        names.add (juce::String (section) + "$dice");
    for (int head = 0; head < 6; ++head)
    {
        names.add ("head" + juce::String (head + 1));
        for (int row = 0; row < 4; ++row)
            names.add (SamplerHalcyraEditor::headRowCell (head, row));
        names.add ("h" + juce::String (head + 1) + "-rev");
    }
    return names;
}

TEST (ProductLayout, SolvesToItsDesignSizeWithoutWarnings)
{
    const auto layout = SamplerHalcyraEditor::makeEditorLayout();
    EXPECT_EQ (layout.width, 944);
    EXPECT_EQ (layout.height, 808);
    EXPECT_TRUE (layout.warnings.isEmpty()) << layout.warnings.joinIntoString ("\n");
}

// Cells whose rectangles follow from the band spans and size classes, worked out by hand: the
// source bar and the 206-unit work area (200 plus the height slack of 6) put the top row at
// y 310; the motion and harmony column is 360 wide and the heads section takes the row's spare
// 144 units (552 wide at x 380); its six 88-unit pages share 4 units of slack as gaps of 0.8.
TEST (ProductLayout, BandCellsFollowTheirSpansAndSizeClasses)
{
    const auto layout = SamplerHalcyraEditor::makeEditorLayout();
    const struct { const char* name; float x, y, w, h; int sizeClass, kind, colour; } expected[] = {
        { "mode", 28.0f, 342.0f, 328.0f, 24.0f, 3, 5, -1 },     // one span of 3 x 112, a 24-unit control in the 40 strip
        { "key", 28.0f, 536.0f, 104.0f, 26.0f, 3, 1, -1 },      // span 1 of 3 in 336: 112, at the strip's foot below its caption
        { "scale", 140.0f, 536.0f, 216.0f, 26.0f, 3, 1, -1 },   // span 2: 224
        { "h1-row0", 404.0f, 354.4f, 64.0f, 60.0f, 2, 0, 0 },   // a 64-unit knob centred in its page, 60 high in a page
        { "h1-rev", 396.0f, 605.6f, 80.0f, 24.0f, 3, 6, 0 },    // the strip below four rows of 60 + 0.8
    };
    for (const auto& e : expected)
    {
        SCOPED_TRACE (e.name);
        const auto* cell = layout.findCell (e.name);
        ASSERT_NE (cell, nullptr);
        EXPECT_NEAR (cell->x, e.x, 0.01f);
        EXPECT_NEAR (cell->y, e.y, 0.01f);
        EXPECT_NEAR (cell->w, e.w, 0.01f);
        EXPECT_NEAR (cell->h, e.h, 0.01f);
        EXPECT_EQ (cell->sizeClass, e.sizeClass);
        EXPECT_EQ (cell->widgetKind, e.kind);
        EXPECT_EQ (cell->colourIndex, e.colour);
    }
}

TEST (ProductLayout, HasEveryCellTheEditorNeedsOnce)
{
    const auto layout = SamplerHalcyraEditor::makeEditorLayout();
    for (const auto& name : cellsTheEditorNeeds())
    {
        const auto count = std::count_if (layout.cells.begin(), layout.cells.end(),
                                          [&] (const auto& cell) { return cell.name == name; });
        EXPECT_EQ (count, 1) << name;
    }
    EXPECT_EQ (layout.findCell ("src-flex"), nullptr) << "the spacer has no cell";
    EXPECT_EQ ((int) layout.cells.size(), cellsTheEditorNeeds().size());
    EXPECT_EQ (layout.pageHeaders.size(), 6u);
    EXPECT_EQ (layout.captions.size(), 2u);
}

TEST (ProductLayout, NoTwoCellsOverlapAndAllLieInTheWindow)
{
    const auto layout = SamplerHalcyraEditor::makeEditorLayout();
    const juce::Rectangle<float> window (0.0f, 0.0f, (float) layout.width, (float) layout.height);

    // The source bar and the work area hold their items and columns; every other cell stands alone.
    std::vector<const qm::layout::Cell*> leaves;
    for (const auto& cell : layout.cells)
    {
        EXPECT_TRUE (window.contains (cell.bounds())) << cell.name;
        EXPECT_GT (cell.w, 0.0f) << cell.name;
        EXPECT_GT (cell.h, 0.0f) << cell.name;
        if (cell.name != "$source" && cell.name != "$work")
            leaves.push_back (&cell);
    }
    for (size_t i = 0; i < leaves.size(); ++i)
        for (size_t j = i + 1; j < leaves.size(); ++j)
            EXPECT_FALSE (leaves[i]->bounds().intersects (leaves[j]->bounds()))
                << leaves[i]->name << " overlaps " << leaves[j]->name;

    for (const auto& section : layout.sections)
        for (const auto& id : section.parameterIds)
            EXPECT_TRUE (section.bounds.contains (layout.findCell (id)->bounds())) << id << " in " << section.id;
}

TEST (ProductLayout, SectionsCollectTheirCellsForTheDice)
{
    const auto layout = SamplerHalcyraEditor::makeEditorLayout();
    struct Expected { const char* id; juce::StringArray cells; };
    const Expected expected[] {
        { "motion", { "mode", "drift", "travel", "blend" } },
        { "harmony", { "key", "scale", "wander", "root" } },
        { "memory", { "feedback", "erode" } },
        { "play", { "attack", "release", "velsens", "tune", "seed" } },
        { "output", { "wow", "tone", "spread", "space", "size", "volume" } },
    };
    ASSERT_EQ (layout.sections.size(), 6u);
    for (const auto& e : expected)
    {
        const auto section = std::find_if (layout.sections.begin(), layout.sections.end(),
                                           [&] (const auto& s) { return s.id == e.id; });
        ASSERT_NE (section, layout.sections.end()) << e.id;
        EXPECT_EQ (section->parameterIds, e.cells) << e.id;
        EXPECT_EQ (section->diceCell, juce::String (e.id) + "$dice");
    }

    // The heads section holds its six pages (header, four rows, reverse each) and the selection.
    const auto& heads = layout.sections[2];
    EXPECT_EQ (heads.id, "heads");
    EXPECT_EQ (heads.parameterIds.size(), 6 * 6 + 1);
    EXPECT_EQ (heads.parameterIds[0], "head1");
    EXPECT_EQ (heads.parameterIds[heads.parameterIds.size() - 1], "heads-page");
    for (int head = 0; head < 6; ++head)
        for (int row = 0; row < 4; ++row)
            EXPECT_EQ (layout.findCell (SamplerHalcyraEditor::headRowCell (head, row))->colourIndex, head);
}

TEST (ProductLayout, WorkAreaAndSourceBar)
{
    const auto layout = SamplerHalcyraEditor::makeEditorLayout();
    const auto work = layout.findCell ("$work")->bounds();
    const auto orbit = layout.findCell ("heads-orbit")->bounds();
    const auto view = layout.findCell ("heads-view")->bounds();
    EXPECT_EQ (orbit.getWidth(), orbit.getHeight());
    EXPECT_EQ (orbit.getHeight(), work.getHeight());
    EXPECT_EQ (view.getX(), orbit.getRight() + 8.0f);
    EXPECT_EQ (view.getRight(), work.getRight());

    const auto bar = layout.findCell ("$source")->bounds();
    EXPECT_EQ (layout.findCell ("clear")->bounds().getRight(), bar.getRight() - 8.0f);
    EXPECT_EQ (layout.findCell ("src-prev")->bounds().getX(), bar.getX() + 8.0f);

    const auto items = SamplerHalcyraEditor::makeSourceItems();
    ASSERT_EQ (items.size(), 8u);
    EXPECT_EQ (items[6].id, "src-flex");
    EXPECT_EQ (items[6].kind, 11);
}
} // namespace
