#pragma once

#include <algorithm>
#include <cmath>

namespace sampler_halcyra
{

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
        constexpr float halfPi = 1.57079632679489661923f;
        const int fadeOutStart = length - crossfade;
        float a = age < crossfade ? std::sin (halfPi * (float) age / (float) crossfade) : 1.0f;
        if (age > fadeOutStart)
            a *= std::cos (halfPi * std::min ((float) (age - fadeOutStart) / (float) crossfade, 1.0f));
        if (releaseStart >= 0)
            a *= std::max (0.0f, 1.0f - (float) (age - releaseStart) / (float) releaseLength);
        return a;
    }
};

} // namespace sampler_halcyra
