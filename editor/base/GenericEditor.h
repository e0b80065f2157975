#pragma once

/*  The editor the processor base offers to an instrument without its own: one bound control
    per host parameter (knob, switch button or choice box) in a grid under the shared header.
    It stays in the editor base's generic mode.

    Threads: message thread only.
*/

#include "editor/base/EditorBase.h"

#include <memory>
#include <vector>

namespace lumora
{

class GenericEditor : public lumora::EditorBase
{
public:
    explicit GenericEditor (lumora::BaseProcessor& processor);
    ~GenericEditor() override;

    // Grid columns for n controls (1 to 6) and the design size of that grid.
    static int columnsFor (int controlCount);
    static juce::Point<int> designSizeFor (int controlCount);

    void layoutContent (juce::Rectangle<int> contentArea) override;

    std::vector<std::unique_ptr<juce::Component>> controls;
    int columns = 1;
    int rows = 1;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenericEditor)
};

} // namespace lumora
