#pragma once

#include "processor/engine/FloatLanes.h"
#include "processor/engine/GrainSlot.h"
#include "processor/engine/Interpolation.h"

#include <algorithm>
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

    // The length positions wrap around, and whether a read at a wrapped position needs no
    // further care: its four frames lie inside the sample.
    double span() const noexcept { return (double) frames; }
    bool inside (double position) const noexcept { return position >= 1.0 && position < (double) frames - 2.0; }

    // Four reads that are all inside, of one channel, from their frames and fractions.
    FloatLanes readFour (int channel, const int (&frame)[4], FloatLanes t) const noexcept
    {
        const float* data = channel == 0 ? left : right;
        FloatLanes y0 = FloatLanes::load (data + frame[0] - 1), y1 = FloatLanes::load (data + frame[1] - 1),
                   y2 = FloatLanes::load (data + frame[2] - 1), y3 = FloatLanes::load (data + frame[3] - 1);
        transpose (y0, y1, y2, y3);
        return interpolate (y0, y1, y2, y3, t);
    }

    // readFour for eight reads, in the wide copy only, from each read's first tap (frame - 1).
    static constexpr int kFirstTap = -1;
    HALCYRA_WIDE_LANES FloatLanes8 readEight (int channel, const int (&firstTap)[8], FloatLanes8 t) const noexcept
    {
        FloatLanes8 y[4];
        loadTapsEight (channel == 0 ? left : right, firstTap, y);
        return interpolate (y[0], y[1], y[2], y[3], t);
    }

    template <typename Value>
    HALCYRA_LANES_INLINE static Value interpolate (Value y0, Value y1, Value y2, Value y3, Value t) noexcept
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

    double span() const noexcept { return (double) length; }
    bool inside (double position) const noexcept { return position >= 0.0 && position < (double) length - 1.0; }

    FloatLanes readFour (int channel, const int (&frame)[4], FloatLanes t) const noexcept
    {
        const float* data = channel == 0 ? left : right;
        FloatLanes y0, y1;
        loadPairs (data + frame[0], data + frame[1], data + frame[2], data + frame[3], y0, y1);
        return interpolate (y0, y1, y0, y0, t);
    }

    static constexpr int kFirstTap = 0;
    HALCYRA_WIDE_LANES FloatLanes8 readEight (int channel, const int (&frame)[8], FloatLanes8 t) const noexcept
    {
        FloatLanes8 y0, y1;
        loadPairsEight (channel == 0 ? left : right, frame, y0, y1);
        return interpolate (y0, y1, y0, y0, t);
    }

    template <typename Value>
    HALCYRA_LANES_INLINE static Value interpolate (Value y0, Value y1, Value, Value, Value t) noexcept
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

    double span() const noexcept { return 1.0; }
    bool inside (double) const noexcept { return false; }

    FloatLanes readFour (int, const int (&)[4], FloatLanes) const noexcept { return FloatLanes (0.0f); }
    static constexpr int kFirstTap = 0;
    HALCYRA_WIDE_LANES FloatLanes8 readEight (int, const int (&)[8], FloatLanes8) const noexcept { return FloatLanes8 (0.0f); }

    template <typename Value>
    HALCYRA_LANES_INLINE static Value interpolate (Value y0, Value, Value, Value, Value) noexcept
    {
        return y0;
    }
};

// Working rows of one grain read: per channel the frames each read gathered (four slots, the
// kind uses the first two or one when it needs fewer), and the read's fraction.
template <size_t kMaxSamples>
struct GrainReadRows
{
    double position[kMaxSamples];
    float fraction[kMaxSamples];
    alignas (16) float taps[2][kMaxSamples][4];
};

inline constexpr double kNoCommonWrap = 1.0e300;

// What wrapIntoSpan adds to every position from first to last when it takes the same one of its
// plain steps (none, one span less, one span more) for all of them; kNoCommonWrap when it doesn't.
inline double commonWrap (double first, double last, double span) noexcept
{
    auto wrap = [span] (double p)
    {
        if (p >= 0.0 && p < span)
            return 0.0;
        if (p >= span && p < 2.0 * span)
            return -span;
        if (p < 0.0 && p >= -span)
            return span;
        return kNoCommonWrap;
    };
    const double shift = wrap (first);
    return wrap (last) == shift ? shift : kNoCommonWrap;
}

/*  A started grain's next count read positions, one after another from its read position, each
    moving on by multiplier[j] times the increment; the grain's position and age move on past
    them. position has room for count.
*/
inline void advanceGrainPositions (GrainSlot& slot, const double* multiplier, int count, double* position) noexcept
{
    double p = slot.readPosition;
    const double increment = slot.increment;
    for (int j = 0; j < count; ++j)
    {
        position[j] = p;
        p += multiplier[j] * increment;
    }
    slot.readPosition = p;
    slot.age += count;
}

// One grain's positions to work out: what advanceGrainPositions takes.
struct GrainPositionRun
{
    GrainSlot* slot;
    const double* multiplier;
    double* position;
    int count;
};

/*  advanceGrainPositions for four grains side by side. Each sum depends on the one before it,
    so one grain at a time waits on its adder at every sample; four independent sums keep it
    busy. Every grain still takes its own additions in its own order, so the positions are the
    same bits. A run with count 0 stands for no grain; its lane works into spare, which has room
    for the longest run.
    When the runs start on the same sample and their multipliers change only every 16 samples,
    the first time firstChange samples in, pass firstChange (else -1): each sample's product is
    then the one of its segment's first sample, worked out once.
*/
HALCYRA_LANES_INLINE void advanceGrainPositionsFour (const GrainPositionRun (&runs)[4], double* spare, int firstChange) noexcept
{
    int common = 0;
    const double* anyMultiplier = nullptr;
    for (const auto& run : runs)
        if (run.count > 0)
        {
            common = anyMultiplier == nullptr ? run.count : std::min (common, run.count);
            anyMultiplier = run.multiplier;
        }
    if (anyMultiplier == nullptr)
        return;

    double p[4], increment[4];
    const double* multiplier[4];
    double* out[4];
    for (int k = 0; k < 4; ++k)
    {
        const bool real = runs[k].count > 0;
        p[k] = real ? runs[k].slot->readPosition : 0.0;
        increment[k] = real ? runs[k].slot->increment : 0.0;
        multiplier[k] = real ? runs[k].multiplier : anyMultiplier;
        out[k] = real ? runs[k].position : spare;
    }
    int j = 0;
    if (firstChange >= 0)
        for (int end = std::min (common, firstChange); j < common; end = std::min (common, end + 16))
        {
            double step[4];
            for (int k = 0; k < 4; ++k)
                step[k] = multiplier[k][j] * increment[k];
            for (; j < end; ++j)
            {
                for (int k = 0; k < 4; ++k)
                    out[k][j] = p[k];
                for (int k = 0; k < 4; ++k)
                    p[k] += step[k];
            }
        }
    for (; j < common; ++j)
    {
        for (int k = 0; k < 4; ++k)
            out[k][j] = p[k];
        for (int k = 0; k < 4; ++k)
            p[k] += multiplier[k][j] * increment[k];
    }
    for (int k = 0; k < 4; ++k)
    {
        const GrainPositionRun& run = runs[k];
        if (run.count <= 0)
            continue;
        for (int i = common; i < run.count; ++i)
        {
            run.position[i] = p[k];
            p[k] += run.multiplier[i] * increment[k];
        }
        run.slot->readPosition = p[k];
        run.slot->age += run.count;
    }
}

// The lane path of readGrainAt eight reads at a time, for the wide copy; returns how many it read.
template <typename Read>
HALCYRA_WIDE_LANES inline int readInsideEight (const Read& read, const double* position, double shift, const float* gain,
                                               int count, float* const (&sums)[2]) noexcept
{
    int j = 0;
    for (; j + 8 <= count; j += 8)
    {
        int frame[8];
        const FloatLanes8 t = framesAndFractionsEight (position + j, shift, Read::kFirstTap, frame);
        const FloatLanes8 g = FloatLanes8::load (gain + j);
        for (int c = 0; c < 2; ++c)
            (FloatLanes8::load (sums[c] + j) + g * read.readEight (c, frame, t)).store (sums[c] + j);
    }
    return j;
}

/*  count samples of one started grain at the given positions (from advanceGrainPositions): each
    sample's read weighted by gain[j] and added to the sums. Positions only move one way, so
    when the first and the last wrap alike and need no further care, all of them do: then four
    reads at a time (eight in the wide copy) are wrapped, located and interpolated in lanes
    straight from the source.
    Otherwise each read gathers its frames into the rows, and four at a time are interpolated
    from there, each tap row turned into a lane row.
*/
template <typename Read, size_t kMaxSamples>
HALCYRA_LANES_INLINE void readGrainAt (const Read& read, const double* position, const float* gain, int count,
                                       float* sumLeft, float* sumRight, GrainReadRows<kMaxSamples>& rows,
                                       bool wideLanes = false) noexcept
{
    float* const sums[2] { sumLeft, sumRight };
    float* fraction = rows.fraction;
    auto& taps = rows.taps;
    int j = 0;
    const double shift = count > 0 ? commonWrap (position[0], position[count - 1], read.span()) : kNoCommonWrap;
    if (shift != kNoCommonWrap && read.inside (position[0] + shift) && read.inside (position[count - 1] + shift))
    {
        if (wideLanes)
            j = readInsideEight (read, position, shift, gain, count, sums);
        for (; j + 4 <= count; j += 4)
        {
            int frame[4];
            const FloatLanes t = framesAndFractions (position + j, shift, frame);
            const FloatLanes g = FloatLanes::load (gain + j);
            for (int c = 0; c < 2; ++c)
                (FloatLanes::load (sums[c] + j) + g * read.readFour (c, frame, t)).store (sums[c] + j);
        }
        for (int k = j; k < count; ++k)
            fraction[k] = read.fetch (position[k], taps[0][k], taps[1][k]);
    }
    else
    {
        for (int k = 0; k < count; ++k)
            fraction[k] = read.fetch (position[k], taps[0][k], taps[1][k]);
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
    }
    for (; j < count; ++j)
        for (int c = 0; c < 2; ++c)
        {
            const float* y = taps[c][j];
            sums[c][j] += gain[j] * Read::interpolate (y[0], y[1], y[2], y[3], fraction[j]);
        }
}

// count samples of one started grain from where it stands: its positions, then its reads.
template <typename Read, size_t kMaxSamples>
inline void readGrain (GrainSlot& slot, const Read& read, const double* multiplier, const float* gain, int count,
                       float* sumLeft, float* sumRight, GrainReadRows<kMaxSamples>& rows) noexcept
{
    advanceGrainPositions (slot, multiplier, count, rows.position);
    readGrainAt (read, rows.position, gain, count, sumLeft, sumRight, rows);
}

} // namespace sampler_halcyra
