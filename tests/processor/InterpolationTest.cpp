#include "processor/engine/Interpolation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using sampler_halcyra::readCubic;

TEST (Interpolation, ReadCubicInterpolatesAndWraps)
{
    juce::AudioBuffer<float> buffer (2, 6);
    const float frames[6] { 0.0f, 1.0f, 4.0f, 9.0f, 16.0f, 25.0f };   // k squared
    for (int i = 0; i < 6; ++i)
    {
        buffer.setSample (0, i, frames[i]);
        buffer.setSample (1, i, -frames[i]);
    }

    struct Case { int channel; double position; int frames; float expected; };
    const Case cases[] {
        { 0, 2.0, 6, 4.0f },       // on a frame: the frame itself
        { 0, 2.5, 6, 6.25f },      // Catmull-Rom is exact on a parabola inside
        { 1, 2.5, 6, -6.25f },
        { 0, 8.5, 6, 6.25f },      // one period later
        { 0, -3.5, 6, 6.25f },     // negative positions wrap
        { 0, 0.0, 6, 0.0f },
        // At the end the neighbours wrap to the start: y0=16, y1=25, y2=0, y3=1 at t = 0.5.
        { 0, 5.5, 6, 13.0f },
        { 0, 1.0, 3, 0.0f },       // fewer than four frames: silence
    };
    for (const auto& c : cases)
        EXPECT_NEAR (readCubic (buffer, c.channel, c.position, c.frames), c.expected, 1e-5f)
            << "position " << c.position << " frames " << c.frames;
}

} // namespace
