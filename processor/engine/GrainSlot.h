#pragma once

#include "processor/engine/FloatLanes.h"

#include <algorithm>
#include <cmath>

namespace sampler_halcyra
{

/*  sin(pi/2 x) for x in 0..1 as an odd polynomial (Taylor to x^11, truncation below 6e-8):
    within 2e-7 of std::sin, and inline, which matters at two fades per grain per sample.
*/
inline float quarterSine (float x) noexcept
{
    const float x2 = x * x;
    return x * (1.5707963267948966f
              + x2 * (-0.6459640975062462f
              + x2 * (0.07969262624616703f
              + x2 * (-0.004681754135318687f
              + x2 * (0.00016044118478735975f
              + x2 * -3.598843235212084e-06f)))));
}

/*  One grain of a head: a region of the sample or memory tape read at a fixed ratio, faded in
    and out over its crossfade. Positions and region in source samples; ages and lengths in
    output samples. Audio thread only.
*/
struct GrainSlot
{
    bool active = false;
    bool fromTape = false;
    bool reverse = false;
    double readPosition = 0.0;
    double increment = 1.0;
    double loopStart = 0.0;
    double loopLength = 1.0;
    int age = 0;            // negative while the start is delayed
    int length = 1;
    int crossfade = 1;
    int releaseStart = -1;  // age at which a release fade began, -1 for none
    int releaseLength = 1;
    float pitchOffset = 0.0f;

    // The grain's gain at its current age: sine fade in, cosine fade out, linear release.
    float currentGain() const noexcept
    {
        if (age < 0)
            return 0.0f;
        const int fadeOutStart = length - crossfade;
        float a = age < crossfade ? quarterSine ((float) age / (float) crossfade) : 1.0f;
        // cos (pi/2 r) = sin (pi/2 (1 - r)).
        if (age > fadeOutStart)
            a *= quarterSine (1.0f - std::min ((float) (age - fadeOutStart) / (float) crossfade, 1.0f));
        if (releaseStart >= 0)
            a *= std::max (0.0f, 1.0f - (float) (age - releaseStart) / (float) releaseLength);
        return a;
    }

    /*  The gains of the next count samples of a started grain, count at most samplesLeft().
        The same products as currentGain, split at the fade boundaries into plain loops that
        vectorise; within the grain's life the clamps of currentGain never bite.
    */
    HALCYRA_LANES_INLINE void nextGains (float* gain, int count) const noexcept
    {
        const int fadeOutStart = length - crossfade;
        const float fade = (float) crossfade;
        const int fadeInEnd = std::clamp (crossfade - age, 0, count);
        for (int j = 0; j < fadeInEnd; ++j)
            gain[j] = quarterSine ((float) (age + j) / fade);
        for (int j = fadeInEnd; j < count; ++j)
            gain[j] = 1.0f;
        for (int j = std::clamp (fadeOutStart + 1 - age, 0, count); j < count; ++j)
            gain[j] *= quarterSine (1.0f - (float) (age + j - fadeOutStart) / fade);
        if (releaseStart >= 0)
            for (int j = 0; j < count; ++j)
                gain[j] *= 1.0f - (float) (age + j - releaseStart) / (float) releaseLength;
    }

    // Output samples this started grain still plays, counting the one at its current age.
    int samplesLeft() const noexcept
    {
        int left = length - age;
        if (releaseStart >= 0)
            left = std::min (left, releaseStart + releaseLength - age);
        return std::max (left, 1);
    }
};

} // namespace sampler_halcyra
