#include "processor/engine/ScaleQuantizer.h"

#include <cmath>

namespace sampler_halcyra
{

uint16_t scaleMask (int scale) noexcept
{
    return scale >= 0 && scale < (int) scaleMasks.size() ? scaleMasks[(size_t) scale] : scaleMasks[0];
}

int quantizeToScale (float x, int key, int scale) noexcept
{
    const uint16_t mask = scaleMask (scale);
    const int n = (int) std::floor (x + 0.5f);

    // Rounding half up would hand x = n - 0.5 to the upper of two equally near scale notes;
    // searching the pairs around x keeps the tie on the lower note, as for whole-number ties.
    if ((float) n - x == 0.5f)
    {
        for (int i = 0; i < 12; ++i)
        {
            if (inScale (n - 1 - i, key, mask))
                return n - 1 - i;
            if (inScale (n + i, key, mask))
                return n + i;
        }
        return n;
    }

    for (int i = 0; i < 12; ++i)
    {
        const int lower = n - i;
        const int upper = n + i;
        const bool lowerIn = inScale (lower, key, mask);
        const bool upperIn = inScale (upper, key, mask);
        if (lowerIn && upperIn)
            return ((float) upper - x) >= (x - (float) lower) ? lower : upper;
        if (lowerIn)
            return lower;
        if (upperIn)
            return upper;
    }
    return n;
}

} // namespace sampler_halcyra
