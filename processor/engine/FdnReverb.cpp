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

/*  Four linear reads at fractional positions, lane k in buffer[k] with mask lane k, each as
    readFractional reads it: the floor is the truncation, less one where it overshot a negative
    position. Both frames of a read sit side by side unless the lower is its buffer's last.
*/
HALCYRA_LANES_INLINE FloatLanes readFractional (const float* const (&buffer)[4], __m128i mask, FloatLanes position) noexcept
{
    const __m128i truncated = _mm_cvttps_epi32 (position.v);
    const __m128 overshot = _mm_cmpgt_ps (_mm_cvtepi32_ps (truncated), position.v);
    const __m128i below = _mm_add_epi32 (truncated, _mm_castps_si128 (overshot));
    const FloatLanes fraction = position - FloatLanes (_mm_cvtepi32_ps (below));

    const __m128i lower = _mm_and_si128 (below, mask);
    alignas (16) int frame[4];
    _mm_store_si128 (reinterpret_cast<__m128i*> (frame), lower);
    FloatLanes first, second;
    if (laneBits (_mm_castsi128_ps (_mm_cmpeq_epi32 (lower, mask))) == 0)
    {
        loadPairs (buffer[0] + frame[0], buffer[1] + frame[1], buffer[2] + frame[2], buffer[3] + frame[3], first, second);
    }
    else
    {
        alignas (16) int upper[4];
        _mm_store_si128 (reinterpret_cast<__m128i*> (upper), _mm_and_si128 (_mm_add_epi32 (lower, _mm_set1_epi32 (1)), mask));
        first = FloatLanes (buffer[0][frame[0]], buffer[1][frame[1]], buffer[2][frame[2]], buffer[3][frame[3]]);
        second = FloatLanes (buffer[0][upper[0]], buffer[1][upper[1]], buffer[2][upper[2]], buffer[3][upper[3]]);
    }
    return first + (second - first) * fraction;
}

/*  One channel's pre-delay over a run. Each read comes after its own sample's write, and its
    upper frame is no nearer than floor (preDelay) - 1 frames behind that write. From a
    pre-delay of one sample on, then, no read reaches a later sample's write: the run is
    written first and read four samples at a time (the writes stay clear of the oldest frames
    the reads reach back to). Below one sample the upper frame can be the next sample's slot,
    which must still hold its old value (a zero fraction cancels it only when it is finite):
    those runs go sample by sample, write then read.
*/
HALCYRA_LANES_INLINE void preDelayRun (FdnReverb::DelayLine& line, float preDelay, const float* in, float* out, int n) noexcept
{
    float* const buffer = line.buffer.data();
    const int mask = line.mask;
    const int start = line.writeIndex;
    int j = 0;
    if (preDelay >= 1.0f && preDelay + (float) n + 2.0f < (float) mask)
    {
        for (int k = 0; k < n; ++k)
            buffer[(start + k) & mask] = in[k];

        // The frame last written after sample j's write, wrapped as the write index wraps.
        const FloatLanes delay (preDelay);
        const __m128i masks = _mm_set1_epi32 (mask);
        const float* const buffers[4] { buffer, buffer, buffer, buffer };
        __m128i written = _mm_add_epi32 (_mm_set1_epi32 (start), _mm_setr_epi32 (1, 2, 3, 4));
        for (; j + 4 <= n; j += 4)
        {
            const __m128i behind = _mm_sub_epi32 (_mm_and_si128 (written, masks), _mm_set1_epi32 (1));
            readFractional (buffers, masks, FloatLanes (_mm_cvtepi32_ps (behind)) - delay).store (out + j);
            written = _mm_add_epi32 (written, _mm_set1_epi32 (4));
        }
        for (; j < n; ++j)
            out[j] = readFractional (line, (float) (((start + j + 1) & mask) - 1) - preDelay);
    }
    else
    {
        for (; j < n; ++j)
        {
            const int w = (start + j + 1) & mask;
            buffer[(start + j) & mask] = in[j];
            out[j] = readFractional (line, (float) (w - 1) - preDelay);
        }
    }
    line.writeIndex = (start + n) & mask;
}

// One allpass stage over a run, in place. Four samples at once wherever the stage's delay is at
// least four and neither the four reads nor the four writes wrap: then none of the four reads
// what another of them writes, and each lane does what its sample alone would.
HALCYRA_LANES_INLINE void diffuseRun (FdnReverb::Allpass& d, float* x, int n) noexcept
{
    float* const buffer = d.buffer.data();
    const int mask = d.mask, delay = d.delay;
    const float g = d.coefficient;
    const FloatLanes gain (g);
    int w = d.writeIndex;
    for (int j = 0; j < n;)
    {
        const int r = (w - delay) & mask;
        if (delay >= 4 && j + 4 <= n && r + 3 <= mask && w + 3 <= mask)
        {
            const FloatLanes z = FloatLanes::load (buffer + r);
            const FloatLanes v = FloatLanes::load (x + j) - gain * z;
            v.store (buffer + w);
            (z + gain * v).store (x + j);
            w = (w + 4) & mask;
            j += 4;
        }
        else
        {
            const float z = buffer[r];
            const float v = x[j] - g * z;
            buffer[w] = v;
            w = (w + 1) & mask;
            x[j] = z + g * v;
            ++j;
        }
    }
    d.writeIndex = w;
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

void FdnReverb::processBlock (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int n,
                              bool wideLanes) noexcept
{
    if (lines[0].buffer.empty())
    {
        std::fill (outLeft, outLeft + n, 0.0f);
        std::fill (outRight, outRight + n, 0.0f);
        return;
    }

    // A line's read at sample j is its length and the modulation (never below 0) behind that
    // sample's write; with the linear read's upper frame and the rounding of the position, it
    // reaches no nearer than floor (length) frames before it. A run no longer than the shortest
    // line's floor therefore reads nothing the run itself writes, and all its reads may come
    // before its writes; a line shorter than a frame leaves runs of one sample, today's order.
    int runLimit = kRun;
    for (const float length : lineLength)
        runLimit = std::min (runLimit, std::max (1, (int) length));

    for (int from = 0; from < n; from += runLimit)
    {
        const int count = std::min (runLimit, n - from);
        if (wideLanes)
            processRunWide (inLeft + from, inRight + from, outLeft + from, outRight + from, count);
        else
            processRunNarrow (inLeft + from, inRight + from, outLeft + from, outRight + from, count);
    }
}

void FdnReverb::processRunNarrow (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int n) noexcept
{
    processRun (inLeft, inRight, outLeft, outRight, n);
}

HALCYRA_WIDE_LANES void FdnReverb::processRunWide (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int n) noexcept
{
    processRun (inLeft, inRight, outLeft, outRight, n);
}

HALCYRA_LANES_INLINE void FdnReverb::processRun (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int n) noexcept
{
    // Each stage runs over the whole run before the next. The pre-delays and diffusers touch
    // only their own buffers, so each keeps its own sample order.
    alignas (16) float diffusedLeft[kRun + 3], diffusedRight[kRun + 3];
    preDelayRun (preDelayLeft, preDelay, inLeft, diffusedLeft, n);
    preDelayRun (preDelayRight, preDelay, inRight, diffusedRight, n);
    for (int stage = 0; stage < 4; ++stage)
    {
        diffuseRun (diffusers[(size_t) stage], diffusedLeft, n);
        diffuseRun (diffusers[(size_t) stage + 4], diffusedRight, n);
    }

    // The LFO phases of the run, the lines in lanes, and their sines: nothing waits on a sine
    // here, so the calls follow one another closely. Sample j's sine of line i is at [8 j + i].
    alignas (16) float sines[kLines * kRun];
    FloatLanes phase[2], phaseStep[2];
    for (int v = 0; v < 2; ++v)
    {
        phase[v] = FloatLanes::load (lfoPhase.data() + 4 * v);
        phaseStep[v] = FloatLanes::load (lineLfoStep.data() + 4 * v);
    }
    const FloatLanes twoPi (kTwoPi);
    for (int j = 0; j < n; ++j)
    {
        float* const s = sines + kLines * j;
        for (int v = 0; v < 2; ++v)
        {
            phase[v].store (s + 4 * v);
            const FloatLanes advanced = phase[v] + phaseStep[v];
            phase[v] = FloatLanes::select (twoPi < advanced, advanced - twoPi, advanced);
        }
        for (int i = 0; i < kLines; ++i)
            s[i] = std::sin (s[i]);
    }
    for (int v = 0; v < 2; ++v)
        phase[v].store (lfoPhase.data() + 4 * v);

    // The lines in two sets of lanes, lines 0 to 3 and 4 to 7: the reads, damped and scaled by
    // the line gains, into out at [8 j + i]. Only the damping states carry from sample to sample.
    alignas (16) float out[kLines * (kRun + 3)];
    alignas (16) float dampingState[kLines], dampingCoefficient[kLines];
    alignas (16) int writeIndex[kLines], mask[kLines];
    const float* buffers[2][4];
    for (int i = 0; i < kLines; ++i)
    {
        buffers[i / 4][i % 4] = lines[(size_t) i].buffer.data();
        dampingState[i] = damping[(size_t) i].state;
        dampingCoefficient[i] = damping[(size_t) i].coefficient;
        writeIndex[i] = lines[(size_t) i].writeIndex;
        mask[i] = lines[(size_t) i].mask;
    }
    FloatLanes length[2], gain[2], state[2], coefficient[2];
    __m128i written[2], masks[2];
    for (int v = 0; v < 2; ++v)
    {
        length[v] = FloatLanes::load (lineLength.data() + 4 * v);
        gain[v] = FloatLanes::load (lineGain.data() + 4 * v);
        state[v] = FloatLanes::load (dampingState + 4 * v);
        coefficient[v] = FloatLanes::load (dampingCoefficient + 4 * v);
        written[v] = _mm_load_si128 (reinterpret_cast<const __m128i*> (writeIndex + 4 * v));
        masks[v] = _mm_load_si128 (reinterpret_cast<const __m128i*> (mask + 4 * v));
    }
    const FloatLanes one (1.0f), depth (modDepth);
    const __m128i oneFrame = _mm_set1_epi32 (1);
    for (int j = 0; j < n; ++j)
    {
        for (int v = 0; v < 2; ++v)
        {
            // The frame last written, as each line's write index stood before sample j.
            const FloatLanes behind = _mm_cvtepi32_ps (_mm_sub_epi32 (written[v], oneFrame));
            written[v] = _mm_and_si128 (_mm_add_epi32 (written[v], oneFrame), masks[v]);

            const FloatLanes position = behind - (length[v] + depth * (one + FloatLanes::load (sines + kLines * j + 4 * v)));
            const FloatLanes read = readFractional (buffers[v], masks[v], position);
            state[v] += (read - state[v]) * coefficient[v];
            (state[v] * gain[v]).store (out + kLines * j + 4 * v);
        }
    }
    for (int v = 0; v < 2; ++v)
        state[v].store (dampingState + 4 * v);
    for (int i = 0; i < kLines; ++i)
        damping[(size_t) i].state = dampingState[i];

    // The feedback through the Householder matrix into the lines and the wet mix, four samples
    // side by side: after the transposes line i's lane k holds sample j + k. The rows past the
    // run are zeros, their lanes never stored.
    std::fill (out + kLines * n, out + kLines * ((n + 3) & ~3), 0.0f);
    std::fill (diffusedLeft + n, diffusedLeft + ((n + 3) & ~3), 0.0f);
    std::fill (diffusedRight + n, diffusedRight + ((n + 3) & ~3), 0.0f);
    alignas (16) float wetLeft[kRun + 3], wetRight[kRun + 3];
    const FloatLanes quarter (0.25f), inputGain (0.4f), outputGain (0.6f);
    for (int j = 0; j < n; j += 4)
    {
        FloatLanes o[kLines];
        for (int v = 0; v < 2; ++v)
        {
            for (int k = 0; k < 4; ++k)
                o[4 * v + k] = FloatLanes::load (out + kLines * (j + k) + 4 * v);
            transpose (o[4 * v], o[4 * v + 1], o[4 * v + 2], o[4 * v + 3]);
        }

        FloatLanes sum (0.0f);
        for (int i = 0; i < kLines; ++i)
            sum += o[i];
        const FloatLanes m = quarter * sum;
        const FloatLanes feed[2] { inputGain * FloatLanes::load (diffusedLeft + j), inputGain * FloatLanes::load (diffusedRight + j) };

        const int count = std::min (4, n - j);
        for (int i = 0; i < kLines; ++i)
        {
            const FloatLanes toLine = o[i] - m + feed[i & 1];
            auto& line = lines[(size_t) i];
            const int at = (writeIndex[i] + j) & line.mask;
            if (count == 4 && at + 3 <= line.mask)
            {
                toLine.store (line.buffer.data() + at);
            }
            else
            {
                alignas (16) float values[4];
                toLine.store (values);
                for (int k = 0; k < count; ++k)
                    line.buffer[(size_t) ((at + k) & line.mask)] = values[k];
            }
        }

        (outputGain * (o[0] + o[2] - o[4] + o[6])).store (wetLeft + j);
        (outputGain * (o[1] - o[3] + o[5] + o[7])).store (wetRight + j);
    }

    OnePole cutLeft = lowCut[0], cutRight = lowCut[1];
    for (int j = 0; j < n; ++j)
    {
        outLeft[j] = wetLeft[j] - cutLeft.process (wetLeft[j]);
        outRight[j] = wetRight[j] - cutRight.process (wetRight[j]);
    }
    lowCut[0] = cutLeft;
    lowCut[1] = cutRight;
    for (int i = 0; i < kLines; ++i)
    {
        auto& line = lines[(size_t) i];
        line.writeIndex = (writeIndex[i] + n) & line.mask;
    }
}

} // namespace sampler_halcyra
