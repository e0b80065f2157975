#pragma once

#include "processor/engine/FloatLanes.h"
#include "processor/engine/GrainSlot.h"
#include "processor/engine/Interpolation.h"

#include <cstddef>

namespace sampler_halcyra
{

/*  The three ways a grain reads its source, as the read kinds of readGrain: the cubic read of
    the sample, the linear read of the memory tape, and silence for a sample grain without a
    readable sample (which keeps its timing). Each kind locates a read, copies the frames it
    needs (up to four per channel) and returns the fraction; interpolate works between them, on
    a float or on FloatLanes holding four reads. Audio thread; no state.
*/
struct CubicSampleRead
{
    const float* left;
    const float* right;
    int frames;

    float fetch (double position, float* leftTaps, float* rightTaps) const noexcept
    {
        const CubicPosition at = locateCubic (position, frames);
        if (at.frame >= 1 && at.frame + 2 < frames)
        {
            FloatLanes::load (left + at.frame - 1).store (leftTaps);
            FloatLanes::load (right + at.frame - 1).store (rightTaps);
        }
        else
        {
            int index[4];
            cubicNeighbours (at.frame, frames, index);
            for (int k = 0; k < 4; ++k)
            {
                leftTaps[k] = left[index[k]];
                rightTaps[k] = right[index[k]];
            }
        }
        return at.fraction;
    }

    template <typename Value>
    static Value interpolate (Value y0, Value y1, Value y2, Value y3, Value t) noexcept
    {
        return cubicThrough (y0, y1, y2, y3, t);
    }
};

struct LinearTapeRead
{
    const float* left;
    const float* right;
    int length;

    float fetch (double position, float* leftTaps, float* rightTaps) const noexcept
    {
        int i0, i1;
        const float fraction = locateOnTape (position, length, i0, i1);
        leftTaps[0] = left[i0];
        leftTaps[1] = left[i1];
        rightTaps[0] = right[i0];
        rightTaps[1] = right[i1];
        return fraction;
    }

    template <typename Value>
    static Value interpolate (Value y0, Value y1, Value, Value, Value t) noexcept
    {
        return y0 + (y1 - y0) * t;
    }
};

struct SilentRead
{
    float fetch (double, float* leftTaps, float* rightTaps) const noexcept
    {
        leftTaps[0] = rightTaps[0] = 0.0f;
        return 0.0f;
    }

    template <typename Value>
    static Value interpolate (Value y0, Value, Value, Value, Value) noexcept
    {
        return y0;
    }
};

// Working rows of one grain read: per channel the frames each read gathered (four slots, the
// kind uses the first two or one when it needs fewer), and the read's fraction.
template <size_t kMaxSamples>
struct GrainReadRows
{
    float fraction[kMaxSamples];
    alignas (16) float taps[2][kMaxSamples][4];
};

/*  count samples of one started grain: each sample's read weighted by gain[j] and added to the
    sums, while the read position moves on by multiplier[j] times the increment. The frames are
    gathered first, one read after another as the position runs on; then four reads at a time
    are interpolated in lanes, each tap row turned into a lane row.
*/
template <typename Read, size_t kMaxSamples>
inline void readGrain (GrainSlot& slot, const Read& read, const double* multiplier, const float* gain, int count,
                       float* sumLeft, float* sumRight, GrainReadRows<kMaxSamples>& rows) noexcept
{
    double position = slot.readPosition;
    const double increment = slot.increment;
    float* fraction = rows.fraction;
    auto& taps = rows.taps;
    for (int j = 0; j < count; ++j)
    {
        fraction[j] = read.fetch (position, taps[0][j], taps[1][j]);
        position += multiplier[j] * increment;
    }

    float* sums[2] { sumLeft, sumRight };
    int j = 0;
    for (; j + 4 <= count; j += 4)
    {
        const FloatLanes t = FloatLanes::load (fraction + j);
        const FloatLanes g = FloatLanes::load (gain + j);
        for (int c = 0; c < 2; ++c)
        {
            FloatLanes y0 = FloatLanes::load (taps[c][j]), y1 = FloatLanes::load (taps[c][j + 1]),
                       y2 = FloatLanes::load (taps[c][j + 2]), y3 = FloatLanes::load (taps[c][j + 3]);
            transpose (y0, y1, y2, y3);
            (FloatLanes::load (sums[c] + j) + g * Read::interpolate (y0, y1, y2, y3, t)).store (sums[c] + j);
        }
    }
    for (; j < count; ++j)
        for (int c = 0; c < 2; ++c)
        {
            const float* y = taps[c][j];
            sums[c][j] += gain[j] * Read::interpolate (y[0], y[1], y[2], y[3], fraction[j]);
        }

    slot.readPosition = position;
    slot.age += count;
}

} // namespace sampler_halcyra
