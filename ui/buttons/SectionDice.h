#pragma once

/*  One small dice button per section of a solved layout, in the section's dice cell, that
    randomises only the parameters edited by the widgets placed in that section. The ids are
    found by walking the parent's widgets and reading the parameter tags the layout left on
    them; the owner's callback does the randomising (with its undo snapshots).

    Threads: message thread only.
*/

#include "ui/layout/LayoutResult.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace qm
{

class SectionDice
{
public:
    using Filter = std::function<bool (const juce::String& parameterId)>;
    using Randomize = std::function<void (const juce::String& sectionId, const juce::StringArray& parameterIds)>;
    using Action = std::function<void()>;

    // Per section id: the help text and the action its dice runs instead of the callback.
    using Overrides = std::map<juce::String, std::pair<juce::String, Action>>;

    SectionDice() = default;
    ~SectionDice() = default;

    /*  Makes the buttons, replacing any made before: one for every section with a dice cell
        that is overridden or has parameters to dice (hidden widgets count here). The filter
        accepts ids for randomising (empty: every id). The result must outlive the dice.
    */
    void attach (juce::Component& parent, const layout::Result& result, Filter filter, Randomize onRandomize,
                 Overrides overrides, const juce::String& defaultHelp);

    // The ids to randomise for a section, in the order their widgets are found.
    juce::StringArray collect (const juce::String& sectionId, bool visibleOnly) const;

    // The dice buttons with the names of their cells, in section order, for placing.
    const std::vector<std::pair<juce::String, std::unique_ptr<juce::Component>>>& getButtons() const noexcept { return buttons; }

private:
    void diceSection (const juce::String& sectionId) const;

    juce::Component* parent = nullptr;
    const layout::Result* result = nullptr;
    Filter filter;
    Randomize onRandomize;
    std::vector<std::pair<juce::String, std::unique_ptr<juce::Component>>> buttons;

    JUCE_DECLARE_NON_COPYABLE (SectionDice)
};

} // namespace qm
