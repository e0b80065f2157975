#include "processor/engine/FdnReverb.h"

#include <algorithm>
#include <cmath>

namespace sampler_halcyra
{
namespace
{
constexpr float kBaseLineMs[FdnReverb::kLines] { 29.7f, 37.1f, 41.1f, 43.7f, 53.3f, 59.9f, 67.1f, 73.3f };
constexpr float kDiffuserMs[4] { 4.77f, 3.59f, 12.73f, 9.31f };

int powerOfTwoAtLeast (int required)
{
    int length = 1;
    while (length < required)
        length <<= 1;
    return length;
}

template <typename Line>
void allocate (Line& line, int required)
{
    const int length = powerOfTwoAtLeast (required);
    line.buffer.assign ((size_t) length, 0.0f);
    line.mask = length - 1;
    line.writeIndex = 0;
}

// Linear read at a fractional distance behind the buffer's write index.
inline float readFractional (const FdnReverb::DelayLine& line, float position) noexcept
{
    const float base = std::floor (position);
    const int i0 = (int) base;
    const float a = line.buffer[(size_t) (i0 & line.mask)];
    const float b = line.buffer[(size_t) ((i0 + 1) & line.mask)];
    return a + (b - a) * (position - base);
}

// The reverb's filters keep their cut-offs between 1 Hz and just below Nyquist.
inline float clampedCoefficient (float hz, float rate) noexcept
{
    return onePoleCoefficient (std::clamp (hz, 1.0f, 0.49f * rate), rate);
}
} // namespace

void FdnReverb::prepare (double sampleRate)
{
    rate = (float) sampleRate;

    const int lineRequired = (int) (0.02 * sampleRate) + (int) (0.225 * sampleRate) + 68;
    for (auto& line : lines)
        allocate (line, lineRequired);

    allocate (preDelayLeft, 4 + (int) (0.8 * sampleRate));
    allocate (preDelayRight, 4 + (int) (0.8 * sampleRate));

    for (int stage = 0; stage < kDiffusers; ++stage)
    {
        const double spread = stage < 4 ? 1.0 : 1.071;
        auto& d = diffusers[(size_t) stage];
        d.delay = std::max (1, (int) (spread * kDiffuserMs[stage % 4] * sampleRate / 1000.0));
        allocate (d, d.delay + 6);
    }

    for (int i = 0; i < kLines; ++i)
        lfoPhase[(size_t) i] = 0.785f * (float) i;

    reset();
    setParameters (1.0f, 3.0f, 8000.0f, 0.3f, 0.7f, 20.0f, 0.0f);
}

void FdnReverb::reset() noexcept
{
    for (auto& line : lines)
        std::fill (line.buffer.begin(), line.buffer.end(), 0.0f);
    std::fill (preDelayLeft.buffer.begin(), preDelayLeft.buffer.end(), 0.0f);
    std::fill (preDelayRight.buffer.begin(), preDelayRight.buffer.end(), 0.0f);
    for (auto& d : diffusers)
        std::fill (d.buffer.begin(), d.buffer.end(), 0.0f);
    for (auto& d : damping)
        d.reset();
    for (auto& l : lowCut)
        l.reset();
}

void FdnReverb::setParameters (float size, float decaySeconds, float dampingHz, float modulation,
                               float diffusion, float lowCutHz, float preDelayMs) noexcept
{
    roomScale = std::clamp (size, 0.1f, 3.0f);
    const float t60 = std::max (decaySeconds, 0.05f) * rate;

    const float dampingCoefficient = clampedCoefficient (dampingHz, rate);
    for (int i = 0; i < kLines; ++i)
    {
        lineLength[(size_t) i] = roomScale * kBaseLineMs[i] * rate / 1000.0f;
        lineGain[(size_t) i] = std::pow (10.0f, -3.0f * lineLength[(size_t) i] / t60);
        damping[(size_t) i].coefficient = dampingCoefficient;
    }

    lfoStep = (modulation * 0.6f + 0.15f) * kTwoPi / rate;
    for (int i = 0; i < kLines; ++i)
        lineLfoStep[(size_t) i] = (1.0f + 0.137f * (float) i) * lfoStep;
    modDepth = std::clamp (modulation, 0.0f, 1.0f) * 0.004f * rate;

    const float allpassCoefficient = std::clamp (diffusion, 0.0f, 1.0f) * 0.72f;
    for (auto& d : diffusers)
        d.coefficient = allpassCoefficient;

    const float lowCutCoefficient = clampedCoefficient (lowCutHz, rate);
    for (auto& l : lowCut)
        l.coefficient = lowCutCoefficient;

    preDelay = std::clamp (preDelayMs, 0.0f, 500.0f) * rate / 1000.0f;
}

void FdnReverb::process (float inLeft, float inRight, float& outLeft, float& outRight) noexcept
{
    if (lines[0].buffer.empty())
    {
        outLeft = outRight = 0.0f;
        return;
    }

    auto preDelayed = [this] (DelayLine& line, float in) noexcept
    {
        line.buffer[(size_t) line.writeIndex] = in;
        line.writeIndex = (line.writeIndex + 1) & line.mask;
        return readFractional (line, (float) (line.writeIndex - 1) - preDelay);
    };

    auto diffuse = [this] (float x, int firstStage) noexcept
    {
        for (int stage = firstStage; stage < firstStage + 4; ++stage)
        {
            auto& d = diffusers[(size_t) stage];
            const float z = d.buffer[(size_t) ((d.writeIndex - d.delay) & d.mask)];
            const float v = x - d.coefficient * z;
            d.buffer[(size_t) d.writeIndex] = v;
            d.writeIndex = (d.writeIndex + 1) & d.mask;
            x = z + d.coefficient * v;
        }
        return x;
    };

    const float diffusedLeft = diffuse (preDelayed (preDelayLeft, inLeft), 0);
    const float diffusedRight = diffuse (preDelayed (preDelayRight, inRight), 4);

    float out[kLines];
    float sum = 0.0f;
    for (int i = 0; i < kLines; ++i)
    {
        const float s = std::sin (lfoPhase[(size_t) i]);
        float phase = lfoPhase[(size_t) i] + lineLfoStep[(size_t) i];
        if (phase > kTwoPi)
            phase -= kTwoPi;
        lfoPhase[(size_t) i] = phase;

        auto& line = lines[(size_t) i];
        const float read = readFractional (line, (float) (line.writeIndex - 1)
                                                     - (lineLength[(size_t) i] + modDepth * (1.0f + s)));
        out[i] = damping[(size_t) i].process (read) * lineGain[(size_t) i];
        sum += out[i];
    }

    const float m = 0.25f * sum;
    for (int i = 0; i < kLines; ++i)
    {
        auto& line = lines[(size_t) i];
        const float feed = (i & 1) == 0 ? diffusedLeft : diffusedRight;
        line.buffer[(size_t) line.writeIndex] = out[i] - m + 0.4f * feed;
        line.writeIndex = (line.writeIndex + 1) & line.mask;
    }

    const float wetLeft = 0.6f * (out[0] + out[2] - out[4] + out[6]);
    const float wetRight = 0.6f * (out[1] - out[3] + out[5] + out[7]);

    outLeft = wetLeft - lowCut[0].process (wetLeft);
    outRight = wetRight - lowCut[1].process (wetRight);
}

} // namespace sampler_halcyra
