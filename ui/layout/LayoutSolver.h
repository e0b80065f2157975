#pragma once

// The layout solver: measures a description bottom-up, fixes the design size at multiples of
// 8 units, lays out the header reserve, the source bar strip and the work area, stacks the
// roots and places every cell. Problems are recorded as warnings in the result, never fatal.
// A pure function of its argument; message thread (it measures text with the interface fonts).

#include "ui/layout/LayoutResult.h"
#include "ui/layout/LayoutDescription.h"

namespace qm::layout
{
Result solve (Spec spec);

// Places a measured node's cells into `area`, rows and columns recursively.
void placeNode (Result& result, const Node& node, juce::Rectangle<float> area);

// Places one band's cells and captions.
void placeBand (Result& result, const Band& band, float x0, float y0, float width, bool inPage, int colourIndex);
} // namespace qm::layout
