#pragma once

namespace sampler_halcyra
{

// In float, as the engine's arithmetic is: both round to the nearest float of the exact value.
inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kTwoPi = 6.28318530717958647692f;

} // namespace sampler_halcyra
