#pragma once

#include "processor/engine/MathConstants.h"

#include <algorithm>
#include <cmath>

namespace sampler_halcyra
{

/*  Trapezoidal state-variable filter, one channel, with low-pass and band-pass outputs.
    Coefficients are set by the owner at its own control rate; the outputs run per sample.
    Audio thread only.
*/
struct StateVariableFilter
{
    float g = 0.0f, k = 0.0f, a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
    float ic1eq = 0.0f, ic2eq = 0.0f;

    void setCutoff (float hz, float rate, float damping) noexcept
    {
        const float fc = std::min (std::max (hz, 10.0f), 0.48f * rate);
        g = std::tan (kPi * fc / rate);
        k = damping;
        a1 = 1.0f / (1.0f + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }

    void copyCoefficients (const StateVariableFilter& other) noexcept
    {
        g = other.g;
        k = other.k;
        a1 = other.a1;
        a2 = other.a2;
        a3 = other.a3;
    }

    void clear() noexcept { ic1eq = ic2eq = 0.0f; }

    float processLowPass (float x) noexcept
    {
        float band, low;
        step (x, band, low);
        return low;
    }

    float processBandPass (float x) noexcept
    {
        float band, low;
        step (x, band, low);
        return band;
    }

private:
    void step (float x, float& band, float& low) noexcept
    {
        const float t = x - ic2eq;
        band = a1 * ic1eq + a2 * t;
        low = ic2eq + a2 * ic1eq + a3 * t;
        ic1eq = 2.0f * band - ic1eq;
        ic2eq = 2.0f * low - ic2eq;
    }
};

} // namespace sampler_halcyra
