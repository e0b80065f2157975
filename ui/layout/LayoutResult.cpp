#include "ui/layout/LayoutResult.h"

#include "ui/ComponentProperties.h"
#include "ui/Theme.h"
#include "ui/layout/Rounding.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace qm::layout
{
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

    const auto edge = [scale] (float v) { return (int) roundHalfEven (v * scale); };
    const int left = edge (cell->x), top = edge (cell->y);
    return { left, top, edge (cell->x + cell->w) - left, edge (cell->y + cell->h) - top };
}

void Result::place (juce::Component& component, const juce::String& name, float scale) const
{
    auto r = boundsOf (name, scale);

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
        if (editor != nullptr && editor != parent)
            r = parent->getLocalArea (editor, r);
    }

    component.setBounds (r);
}

void tagParameterView (juce::Component& component, const juce::String& parameterId, const juce::String& cellName)
{
    auto& properties = component.getProperties();
    properties.set (props::secondaryView, false);
    properties.remove (props::parameterIDs);
    properties.set (props::parameterID, parameterId);
    properties.set (props::layoutCell, cellName.isEmpty() ? parameterId : cellName);
}

void tagSecondaryView (juce::Component& component, const juce::StringArray& parameterIds, const juce::String& cellName)
{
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
