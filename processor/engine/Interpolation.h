#pragma once

#include "processor/engine/FloatLanes.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace sampler_halcyra
{

/*  Reads between frames of a looping buffer: the cubic read of the sample and the linear read
    of the memory tape, with the wrapping both need. Audio thread; no state.
*/

// position wrapped into 0 .. span, bit for bit what fmod and one added span give. A position up
// to one span outside needs no fmod: within [span, 2 span) the subtraction is exact.
inline double wrapIntoSpan (double position, double span) noexcept
{
    if (position >= 0.0 && position < span)
        return position;
    if (position >= span && position < 2.0 * span)
        return position - span;
    if (position < 0.0 && position >= -span)
        return position + span;
    double p = std::fmod (position, span);
    if (p < 0.0)
        p += span;
    return p;
}

// Where a cubic read lands: the frame below the position and the fraction above it.
struct CubicPosition
{
    int frame;
    float fraction;
};

// Wraps the position into 0..N (N at least 4); fmod leaves a position already inside unchanged,
// so the common case skips it.
inline CubicPosition locateCubic (double position, int numFrames) noexcept
{
    const double a = wrapIntoSpan (position, (double) numFrames);
    const int b = (int) a;
    return { b, (float) (a - b) };
}

// The Catmull-Rom polynomial through four neighbouring frames at fraction t; Value is float or
// FloatLanes (four reads at once, each lane bit for bit the float form) or FloatLanes8.
template <typename Value>
HALCYRA_LANES_INLINE Value cubicThrough (Value y0, Value y1, Value y2, Value y3, Value t) noexcept
{
    const Value c1 = 0.5f * (y2 - y0);
    const Value c2 = y0 - 2.5f * y1 + 2.0f * y2 - 0.5f * y3;
    const Value c3 = 1.5f * (y1 - y2) + 0.5f * (y3 - y0);
    return ((c3 * t + c2) * t + c1) * t + y1;
}

// The four frame indices around a located read, wrapped into the sample.
inline void cubicNeighbours (int frame, int numFrames, int (&index)[4]) noexcept
{
    if (frame >= 1 && frame + 2 < numFrames)
    {
        for (int k = 0; k < 4; ++k)
            index[k] = frame - 1 + k;
    }
    else
    {
        for (int k = 0; k < 4; ++k)
            index[k] = ((frame - 1 + k) % numFrames + numFrames) % numFrames;
    }
}

inline float interpolateCubic (const float* data, CubicPosition at, int numFrames) noexcept
{
    int index[4];
    cubicNeighbours (at.frame, numFrames, index);
    return cubicThrough (data[index[0]], data[index[1]], data[index[2]], data[index[3]], at.fraction);
}

// Catmull-Rom read of one channel at a fractional frame; positions wrap around the N frames.
inline float readCubic (const juce::AudioBuffer<float>& buffer, int channel, double position, int numFrames) noexcept
{
    if (numFrames < 4)
        return 0.0f;
    return interpolateCubic (buffer.getReadPointer (channel), locateCubic (position, numFrames), numFrames);
}

// A tape read wraps around the loop; returns the fraction between frames i0 and i1. A position
// a hair below 0 wraps to exactly the tape's length, which is frame 0 again.
inline float locateOnTape (double position, int tapeLength, int& i0, int& i1) noexcept
{
    const double p = wrapIntoSpan (position, (double) tapeLength);
    i0 = (int) p;
    float fraction = (float) (p - (double) i0);
    if (i0 >= tapeLength)
    {
        i0 = 0;
        fraction = 0.0f;
    }
    i1 = i0 + 1 < tapeLength ? i0 + 1 : 0;
    return fraction;
}

} // namespace sampler_halcyra
