/*
 * Checks the layout solver against descriptions worked out by hand. solve turns a Spec of nested
 * rows, columns and sections into a Result of named cells, section frames, page headers, captions
 * and warnings, each list in a fixed order. The table test compares all five lists field by field.
 * Other tests reuse the same table to check the bottom reserve, call placeNode directly to see how
 * rows and columns hand out spare space, and measure single sections to pin the per-span width of
 * each width class.
 */
#include "ui/Compat.h"
#include "ui/foundation/Fonts.h"
#include "ui/layout/LayoutSolver.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
using namespace qm::layout;
using Rect = juce::Rectangle<float>;

// Expected values for one solved cell. sizeClass, kind and colour are compared with the cell's
// sizeClass, widgetKind and colourIndex, and most cells expect -1 as their colour.
struct ExpectedCell
{
    const char* name;
    Rect bounds;
    int sizeClass;
    int kind;
    int colour;
};

struct ExpectedSection
{
    const char* id;
    Rect bounds;
    juce::StringArray parameterIds;
    // Name of the section's dice cell; it is empty in the pages case, where dice is turned off.
    const char* diceCell;
};

struct ExpectedHeader
{
    const char* id;
    Rect bounds;
    int colour;
};

struct ExpectedCaption
{
    const char* text;
    Rect bounds;
};

// One description and everything it must solve to, worked out by hand.
struct SolveCase
{
    const char* name;
    // Called anew by every test that walks the table, so each solve starts from a freshly built
    // Spec.
    std::function<Spec()> describe;
    int width, height;
    std::vector<ExpectedCell> cells;
    std::vector<ExpectedSection> sections;
    std::vector<ExpectedHeader> headers;
    std::vector<ExpectedCaption> captions;
    juce::StringArray warnings;
};

// Takes the size class first and the width class second, to match how the table reads; Band itself
// takes the width class last.
Band band (int sizeClass, int widthClass, std::initializer_list<BandItem> items)
{
    return Band (sizeClass, items, widthClass);
}

// A negative colour asks for a round header. In the pages case, a page given -1 is reported with
// colour index 0 on both its header and its cells.
Page page (const char* id, int colour, std::vector<Band> bands)
{
    Page p;
    p.id = id;
    p.title = juce::String (id).toUpperCase();
    p.colourIndex = colour;
    p.roundHeader = colour < 0;
    p.bands = std::move (bands);
    return p;
}

Spec titleOnly()
{
    Spec spec;
    spec.title = "Mix";
    spec.wideLeft = true;
    return spec;
}

Spec twoKnobs()
{
    Spec spec;
    // Two span-1 knobs in width class 0 measure 2 x 112 + 24 = 248, which is the expected section
    // width, and the canvas is 12 + 248 + 12 = 272.
    spec.roots = { Node::section ("s", "Section", { band (0, 0, { { "a", 1, 0 }, { "b", 1, 0 } }) }) };
    return spec;
}

Spec stripBesideKnob()
{
    // Class-1 span units are 84 wide, so the strip measures 2 x 84 + 24 = 192 and the knob section
    // 64 + 24 = 88. Growing by 64 makes each of the strip's two spans 116 wide, which is the width
    // of the Why caption.
    auto strip = Node::section ("strip", "Strip", { band (3, 1, { { "x", 1, 2 }, { "y", 1, 1, "Why" } }) });
    // Only the strip may grow, so the row's spare space goes to it alone.
    strip.grow = true;
    Spec spec;
    spec.wideRight = true;
    spec.roots = { Node::row ({ strip, Node::section ("knob", "Knob", { band (2, 2, { { "k", 1, 0 } }) }) }) };
    return spec;
}

Spec pages()
{
    auto paged = Node::section ("pg", "Pages", {});
    // With dice off, the section gets no $dice cell and an empty diceCell.
    paged.dice = false;
    paged.pages = { page ("p1", -1, { band (2, 2, { { "p1a", 1, 0 } }) }),
                    page ("p2", 4, { band (2, 2, { { "p2a", 1, 0 } }), band (3, 0, { { "p2b", 1, 2 } }) }) };
    // The header control is 14 wide and comes out as a 14 by 14 cell at the right of the second
    // page header.
    paged.pages[1].headerControls = { { "ctl", {}, false, 14 } };
    Spec spec;
    spec.roots = { paged };
    return spec;
}

Spec alignedCaptions()
{
    Spec spec;
    // Both items ask for aligned captions: A's caption sits 7 below its cell (105.5 to 112.5) and
    // B's sits directly above its cell, both 14 high.
    spec.roots = { Node::section ("c", "Captions", { band (2, 2, { { "a", 1, 1, "A", true } }),
                                                   band (0, 0, { { "b", 1, 2, "B", true } }) }) };
    return spec;
}

Spec sourceAndWork()
{
    Spec spec;
    // The flex item produces no cell of its own; a, name and lab each get one inside the source
    // bar.
    spec.sourceItems = { { "a", "<", 8, 24.0f, 60 },
                         { "flex", {}, 11, 0.0f, 8 },
                         { "name", "Name", 1, 0.0f, 100 },
                         { "lab", "Label", 7, 40.0f, 60 } };
    spec.workHeight = 100;
    // sq comes out square at the work height, 106 by 106. rest, whose last field is 2, is cut into
    // rest/0 and rest/1, each 51 high: 51 + 4 + 51 = 106.
    spec.workColumns = { { 1, "sq", 0.0f, true, 0 }, { 0, "rest", 0.0f, false, 2 } };
    return spec;
}

Spec warningsInOrder()
{
    Spec spec;
    spec.roots = { Node::row ({ Node::section ("tall", "Tall", { band (0, 0, { { "t1", 1, 0 } }), band (0, 0, { { "t2", 1, 0 } }) }),
                                Node::section ("short", "Short", { band (3, 1, { { "s1", 1, 2 } }) }) }) };
    spec.workHeight = 50;
    // A fixed width of 500 in a work area 256 wide: the cell keeps its 500, and only a warning
    // marks the overflow.
    spec.workColumns = { { 0, "w", 500.0f, false, 0 } };
    return spec;
}

// A band without span units and a row whose sharing members are empty: no division by zero
// reaches a rectangle, and the rest of the layout is where it would be anyway.
Spec emptyThings()
{
    // Growing columns with no children. The two of them still take the row's 96 spare units (200 -
    // 88 - 2 x 8) between them, which puts k at 12 + 96 + 16 = 124.
    auto grower = [] { auto c = Node::column ({}); c.grow = true; return c; };
    Spec spec;
    // z spans 0 units, so it comes out 0 wide and its band is reported in a warning instead of
    // being divided by zero.
    spec.roots = { Node::section ("e", "Empty", { band (3, 0, { { "z", 0, 2 } }) }),
                   Node::column ({ Node::row ({ grower(), grower(), Node::section ("k", "K", { band (2, 2, { { "k", 1, 0 } }) }) }) }) };
    return spec;
}

const std::vector<SolveCase>& solveCases()
{
    // Built once on first use and shared by every test that walks the table.
    static const std::vector<SolveCase> cases {
        { "empty", [] { return Spec(); }, 224, 88, {}, {}, {}, {}, {} },

        // 198 + (3 x 0.66 x 13 x 1.08 + 46 + 8) + 8 + 40 = 327.8
        { "title only", titleOnly, 328, 88, {}, {}, {}, {}, {} },

        { "one section of two knobs", twoKnobs, 272, 232,
          { { "a", { 24, 75, 112, 104 }, 0, 0, -1 },
            { "b", { 136, 75, 112, 104 }, 0, 0, -1 },
            { "s$dice", { 230, 51, 18, 18 }, 3, 3, -1 } },
          { { "s", { 12, 48, 248, 146 }, { "a", "b" }, "s$dice" } },
          {}, {}, {} },

        // The strip takes the row's 64 spare units and shares them over its span units; the
        // knob band beside it keeps its natural width.
        { "strip beside a knob band", stripBesideKnob, 376, 200,
          { { "x", { 28, 99, 108, 24 }, 3, 2, -1 },
            { "y", { 144, 105, 108, 26 }, 3, 1, -1 },
            { "strip$dice", { 238, 51, 18, 18 }, 3, 3, -1 },
            { "k", { 288, 73, 64, 76 }, 2, 0, -1 },
            { "knob$dice", { 334, 51, 18, 18 }, 3, 3, -1 } },
          { { "strip", { 12, 48, 256, 114 }, { "x", "y" }, "strip$dice" },
            { "knob", { 276, 48, 88, 114 }, { "k" }, "knob$dice" } },
          {},
          { { "Why", { 140, 91, 116, 14 } } },
          {} },

        // Only the first page's bands count towards the height; the second page's larger band
        // still widens every page.
        { "pages", pages, 272, 208,
          { { "p1", { 28, 74, 104, 16 }, 3, 7, -1 },
            { "p1a", { 48, 95, 64, 60 }, 2, 0, 0 },
            { "p2", { 140, 74, 88, 16 }, 3, 7, -1 },
            { "ctl", { 230, 75, 14, 14 }, 3, 3, -1 },
            { "p2a", { 160, 95, 64, 60 }, 2, 0, 4 },
            { "p2b", { 140, 169, 104, 24 }, 3, 2, 4 } },
          { { "pg", { 12, 48, 248, 122 }, { "p1", "p1a", "p2", "ctl", "p2a", "p2b" }, "" } },
          { { "p1", { 28, 74, 104, 16 }, 0 }, { "p2", { 140, 74, 88, 16 }, 4 } },
          {}, {} },

        { "captions aligned to the knob line", alignedCaptions, 224, 304,
          { { "a", { 84, 79.5f, 56, 26 }, 2, 1, -1 },
            { "b", { 60, 171.5f, 104, 24 }, 0, 2, -1 },
            { "c$dice", { 182, 51, 18, 18 }, 3, 3, -1 } },
          { { "c", { 12, 48, 200, 218 }, { "a", "b" }, "c$dice" } },
          {},
          { { "A", { 80, 112.5f, 64, 14 } }, { "B", { 56, 157.5f, 112, 14 } } },
          {} },

        { "source bar and work area", sourceAndWork, 224, 248,
          { { "$source", { 12, 48, 200, 40 }, 3, 4, -1 },
            { "a", { 20, 56, 24, 24 }, 3, 8, -1 },
            { "name", { 106, 56, 54, 24 }, 3, 1, -1 },
            { "lab", { 164, 60, 40, 16 }, 3, 7, -1 },
            { "$work", { 12, 96, 200, 106 }, 3, 4, -1 },
            { "sq", { 12, 96, 106, 106 }, 3, 4, -1 },
            { "rest", { 126, 96, 86, 106 }, 3, 4, -1 },
            { "rest/0", { 126, 96, 86, 51 }, 3, 4, -1 },
            { "rest/1", { 126, 151, 86, 51 }, 3, 4, -1 } },
          {}, {}, {}, {} },

        { "warnings in the order they are found", warningsInOrder, 280, 392,
          { { "$work", { 12, 48, 256, 54 }, 3, 4, -1 },
            { "w", { 12, 48, 500, 54 }, 3, 4, -1 },
            { "t1", { 25, 134, 112, 104 }, 0, 0, -1 },
            { "t2", { 25, 238, 112, 104 }, 0, 0, -1 },
            { "tall$dice", { 120, 113, 18, 18 }, 3, 3, -1 },
            { "s1", { 174, 226, 78, 24 }, 3, 2, -1 },
            { "short$dice", { 238, 113, 18, 18 }, 3, 3, -1 } },
          { { "tall", { 12, 110, 138, 244 }, { "t1", "t2" }, "tall$dice" },
            { "short", { 158, 110, 110, 244 }, { "s1" }, "short$dice" } },
          {}, {},
          { "Unbalanced band: short 76 of 244", "Workspace narrower than its fixed parts", "short: vertical slack >48" } },

        { "empty band and empty row", emptyThings, 224, 288,
          { { "z", { 28, 83, 0, 24 }, 3, 2, -1 },
            { "e$dice", { 182, 51, 18, 18 }, 3, 3, -1 },
            { "k", { 136, 162, 64, 76 }, 2, 0, -1 },
            { "k$dice", { 182, 141, 18, 18 }, 3, 3, -1 } },
          { { "e", { 12, 48, 200, 82 }, { "z" }, "e$dice" },
            { "k", { 124, 138, 88, 112 }, { "k" }, "k$dice" } },
          {}, {},
          { "Empty band at 24, 75", "Row whose sharing members are all empty" } },
    };
    return cases;
}

// Compares each edge within 1e-4, so half-unit positions such as 79.5 pass despite float rounding.
void expectRect (const Rect& actual, const Rect& expected, const juce::String& what)
{
    constexpr float tolerance = 1.0e-4f;
    EXPECT_NEAR (actual.getX(), expected.getX(), tolerance) << what;
    EXPECT_NEAR (actual.getY(), expected.getY(), tolerance) << what;
    EXPECT_NEAR (actual.getWidth(), expected.getWidth(), tolerance) << what;
    EXPECT_NEAR (actual.getHeight(), expected.getHeight(), tolerance) << what;
}

TEST (LayoutSolver, SolvesHandWorkedDescriptions)
{
    for (const auto& c : solveCases())
    {
        SCOPED_TRACE (c.name);
        const auto result = solve (c.describe());

        EXPECT_EQ (result.width, c.width);
        EXPECT_EQ (result.height, c.height);

        // Cells are compared by their position in the list, so the order the solver emits them in
        // is part of what is checked.
        ASSERT_EQ (result.cells.size(), c.cells.size());
        for (size_t i = 0; i < c.cells.size(); ++i)
        {
            const auto& cell = result.cells[i];
            const auto& expected = c.cells[i];
            EXPECT_EQ (cell.name, juce::String (expected.name));
            expectRect (cell.bounds(), expected.bounds, expected.name);
            EXPECT_EQ (cell.sizeClass, expected.sizeClass) << expected.name;
            EXPECT_EQ (cell.widgetKind, expected.kind) << expected.name;
            EXPECT_EQ (cell.colourIndex, expected.colour) << expected.name;
        }

        ASSERT_EQ (result.sections.size(), c.sections.size());
        for (size_t i = 0; i < c.sections.size(); ++i)
        {
            const auto& section = result.sections[i];
            EXPECT_EQ (section.id, juce::String (c.sections[i].id));
            expectRect (section.bounds, c.sections[i].bounds, section.id);
            EXPECT_EQ (section.parameterIds, c.sections[i].parameterIds) << section.id;
            EXPECT_EQ (section.diceCell, juce::String (c.sections[i].diceCell)) << section.id;
        }

        ASSERT_EQ (result.pageHeaders.size(), c.headers.size());
        for (size_t i = 0; i < c.headers.size(); ++i)
        {
            EXPECT_EQ (result.pageHeaders[i].id, juce::String (c.headers[i].id));
            expectRect (result.pageHeaders[i].bounds, c.headers[i].bounds, c.headers[i].id);
            EXPECT_EQ (result.pageHeaders[i].colourIndex, c.headers[i].colour);
        }

        ASSERT_EQ (result.captions.size(), c.captions.size());
        for (size_t i = 0; i < c.captions.size(); ++i)
        {
            EXPECT_EQ (result.captions[i].text, juce::String (c.captions[i].text));
            expectRect (result.captions[i].bounds, c.captions[i].bounds, c.captions[i].text);
        }

        // Warnings are compared as a whole array, order included.
        EXPECT_EQ (result.warnings, c.warnings);
    }
}

// For every case with sections, the lowest section bottom sits exactly 38 above the canvas height.
// In the two-knob case that is 48 + 146 = 194, and 232 - 38 = 194.
TEST (LayoutSolver, LastRootEndsAboveTheBottomReserve)
{
    for (const auto& c : solveCases())
    {
        if (c.sections.empty())
            continue;
        SCOPED_TRACE (c.name);
        const auto result = solve (c.describe());
        float bottom = 0.0f;
        for (const auto& section : result.sections)
            bottom = std::max (bottom, section.bounds.getBottom());
        EXPECT_FLOAT_EQ (bottom, (float) result.height - 38.0f);
    }
}

// Rows share spare width in proportion to the sharing members' widths, ties to even, and the
// last sharing member takes the remainder; columns share spare height equally.
TEST (LayoutSolver, RowsAndColumnsShareSpareSpace)
{
    struct ShareCase
    {
        int kind;
        std::vector<float> sizes;
        std::vector<bool> grow;
        float spare;
        std::vector<float> extra;
    };
    // 10 over 100 and 200 gives 3.33, kept as 3, and the last member takes the remaining 7. 10
    // over 100, 100 and 200 gives 2.5 to each of the first two, which ties to 2, and the last
    // takes 6. A lone grower takes all 10. The column hands out 3, 3 and 4 even though only its
    // middle member grows.
    const std::vector<ShareCase> cases {
        { Node::rowKind, { 100, 200 }, { false, false }, 10, { 3, 7 } },
        { Node::rowKind, { 100, 100, 200 }, { false, false, false }, 10, { 2, 2, 6 } },
        { Node::rowKind, { 100, 100, 200 }, { false, true, false }, 10, { 0, 10, 0 } },
        { Node::rowKind, { 100, 200 }, { false, false }, -10, { -3, -7 } },
        { Node::columnKind, { 50, 60, 70 }, { false, true, false }, 10, { 3, 3, 4 } },
    };

    for (const auto& c : cases)
    {
        Node container;
        container.kind = c.kind;
        float total = 0.0f;
        for (size_t i = 0; i < c.sizes.size(); ++i)
        {
            // Sections with hand-set sizes, so their placed bounds show the shares.
            auto child = Node::section ("c" + juce::String ((int) i), {}, {});
            child.dice = false;
            child.grow = c.grow[i];
            child.width = child.height = c.sizes[i];
            // Mirrors the container's natural length: the sizes plus an 8-unit gap before every
            // member but the first.
            total += c.sizes[i] + (i > 0 ? 8.0f : 0.0f);
            container.children.push_back (child);
        }
        const bool row = c.kind == Node::rowKind;
        container.width = row ? total : 300.0f;
        container.height = row ? 300.0f : total;

        Result result;
        // The container gets its natural size plus the spare along its main axis only, so every
        // child's cross size must come out as the full 300.
        placeNode (result, container, { 0, 0, container.width + (row ? c.spare : 0), container.height + (row ? 0 : c.spare) });

        ASSERT_EQ (result.sections.size(), c.sizes.size());
        float along = 0.0f;
        for (size_t i = 0; i < c.sizes.size(); ++i)
        {
            const auto& b = result.sections[i].bounds;
            EXPECT_FLOAT_EQ ((row ? b.getWidth() : b.getHeight()) - c.sizes[i], c.extra[i]) << i;
            EXPECT_FLOAT_EQ (row ? b.getX() : b.getY(), along) << i;
            EXPECT_FLOAT_EQ (row ? b.getHeight() : b.getWidth(), 300.0f) << i;
            // Each member must start right after the previous one plus the 8-unit gap, so spare
            // space that is lost or counted twice shows up as a shifted start.
            along += (row ? b.getWidth() : b.getHeight()) + 8.0f;
        }
    }
}

// The title strip fills from the right: dice, selection, then the buttons from last to first,
// each sized by its text in the interface's regular face.
TEST (LayoutSolver, TitleStripAndDescription)
{
    // Measures text the way the expected widths are built, in the regular face at 10.5.
    const auto textWidth = [] (const juce::String& text)
    { return qm::compat::getStringWidth (qm::makeFont (qm::regularTypeface(), 10.5f, 0), text); };

    auto section = Node::section ("s", "S", { band (0, 0, { { "a", 3, 0 } }) }, "Some words");
    section.headerSelection = Selection { 0, "sel", { "Play", "Mix" }, 0 };
    // The third field on stop sets it apart: it comes out with widget kind 9, like the selection,
    // while go gets 3.
    section.headerButtons = { { "go", "Go" }, { "stop", "Stop", true } };
    Spec spec;
    spec.roots = { section };
    const auto result = solve (spec);

    // 336 + 24 wide and 84 + 104 high: the description reserves its 48-unit cell.
    EXPECT_EQ (result.width, 384);
    EXPECT_EQ (result.height, 280);
    const auto* description = result.findCell ("Some words");
    ASSERT_NE (description, nullptr);
    expectRect (description->bounds(), { 24, 72, 336, 48 }, "description");
    // The band starts at 123, three units below the description's bottom edge at 72 + 48 = 120.
    expectRect (result.findCell ("a")->bounds(), { 24, 123, 336, 104 }, "band under the description");

    // Starts from the section's right edge at 12 + 360, less its 12-unit inset and the 18-unit
    // dice.
    float right = 12.0f + 360.0f - 12.0f - 18.0f;
    expectRect (result.findCell ("s$dice")->bounds(), { right, 51, 18, 18 }, "dice");
    // Each choice takes its text width plus 24, but no less than 16, and the selection's width is
    // the sum over all its choices.
    const float selection = std::max (textWidth ("Play") + 24.0f, 16.0f) + std::max (textWidth ("Mix") + 24.0f, 16.0f);
    right -= 4.0f + selection;
    expectRect (result.findCell ("sel")->bounds(), { right, 51, selection, 20 }, "selection");
    EXPECT_EQ (result.findCell ("sel")->widgetKind, 9);
    const float stop = textWidth ("Stop") + 14.0f;
    right -= 3.0f + stop;
    expectRect (result.findCell ("stop")->bounds(), { right, 51, stop, 20 }, "stop");
    EXPECT_EQ (result.findCell ("stop")->widgetKind, 9);
    const float go = textWidth ("Go") + 14.0f;
    right -= 3.0f + go;
    expectRect (result.findCell ("go")->bounds(), { right, 51, go, 20 }, "go");
    EXPECT_EQ (result.findCell ("go")->widgetKind, 3);

    // Parameter ids follow placement order: the description, then the band cells, then the header
    // strip from right to left, so stop comes before go.
    EXPECT_EQ (result.sections[0].parameterIds, juce::StringArray ({ "Some words", "a", "sel", "stop", "go" }));
}

// A section defaults to dice on, grow off and no description, and a row carries only its children.
// Copying must carry the optional selection over, and assigning a section without one must clear
// it.
TEST (LayoutModel, FactoriesAndCopies)
{
    const auto section = Node::section ("id", "Title", { Band (1, { { "k", 1, 0 } }, 1) });
    EXPECT_EQ (section.kind, Node::sectionKind);
    EXPECT_TRUE (section.dice);
    EXPECT_FALSE (section.grow);
    EXPECT_TRUE (section.description.isEmpty());

    const auto row = Node::row ({ section, section });
    EXPECT_EQ (row.kind, Node::rowKind);
    EXPECT_EQ (row.children.size(), 2u);
    EXPECT_TRUE (row.id.isEmpty() && row.title.isEmpty() && row.bands.empty());
    EXPECT_EQ (Node::column ({ section }).kind, Node::columnKind);

    auto withSelection = section;
    withSelection.headerSelection = Selection { 0, "sel", { "A" }, 0 };
    const auto copy = withSelection;
    ASSERT_TRUE (copy.headerSelection.has_value());
    EXPECT_EQ (copy.headerSelection->choices, juce::StringArray ({ "A" }));
    withSelection = section;
    EXPECT_FALSE (withSelection.headerSelection.has_value());
}

TEST (LayoutModel, WidthClassesOtherThanZeroAndTwoMeasure84PerSpan)
{
    // Classes 0 and 2 have their own span widths of 112 and 64. Every other class, whether
    // negative or out of range, uses 84, and the section adds 24 to the band width.
    for (const auto& [widthClass, unit] : std::vector<std::pair<int, float>> { { 0, 112 }, { 1, 84 }, { 2, 64 }, { 3, 84 }, { -1, 84 }, { 9, 84 } })
    {
        auto node = Node::section ("s", {}, { Band (3, { { "a", 2, 2 } }, widthClass) });
        node.measure();
        EXPECT_FLOAT_EQ (node.width, 2.0f * unit + 24.0f) << widthClass;
        // A size-class-3 band measures 76 high whatever its width class.
        EXPECT_FLOAT_EQ (node.height, 76.0f) << widthClass;
    }
}
} // namespace
