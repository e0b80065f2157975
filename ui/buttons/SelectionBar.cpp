/*
 * Wraps ChoiceButtons around a selection's choices, preselects its index before onChange is set,
 * and forwards later changes to onSelect.
 */
#include "ui/buttons/SelectionBar.h"

namespace qm
{

SelectionBar::SelectionBar (const layout::Selection& selection)
    : ChoiceButtons (selection.choices, false), count (selection.choices.size())
{
    setSelected (selection.selected);
    onChange = [this] (int index, bool)
    {
        if (onSelect)
            onSelect (index);
    };
}

SelectionBar::~SelectionBar()
{
    onSelect = nullptr;
}

} // namespace qm
