#pragma once

#include <cmath>

namespace qm::layout
{
// Nearest integer, ties to the even neighbour, whatever the floating-point rounding mode: the
// layout gives the same pixels on every machine.
template <typename Float>
Float roundHalfEven (Float value)
{
    const Float below = std::floor (value);
    const Float fraction = value - below;
    if (fraction > Float (0.5))
        return below + Float (1);
    if (fraction < Float (0.5))
        return below;
    return std::fmod (below, Float (2)) == Float (0) ? below : below + Float (1);
}
} // namespace qm::layout
