#include "processor/engine/ScaleQuantizer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using sampler_halcyra::quantizeToScale;
using sampler_halcyra::readCubic;

enum Scale { kMajor = 0, kMinor = 1, kPentatonic = 5, kWholeTone = 7, kChromatic = 8 };

struct QuantizeCase
{
    float x;
    int key;
    int scale;
    int expected;
};

TEST (ScaleQuantizer, SnapsToTheNearestScaleNoteWithTiesGoingDown)
{
    const QuantizeCase cases[] {
        { 60.0f, 0, kMajor, 60 },
        { 61.0f, 0, kMajor, 60 },        // C# sits between C and D: lower
        { 66.0f, 0, kMajor, 65 },        // F# between F and G: lower
        { 66.2f, 0, kMajor, 67 },
        { 64.5f, 0, kMajor, 64 },        // half-way between E and F: lower, not rounded up to F
        { 71.5f, 0, kMajor, 71 },        // B / C boundary
        { 63.5f, 0, kMajor, 64 },        // nearer E than D
        { 60.5f, 0, kChromatic, 60 },    // chromatic halves also go down
        { 60.49f, 0, kChromatic, 60 },
        { 60.51f, 0, kChromatic, 61 },
        { -0.5f, 0, kChromatic, -1 },
        { 61.0f, 0, kMinor, 60 },
        { 63.4f, 0, kMinor, 63 },
        { 62.0f, 2, kMajor, 62 },        // D major: D is the key
        { 65.0f, 2, kMajor, 64 },        // F between E and F#: lower
        { 66.0f, 0, kPentatonic, 67 },   // F#: G is one away, E two
        { 61.0f, 0, kWholeTone, 60 },
        { 60.0f, 0, 42, 60 },            // an unknown scale reads as major
        { 61.0f, 0, -1, 60 },
        { 73.0f, 11, kMajor, 73 },       // B major contains C#
    };
    for (const auto& c : cases)
        EXPECT_EQ (quantizeToScale (c.x, c.key, c.scale), c.expected)
            << "x " << c.x << " key " << c.key << " scale " << c.scale;
}

TEST (ScaleQuantizer, ReadCubicInterpolatesAndWraps)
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
