#pragma once

// The instrument's window. So far it holds the description of its screen: the source bar's
// items and the layout that the window's widgets are placed by. Message thread only.

#include "ui/layout/LayoutResult.h"
#include "ui/layout/LayoutSpec.h"

#include <vector>

namespace sampler_halcyra
{
class SamplerHalcyraEditor
{
public:
    // The source bar's items, left to right; the layout and the source bar both ask for them.
    static std::vector<qm::layout::SourceItem> makeSourceItems();

    // The whole screen (sections, head pages, source bar, work area), solved.
    static qm::layout::Result makeEditorLayout();

    // Cell of row `row` on the head pages of head `head` (both counted from 0): "h1-row0" ...
    static juce::String headRowCell (int head, int row);
};
} // namespace sampler_halcyra
