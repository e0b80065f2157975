#pragma once

#include <algorithm>
#include <cmath>

namespace sampler_halcyra
{

/*  Trapezoidal state-variable low-pass, one channel. Coefficients are set by the owner at its
    own control rate; process runs per sample. Audio thread only.
*/
struct StateVariableLowPass
{
    float g = 0.0f, k = 0.0f, a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
    float ic1eq = 0.0f, ic2eq = 0.0f;

    void setCutoff (float hz, float rate, float damping) noexcept
    {
        const float fc = std::min (std::max (hz, 10.0f), 0.48f * rate);
        g = std::tan (3.14159265358979323846f * fc / rate);
        k = damping;
        a1 = 1.0f / (1.0f + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }

    void copyCoefficients (const StateVariableLowPass& other) noexcept
    {
        g = other.g;
        k = other.k;
        a1 = other.a1;
        a2 = other.a2;
        a3 = other.a3;
    }

    void clear() noexcept { ic1eq = ic2eq = 0.0f; }

    float process (float x) noexcept
    {
        const float t = x - ic2eq;
        const float band = a1 * ic1eq + a2 * t;
        const float low = ic2eq + a2 * ic1eq + a3 * t;
        ic1eq = 2.0f * band - ic1eq;
        ic2eq = 2.0f * low - ic2eq;
        return low;
    }
};

} // namespace sampler_halcyra
