/*
 * Holds a solved layout and serves it to an editor: placing widgets by cell name, painting the
 * section cards, page dividers, page header pills and captions, and tagging widgets with the
 * parameters they show. Cells and sections are in layout units; place and paint multiply by the
 * editor's scale, and place also converts to the widget's parent's coordinates and passes a cell's
 * section colour on to a slider. Painting runs in a fixed order, cards first, so dividers, headers
 * and captions land on top.
 */
#include "ui/layout/LayoutResult.h"

#include "ui/foundation/ComponentProperties.h"
#include "ui/foundation/Fonts.h"
#include "ui/foundation/Painters.h"
#include "ui/foundation/Theme.h"
#include "ui/layout/Rounding.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace qm::layout
{
// Delegates to move assignment, which leaves the source with zero size and no sections or cells.
Result::Result (Result&& other) noexcept
{
    *this = std::move (other);
}

Result& Result::operator= (Result&& other) noexcept
{
    width = std::exchange (other.width, 0);
    height = std::exchange (other.height, 0);
    sections = std::exchange (other.sections, {});
    cells = std::exchange (other.cells, {});
    warnings = std::exchange (other.warnings, {});
    pageHeaders = std::exchange (other.pageHeaders, {});
    captions = std::exchange (other.captions, {});
    return *this;
}

// A linear search that returns the first cell of that name, or null when none has it.
const Cell* Result::findCell (const juce::String& name) const
{
    for (const auto& cell : cells)
        if (cell.name == name)
            return &cell;
    return nullptr;
}

juce::Rectangle<int> Result::boundsOf (const juce::String& name, float scale) const
{
    const auto* cell = findCell (name);
    if (cell == nullptr)
        return {};

    // Each edge is scaled and rounded on its own, and width and height are the differences, so
    // neighbouring cells share edges without gaps. With x 10.3, w 20.4 and scale 2, the edges
    // round to 21 and 61, giving a width of 40.
    const auto edge = [scale] (float v) { return (int) roundHalfEven (v * scale); };
    const int left = edge (cell->x), top = edge (cell->y);
    return { left, top, edge (cell->x + cell->w) - left, edge (cell->y + cell->h) - top };
}

void Result::place (juce::Component& component, const juce::String& name, float scale) const
{
    auto r = boundsOf (name, scale);

    // When the named cell has a section colour, the slider, either the component itself or one of
    // its direct children, gets that colour as the value arc's.
    const auto coloured = std::find_if (cells.begin(), cells.end(), [&name] (const Cell& cell)
                                        { return cell.name == name && cell.colourIndex >= 0; });
    if (coloured != cells.end())
    {
        auto* slider = dynamic_cast<juce::Slider*> (&component);
        for (int i = 0; slider == nullptr && i < component.getNumChildComponents(); ++i)
            slider = dynamic_cast<juce::Slider*> (component.getChildComponent (i));
        if (slider != nullptr)
            slider->getProperties().set (props::arcColour, (int) sectionColour (coloured->colourIndex).getARGB());
    }

    // Cells are in the editor's coordinates; a widget inside a child of the editor needs them
    // in its parent's.
    if (auto* parent = component.getParentComponent())
    {
        auto* editor = dynamic_cast<juce::AudioProcessorEditor*> (parent);
        if (editor == nullptr)
            editor = parent->findParentComponentOfClass<juce::AudioProcessorEditor>();
        // When the parent is the editor itself, the bounds are used unchanged.
        if (editor != nullptr && editor != parent)
            r = parent->getLocalArea (editor, r);
    }

    component.setBounds (r);
}

namespace
{
// The page headers of a section, left to right, that a divider may stand between.
std::vector<const PageHeader*> headersIn (const Section& section, const std::vector<PageHeader>& headers)
{
    // A header belongs to a section when its centre lies inside the section's bounds.
    std::vector<const PageHeader*> inside;
    for (const auto& header : headers)
        if (section.bounds.contains (header.bounds.getCentre()))
            inside.push_back (&header);
    // Stable, so headers at the same x keep the order they had in the result.
    std::stable_sort (inside.begin(), inside.end(), [] (const PageHeader* a, const PageHeader* b)
                      { return a->bounds.getX() < b->bounds.getX(); });
    return inside;
}

// A page reaches as far as its header and the cells painted in its colour.
juce::Rectangle<float> pageExtent (const PageHeader& header, const Section& section, const std::vector<Cell>& cells)
{
    auto extent = header.bounds;
    // A header with no colour index owns no cells, so the page is just the header.
    if (header.colourIndex < 0)
        return extent;
    for (const auto& cell : cells)
        if (cell.colourIndex == header.colourIndex && section.bounds.contains (cell.bounds().getCentre()))
            extent = extent.getUnion (cell.bounds());
    return extent;
}

void paintDividers (juce::Graphics& g, float scale, const Section& section,
                    const std::vector<PageHeader>& headers, const std::vector<Cell>& cells)
{
    const auto inside = headersIn (section, headers);
    for (size_t i = 0; i + 1 < inside.size(); ++i)
    {
        const auto& left = *inside[i];
        const auto& right = *inside[i + 1];
        // Only neighbours on the same line, within 1 unit in y, get a divider.
        if (std::abs (left.bounds.getY() - right.bounds.getY()) > 1.0f)
            continue;

        const auto leftExtent = pageExtent (left, section, cells);
        const auto rightExtent = pageExtent (right, section, cells);
        // Pages whose cells run into each other get their divider between the headers.
        const float x = rightExtent.getX() > leftExtent.getRight()
                          ? (leftExtent.getRight() + rightExtent.getX()) / 2.0f
                          : (left.bounds.getRight() + right.bounds.getX()) / 2.0f;

        // The column is snapped to a whole pixel; a dark line and a faint light line one scale
        // unit to its right make the divider, running from 14 units below the header to 22 above
        // the section's bottom.
        const float column = std::round (x * scale);
        const float top = (right.bounds.getBottom() + 14.0f) * scale;
        const float bottom = (section.bounds.getBottom() - 22.0f) * scale;
        const float lineWidth = std::max (0.75f * scale, 1.0f);
        g.setColour (theme::line.withAlpha ((juce::uint8) 128));
        g.fillRect (column - 0.5f * scale, top, lineWidth, bottom - top);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 15));
        g.fillRect (column + 0.5f * scale, top, lineWidth, bottom - top);
    }
}
} // namespace

void Result::paint (juce::Graphics& g, float scale, const std::function<bool (const juce::String&)>& isPageOn) const
{
    for (const auto& section : sections)
    {
        const auto& b = section.bounds;
        drawCard (g, b * scale, {}, scale);
        // The title gets the card's width less 12 units each side, and 22 fewer when the section
        // has a dice cell in its title strip.
        float room = std::max (b.getWidth() - 24.0f, 0.0f);
        if (section.diceCell.isNotEmpty())
            room = std::max (room - 22.0f, 0.0f);
        drawCardTitle (g, { (b.getX() + 12.0f) * scale, b.getY() * scale, room * scale, 24.0f * scale },
                       section.title, scale, juce::Justification::centredLeft, 1);
    }

    for (const auto& section : sections)
        paintDividers (g, scale, section, pageHeaders, cells);

    const auto headerFont = makeFont (mediumTypeface(), 12.0f * scale, juce::Font::bold);
    for (const auto& header : pageHeaders)
    {
        // Without a callback every page header is drawn as on.
        const bool on = ! isPageOn || isPageOn (header.id);
        drawPill (g, header.bounds * scale, (header.roundHeader ? 8.0f : 5.0f) * scale,
                  sectionColour (header.colourIndex), on, false, header.title, headerFont, scale);
    }

    g.setColour (theme::textSoft);
    g.setFont (makeFont (regularTypeface(), 12.0f * scale, juce::Font::plain));
    for (const auto& caption : captions)
        g.drawText (caption.text, caption.bounds * scale, juce::Justification::centred, false);
}

void tagParameterView (juce::Component& component, const juce::String& parameterId, const juce::String& cellName)
{
    auto& properties = component.getProperties();
    // Setting one parameter id removes any list left by tagSecondaryView, so a component never
    // carries both tags; the cell name falls back to the parameter id.
    properties.set (props::secondaryView, false);
    properties.remove (props::parameterIDs);
    properties.set (props::parameterID, parameterId);
    properties.set (props::layoutCell, cellName.isEmpty() ? parameterId : cellName);
}

void tagSecondaryView (juce::Component& component, const juce::StringArray& parameterIds, const juce::String& cellName)
{
    // The ids are stored as an array of vars so the property can hold the whole list, and the
    // single-id tag is removed.
    juce::Array<juce::var> ids;
    for (const auto& id : parameterIds)
        ids.add (id);

    auto& properties = component.getProperties();
    properties.set (props::secondaryView, false);
    properties.remove (props::parameterID);
    properties.set (props::parameterIDs, ids);
    properties.set (props::layoutCell, cellName);
}
} // namespace qm::layout
