#pragma once

// The layout description: plain value records that an editor writes to describe its window, and
// that the solver turns into named, placed cells. All geometry is in layout units (pixels of the
// unscaled editor). Message thread only, like everything that builds or reads a layout.

#include <juce_core/juce_core.h>

#include <initializer_list>
#include <optional>
#include <vector>

namespace qm::layout
{
// Widget kinds: one numbering shared by band items, source items and result cells. In a band,
// fill and fillToo take the whole cell (knobs), tall is a 26-unit control and every other kind
// a 24-unit one. In the source bar each kind picks the widget named here; the kinds not named
// (0, 2, 8, 10, 12) are text buttons there. The solver gives control, label, pageHeader and
// selection to the cells it makes itself.
namespace widgetKinds
{
constexpr int fill = 0;
constexpr int tall = 1;           // in the source bar: a combo box when it has choices
constexpr int control = 3;        // dice cells, page header controls, section header buttons
constexpr int label = 4;          // "$source", "$work", work columns, description cells
constexpr int choices = 5;        // a row of choice buttons, one selected
constexpr int toggles = 6;        // a row of choice buttons as independent toggles
constexpr int pageHeader = 7;     // in the source bar: a coloured label, 16 high
constexpr int selection = 9;      // section header selections
constexpr int spacer = 11;        // source bar only: takes its width, makes no cell
constexpr int fillToo = 12;
constexpr int icon = 13;
}

// One cell of a band. `widgetKind` is one of widgetKinds.
struct BandItem
{
    juce::String id;
    int span = 1;
    int widgetKind = 0;
    juce::String caption;
    bool alignToKnob = false;
};

// One row of cells. Size classes 0, 1, 2 are the large, medium and small knob rows; 3 (and any
// other value) is a 40-unit strip whose items stretch. Width class 0 gives 112 units per span,
// 2 gives 64, anything else 84.
struct Band
{
    Band() = default;
    Band (int sizeClass, std::initializer_list<BandItem> items, int widthClass);

    int sizeClass = 0;
    std::vector<BandItem> items;
    int widthClass = 0;
};

// A control in a section's title strip (id, text, isSelection) or next to a page header (id, size).
struct HeaderControl
{
    juce::String id;
    juce::String text;
    bool isSelection = false;
    int size = 0;
};

// The choices of a selection bar.
struct Selection
{
    int tag = 0;
    juce::String id;
    juce::StringArray choices;
    int selected = 0;
};

// One page of a paged section; a negative colour index means the page's position.
struct Page
{
    juce::String id;
    juce::String title;
    std::vector<Band> bands;
    int colourIndex = -1;
    std::vector<HeaderControl> headerControls;
    bool roundHeader = false;
};

// One item of the source bar; a width of 0 or less makes it flexible.
struct SourceItem
{
    juce::String id;
    juce::String text;
    int kind = 0;
    float width = 0.0f;
    int minWidth = 0;
    juce::StringArray choices;
    int colour = -1;
};

// One column of the work area; a width of 0 or less makes it flexible.
struct WorkColumn
{
    int tag = 0;
    juce::String name;
    float width = 0.0f;
    bool square = false;
    int rows = 0;
};

// One node of the description tree: a section (kind 0), a row (1) or a column (2).
struct Node
{
    enum Kind
    {
        sectionKind = 0,
        rowKind = 1,
        columnKind = 2
    };

    static Node section (const juce::String& id,
                         const juce::String& title,
                         const std::initializer_list<Band>& bands,
                         const juce::String& description = {});
    static Node row (std::initializer_list<Node> children);
    static Node column (std::initializer_list<Node> children);

    // Writes width, height and (for paged sections) pageWidth of this node and all below it.
    void measure();

    // True when this node or any node below it takes a share of a row's spare width.
    bool grows() const;

    int kind = sectionKind;
    juce::String id;
    juce::String title;
    juce::String description;
    std::vector<Band> bands;
    std::vector<Page> pages;
    std::vector<HeaderControl> headerButtons;
    std::vector<Node> children;
    bool grow = false;
    bool dice = true;
    float width = 0.0f;
    float height = 0.0f;
    float pageWidth = 0.0f;
    std::optional<Selection> headerSelection;
};

// The whole description of an editor's window.
struct Spec
{
    juce::String title;
    std::vector<Node> roots;
    bool wideLeft = false;
    bool wideRight = false;
    int sourceWidth = 0;
    int workHeight = 0;
    std::vector<SourceItem> sourceItems;
    std::vector<WorkColumn> workColumns;
};
} // namespace qm::layout
