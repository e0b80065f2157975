#pragma once

// Sizes of the three knob roles in design units: the dial and where its caption and value
// readout sit inside a layout cell. The layout solver's band heights and per-span widths are
// these cell sizes, so a knob cell is exactly one span unit wide and one band high.

namespace qm
{
struct KnobMetrics
{
    float diameter;
    float cellWidth;
    float cellHeight;
    float topPad;
    float captionY;
    float captionHeight;
    float readoutY;
    float readoutHeight;
};

// Role 1 is the medium knob, 2 the small one; any other value is the large knob (role 0).
KnobMetrics knobMetrics (int role);
} // namespace qm
