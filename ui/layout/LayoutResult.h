#pragma once

// A solved layout: the design size of the window and every named cell, section, page header and
// caption, in layout units. An editor keeps one for its lifetime, places its widgets by cell name
// and paints the static decoration (section cards, page dividers, page header pills, captions).
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace qm::layout
{
struct Section
{
    juce::String id;
    juce::String title;
    juce::Rectangle<float> bounds; // the area the section was placed in
    float height = 0.0f;           // its measured height
    juce::StringArray parameterIds; // every cell placed in the section but its dice cell
    juce::String diceCell;          // empty when the section has no dice
};

struct Cell
{
    juce::String name;
    float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
    int sizeClass = 3;
    int widgetKind = 0;
    int colourIndex = -1;

    juce::Rectangle<float> bounds() const { return { x, y, w, h }; }
};

struct PageHeader
{
    juce::String id;
    juce::String title;
    juce::Rectangle<float> bounds;
    int colourIndex = 0;
    bool roundHeader = false;
};

struct Caption
{
    juce::String text;
    juce::Rectangle<float> bounds;
};

class Result
{
public:
    Result() = default;
    Result (Result&& other) noexcept;
    Result& operator= (Result&& other) noexcept;
    Result (const Result&) = delete;
    Result& operator= (const Result&) = delete;

    // The first cell of that name, or null.
    const Cell* findCell (const juce::String& name) const;

    // The cell's rectangle in editor pixels at this scale, edges rounded; empty for an unknown name.
    juce::Rectangle<int> boundsOf (const juce::String& name, float scale) const;

    // Sets the component's bounds to the cell (converted into its parent's space when the parent
    // is not the editor itself) and, for a coloured cell, gives its slider the section colour.
    void place (juce::Component& component, const juce::String& name, float scale) const;

    // Draws the section cards, page dividers, page header pills and captions. `isPageOn` says
    // which page headers are lit; when empty every one is.
    void paint (juce::Graphics& g, float scale, const std::function<bool (const juce::String&)>& isPageOn) const;

    int width = 0;
    int height = 0;
    std::vector<Section> sections;
    std::vector<Cell> cells;
    juce::StringArray warnings;
    std::vector<PageHeader> pageHeaders;
    std::vector<Caption> captions;
};

// Marks a widget that edits one parameter, for the section dice to collect.
void tagParameterView (juce::Component& component, const juce::String& parameterId, const juce::String& cellName);

// Marks a widget that edits several parameters (a row of toggles).
void tagSecondaryView (juce::Component& component, const juce::StringArray& parameterIds, const juce::String& cellName);
} // namespace qm::layout
