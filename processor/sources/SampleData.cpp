/*
 * Reduces a sample's mid signal to a fixed-size table of per-bin (lowest, highest) pairs for
 * drawing, and turns NaN or infinite samples into zero; both work in place on the sample's own
 * buffer.
 */
#include "processor/sources/SampleData.h"

#include <cmath>

namespace lumora
{

void SampleData::buildOverview()
{
    // The table always has kOverviewBins entries, left all zero when the buffer is empty or has
    // fewer than two channels.
    overview.assign ((size_t) kOverviewBins, { 0.0f, 0.0f });

    const int64_t n = audio.getNumSamples();
    if (n == 0 || audio.getNumChannels() < 2)
        return;

    const float* left = audio.getReadPointer (0);
    const float* right = audio.getReadPointer (1);

    for (int64_t bin = 0; bin < kOverviewBins; ++bin)
    {
        // For example, with n = 1000, bin 3 starts at 3000 / 2048 = 1 and ends at max (2, 4000 /
        // 2048 = 1) = 2; the jmax gives every bin at least one frame, so short samples repeat
        // frames in neighbouring bins.
        const int64_t start = n * bin / kOverviewBins;
        const int64_t end = juce::jmax (start + 1, n * (bin + 1) / kOverviewBins);

        // Starting both at zero makes every bin span the zero line.
        float lowest = 0.0f, highest = 0.0f;
        for (int64_t j = start; j < end && j < n; ++j)
        {
            const float mid = (left[j] + right[j]) * 0.5f;
            lowest = juce::jmin (lowest, mid);
            highest = juce::jmax (highest, mid);
        }
        overview[(size_t) bin] = { lowest, highest };
    }
}

void SampleData::replaceNonFiniteWithSilence() noexcept
{
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
    {
        float* samples = audio.getWritePointer (channel);
        for (int i = 0; i < audio.getNumSamples(); ++i)
            if (! std::isfinite (samples[i]))
                samples[i] = 0.0f;
    }
}

} // namespace lumora
