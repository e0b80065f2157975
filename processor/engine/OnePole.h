#pragma once

#include "processor/engine/MathConstants.h"

#include <cmath>

namespace sampler_halcyra
{

// The one-pole low-pass coefficient for a cut-off in Hz; callers keep hz inside their own range.
inline float onePoleCoefficient (float hz, float rate) noexcept
{
    return 1.0f - std::exp (-kTwoPi * hz / rate);
}

/*  One-pole low-pass, one channel; a high-pass is the input minus its output. An untuned filter
    passes its input through. The owner sets the coefficient; audio thread only.
*/
struct OnePole
{
    float state = 0.0f;
    float coefficient = 1.0f;

    OnePole() = default;
    explicit OnePole (float newCoefficient) noexcept : coefficient (newCoefficient) {}

    float process (float x) noexcept
    {
        state += (x - state) * coefficient;
        return state;
    }

    void reset() noexcept { state = 0.0f; }
};

} // namespace sampler_halcyra
