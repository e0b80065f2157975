#include "processor/engine/FdnReverb.h"

#include "processor/engine/FloatLanes.h"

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
    processBlock (&inLeft, &inRight, &outLeft, &outRight, 1);
}

void FdnReverb::processBlock (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int n) noexcept
{
    if (lines[0].buffer.empty())
    {
        std::fill (outLeft, outLeft + n, 0.0f);
        std::fill (outRight, outRight + n, 0.0f);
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

    // The eight lines in two sets of lanes, lines 0 to 3 and 4 to 7.
    alignas (16) float dampingState[kLines], dampingCoefficient[kLines];
    for (int i = 0; i < kLines; ++i)
    {
        dampingState[i] = damping[(size_t) i].state;
        dampingCoefficient[i] = damping[(size_t) i].coefficient;
    }
    FloatLanes phase[2], phaseStep[2], length[2], gain[2], state[2], coefficient[2];
    for (int v = 0; v < 2; ++v)
    {
        phase[v] = FloatLanes::load (lfoPhase.data() + 4 * v);
        phaseStep[v] = FloatLanes::load (lineLfoStep.data() + 4 * v);
        length[v] = FloatLanes::load (lineLength.data() + 4 * v);
        gain[v] = FloatLanes::load (lineGain.data() + 4 * v);
        state[v] = FloatLanes::load (dampingState + 4 * v);
        coefficient[v] = FloatLanes::load (dampingCoefficient + 4 * v);
    }
    const FloatLanes twoPi (kTwoPi), one (1.0f), depth (modDepth);

    for (int j = 0; j < n; ++j)
    {
        const float diffusedLeft = diffuse (preDelayed (preDelayLeft, inLeft[j]), 0);
        const float diffusedRight = diffuse (preDelayed (preDelayRight, inRight[j]), 4);

        alignas (16) float phases[kLines], sines[kLines], behind[kLines];
        phase[0].store (phases);
        phase[1].store (phases + 4);
        for (int i = 0; i < kLines; ++i)
        {
            sines[i] = std::sin (phases[i]);
            behind[i] = (float) (lines[(size_t) i].writeIndex - 1);
        }

        alignas (16) float out[kLines];
        for (int v = 0; v < 2; ++v)
        {
            const FloatLanes advanced = phase[v] + phaseStep[v];
            phase[v] = FloatLanes::select (twoPi < advanced, advanced - twoPi, advanced);

            // readFractional in lanes: the floor of a truncation that overshot a negative position.
            const FloatLanes position = FloatLanes::load (behind + 4 * v) - (length[v] + depth * (one + FloatLanes::load (sines + 4 * v)));
            const __m128i truncated = _mm_cvttps_epi32 (position.v);
            const __m128 overshot = _mm_cmpgt_ps (_mm_cvtepi32_ps (truncated), position.v);
            const __m128i below = _mm_add_epi32 (truncated, _mm_castps_si128 (overshot));
            const FloatLanes base = _mm_cvtepi32_ps (below);

            alignas (16) int frame[4];
            alignas (16) float a[4], b[4];
            _mm_store_si128 ((__m128i*) frame, below);
            for (int k = 0; k < 4; ++k)
            {
                const DelayLine& line = lines[(size_t) (4 * v + k)];
                a[k] = line.buffer[(size_t) (frame[k] & line.mask)];
                b[k] = line.buffer[(size_t) ((frame[k] + 1) & line.mask)];
            }
            const FloatLanes first = FloatLanes::load (a);
            const FloatLanes read = first + (FloatLanes::load (b) - first) * (position - base);
            state[v] += (read - state[v]) * coefficient[v];
            (state[v] * gain[v]).store (out + 4 * v);
        }

        float sum = 0.0f;
        for (int i = 0; i < kLines; ++i)
            sum += out[i];

        const float m = 0.25f * sum;
        const FloatLanes feed = FloatLanes (0.4f) * FloatLanes (diffusedLeft, diffusedRight, diffusedLeft, diffusedRight);
        alignas (16) float written[kLines];
        for (int v = 0; v < 2; ++v)
            (FloatLanes::load (out + 4 * v) - FloatLanes (m) + feed).store (written + 4 * v);
        for (int i = 0; i < kLines; ++i)
        {
            auto& line = lines[(size_t) i];
            line.buffer[(size_t) line.writeIndex] = written[i];
            line.writeIndex = (line.writeIndex + 1) & line.mask;
        }

        const float wetLeft = 0.6f * (out[0] + out[2] - out[4] + out[6]);
        const float wetRight = 0.6f * (out[1] - out[3] + out[5] + out[7]);

        outLeft[j] = wetLeft - lowCut[0].process (wetLeft);
        outRight[j] = wetRight - lowCut[1].process (wetRight);
    }

    for (int v = 0; v < 2; ++v)
    {
        phase[v].store (lfoPhase.data() + 4 * v);
        state[v].store (dampingState + 4 * v);
    }
    for (int i = 0; i < kLines; ++i)
        damping[(size_t) i].state = dampingState[i];
}

} // namespace sampler_halcyra
