#pragma once

/*  The body of every knob: the embedded brushed-metal picture scaled to the exact pixel size
    and cached per size, with vector shading drawn over it. Sizes are in dial units d (d = 1 for
    a 60-pixel dial); angles are radians clockwise from 12 o'clock.

    The body picture is never decoded or resampled during ordinary painting: each pixel size is
    prepared once (successive halvings from the nearest picture, then one high-quality
    resample) and kept until more than kMaxBodySizes sizes have been asked for, when the cache
    forgets them all at once, or until a sweep finds it unused (ui/foundation/ImageCaches.h).

    Threads: message thread only; the caches are not locked.
*/

#include <juce_graphics/juce_graphics.h>

namespace qm
{

// Draws the body and its shading centred on centre; lit brightens the face slightly. The body
// picture is taken at the context's physical pixel size. Restores any clip it sets.
void drawKnobFace (juce::Graphics& g, juce::Point<float> centre, float d, bool lit);

// The body picture at size x size pixels (size clamped to 8..1024). The reference stays valid
// until the cache is next emptied.
const juce::Image& knobBodyImage (int size);

// A body drawn with vector shapes, for when no embedded picture decodes: the body fills 0.75
// of the image, like the pictures.
juce::Image renderKnobBody (int size);

inline constexpr int kMaxBodySizes = 48;

} // namespace qm
