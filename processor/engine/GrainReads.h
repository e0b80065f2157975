#pragma once

#include "processor/engine/GrainSlot.h"
#include "processor/engine/Interpolation.h"

#include <cstddef>

namespace sampler_halcyra
{

/*  The three ways a grain reads its source, as the read kinds of readGrain: the cubic read of
    the sample, the linear read of the memory tape, and silence for a sample grain without a
    readable sample (which keeps its timing). Each kind locates a read as frame indices and a
    fraction, and interpolates between the frames it gathered. Audio thread; no state.
*/
struct CubicSampleRead
{
    static constexpr int kTaps = 4;

    const float* left;
    const float* right;
    int frames;

    float locate (double position, int (&index)[kTaps]) const noexcept
    {
        const CubicPosition at = locateCubic (position, frames);
        cubicNeighbours (at.frame, frames, index);
        return at.fraction;
    }

    template <typename Taps>
    static float interpolate (const Taps& y, int j, float t) noexcept
    {
        return cubicThrough (y[0][j], y[1][j], y[2][j], y[3][j], t);
    }
};

struct LinearTapeRead
{
    static constexpr int kTaps = 2;

    const float* left;
    const float* right;
    int length;

    float locate (double position, int (&index)[kTaps]) const noexcept
    {
        return locateOnTape (position, length, index[0], index[1]);
    }

    template <typename Taps>
    static float interpolate (const Taps& y, int j, float t) noexcept
    {
        return y[0][j] + (y[1][j] - y[0][j]) * t;
    }
};

struct SilentRead
{
    static constexpr int kTaps = 1;
    static constexpr float silence[1] {};

    const float* left = silence;
    const float* right = silence;

    float locate (double, int (&index)[kTaps]) const noexcept
    {
        index[0] = 0;
        return 0.0f;
    }

    template <typename Taps>
    static float interpolate (const Taps& y, int j, float) noexcept
    {
        return y[0][j];
    }
};

// Working rows of one grain read: per channel the frames around each read, and its fraction.
template <size_t kMaxSamples>
struct GrainReadRows
{
    float fraction[kMaxSamples];
    float frames[2][4][kMaxSamples];
};

/*  count samples of one started grain: each sample's read weighted by gain[j] and added to the
    sums, while the read position moves on by multiplier[j] times the increment. The gathering
    of the frames is split from the arithmetic so that the arithmetic vectorises.
*/
template <typename Read, size_t kMaxSamples>
inline void readGrain (GrainSlot& slot, const Read& read, const double* multiplier, const float* gain, int count,
                       float* sumLeft, float* sumRight, GrainReadRows<kMaxSamples>& rows) noexcept
{
    double position = slot.readPosition;
    const double increment = slot.increment;
    float* fraction = rows.fraction;
    auto& frames = rows.frames;
    for (int j = 0; j < count; ++j)
    {
        int index[Read::kTaps];
        fraction[j] = read.locate (position, index);
        for (int k = 0; k < Read::kTaps; ++k)
        {
            frames[0][k][j] = read.left[index[k]];
            frames[1][k][j] = read.right[index[k]];
        }
        position += multiplier[j] * increment;
    }
    for (int j = 0; j < count; ++j)
    {
        sumLeft[j] += gain[j] * Read::interpolate (frames[0], j, fraction[j]);
        sumRight[j] += gain[j] * Read::interpolate (frames[1], j, fraction[j]);
    }
    slot.readPosition = position;
    slot.age += count;
}

} // namespace sampler_halcyra
