#pragma once

/*  An exclusive row of choice buttons made from a layout selection, reporting the chosen index
    through onSelect. Its owner may also call setSelected and onSelect itself to step through
    the choices.

    Threads: message thread only.
*/

#include "ui/buttons/ChoiceButtons.h"
#include "ui/layout/LayoutDescription.h"

namespace qm
{

class SelectionBar : public ChoiceButtons
{
public:
    explicit SelectionBar (const layout::Selection& selection);
    ~SelectionBar() override;

    std::function<void (int)> onSelect;
    const int count;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SelectionBar)
};

} // namespace qm
