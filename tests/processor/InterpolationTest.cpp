#include "processor/engine/Interpolation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using sampler_halcyra::readCubic;

// A tape read just below 0 wraps to the tape's end, which is its start again: the read lands
// on frame 0 with no fraction, never past the last frame.
TEST (Interpolation, TapeReadAtTheWrapPointStaysBetweenFrames)
{
    constexpr int kLength = 768000;
    std::vector<float> tape ((size_t) kLength, 0.0f);
    tape[0] = 0.5f;
    tape[1] = 0.25f;
    tape[(size_t) kLength - 1] = 0.125f;

    struct Case { double position; int i0, i1; float fraction; };
    const Case cases[] {
        { -1e-12, 0, 1, 0.0f },
        { -6e-11, kLength - 1, 0, 1.0f },
        { -0.5, kLength - 1, 0, 0.5f },
        { 0.25, 0, 1, 0.25f },
        { (double) kLength + 0.5, 0, 1, 0.5f },
    };
    for (const auto& c : cases)
    {
        int i0 = -1, i1 = -1;
        const float t = sampler_halcyra::locateOnTape (c.position, kLength, i0, i1);
        EXPECT_EQ (i0, c.i0) << c.position;
        EXPECT_EQ (i1, c.i1) << c.position;
        EXPECT_FLOAT_EQ (t, c.fraction) << c.position;

        const float read = tape[(size_t) i0] + (tape[(size_t) i1] - tape[(size_t) i0]) * t;
        EXPECT_LE (std::abs (read), 0.5f) << c.position;
    }
}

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
