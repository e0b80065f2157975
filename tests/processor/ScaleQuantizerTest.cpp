#include "processor/engine/ScaleQuantizer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using sampler_halcyra::quantizeToScale;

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

} // namespace
