/*
 * Builds one dice IconButton for each layout section that has a dice cell; a click gathers the
 * parameter ids of that section's widgets and passes them to the owner's randomise callback.
 * attach stores the parent, the layout result, the filter and the callback, and collect and the
 * click handlers read them later, so attach has to run before any click. collect links a widget to
 * a section by its layout cell tag, or by its first parameter id when it has none. It keeps only
 * ids that the filter accepts and drops repeats.
 */
#include "ui/buttons/SectionDice.h"

#include "ui/foundation/ComponentProperties.h"
#include "ui/buttons/IconButton.h"

namespace qm
{

namespace
{
// Depth first, each child before its own children; with visibleOnly a hidden child is skipped
// together with everything inside it.
template <typename Visit>
void visitDescendants (const juce::Component& component, bool visibleOnly, Visit&& visit)
{
    for (auto* child : component.getChildren())
    {
        // A hidden child is skipped before the recursion, so nothing inside it is visited either.
        if (visibleOnly && ! child->isVisible())
            continue;
        visit (*child);
        visitDescendants (*child, visibleOnly, visit);
    }
}
} // namespace

void SectionDice::attach (juce::Component& parentIn, const layout::Result& resultIn, Filter filterIn,
                          Randomize onRandomizeIn, Overrides overrides, const juce::String& defaultHelp)
{
    parent = &parentIn;
    result = &resultIn;
    filter = std::move (filterIn);
    onRandomize = std::move (onRandomizeIn);
    buttons.clear();

    for (const auto& section : result->sections)
    {
        if (section.diceCell.isEmpty())
            continue;

        const auto overridden = overrides.find (section.id);
        const auto isOverridden = overridden != overrides.end();
        // Hidden widgets count here (visibleOnly false), so the button exists even while its
        // section's widgets are hidden; a click counts only visible ones.
        if (! isOverridden && collect (section.id, false).isEmpty())
            continue;

        auto button = std::make_unique<IconButton> (section.diceCell, IconButton::dice);
        // An overridden section takes its own help text, and every other section takes
        // defaultHelp.
        setHelp (*button, "Random " + section.title, isOverridden ? overridden->second.first : defaultHelp);

        if (isOverridden)
            button->onClick = overridden->second.second;
        else
            button->onClick = [this, id = section.id] { diceSection (id); };

        parent->addAndMakeVisible (*button);
        buttons.emplace_back (section.diceCell, std::move (button));
    }
}

void SectionDice::diceSection (const juce::String& sectionId) const
{
    if (! onRandomize)
        return;

    // A click with no visible matching ids, or with every id rejected by the filter, calls
    // nothing.
    const auto ids = collect (sectionId, true);
    if (! ids.isEmpty())
        onRandomize (sectionId, ids);
}

juce::StringArray SectionDice::collect (const juce::String& sectionId, bool visibleOnly) const
{
    juce::StringArray cells;
    // If several sections share the id, the last one's parameterIds win; an unknown id leaves
    // cells empty, so no widget matches.
    if (result != nullptr)
        for (const auto& section : result->sections)
            if (section.id == sectionId)
                cells = section.parameterIds;

    juce::StringArray answer;
    if (parent == nullptr)
        return answer;

    visitDescendants (*parent, visibleOnly, [&] (const juce::Component& component)
    {
        const auto& properties = component.getProperties();
        juce::StringArray ids;
        if (properties.contains (props::parameterID))
            ids.add (properties[props::parameterID].toString());
        // getArray gives null when the key is absent or not an array, so widgets with only a
        // single id skip this.
        if (const auto* array = properties[props::parameterIDs].getArray())
            for (const auto& id : *array)
                ids.add (id.toString());

        if (ids.isEmpty())
            return;

        const auto cell = properties.contains (props::layoutCell) ? properties[props::layoutCell].toString() : ids[0];
        if (! cells.contains (cell))
            return;

        // For example, parameterID "a" with parameterIDs ["b","a"] gives ids [a,b,a], which adds a
        // and then b in widget order.
        for (const auto& id : ids)
            if ((! filter || filter (id)) && ! answer.contains (id))
                answer.add (id);
    });

    return answer;
}

} // namespace qm
