#pragma once

#include <array>
#include <cstdint>

namespace sampler_halcyra
{

// Pitch-class masks by "scale" choice; bit k set means k semitones above the key is in the scale.
inline constexpr std::array<uint16_t, 9> scaleMasks { 0xAB5, 0x5AD, 0x6AD, 0xAD5, 0x6B5, 0x295, 0x4A9, 0x555, 0xFFF };

// Any index outside the table reads as Major.
uint16_t scaleMask (int scale) noexcept;

inline int pitchClass (int note, int key) noexcept
{
    return ((note - key) % 12 + 12) % 12;
}

inline bool inScale (int note, int key, uint16_t mask) noexcept
{
    return ((mask >> pitchClass (note, key)) & 1) != 0;
}

// The nearest note of the scale; two scale notes equally far from x resolve to the lower one.
int quantizeToScale (float x, int key, int scale) noexcept;

} // namespace sampler_halcyra
