#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace qm::vary
{

// Serves the first kMaxParameters parameter indices; later ones never vary.
inline constexpr int kMaxParameters = 256;
inline constexpr int kDefaultRateIndex = 13;
inline constexpr int kRateCount = 17;

struct RateDivision
{
    const char* name;
    double quarterNotes;
};

// Note divisions named by the rate index; kept with the state, nothing plays it.
extern const std::array<RateDivision, kRateCount> rateTable;

// One vary draw: a value in [-1, 1) per parameter index, 0 where the parameter has no depth.
struct Draw
{
    float values[kMaxParameters] {};
};

// One xorshift32 step; the state must never be 0.
inline uint32_t xorshift32 (uint32_t& state) noexcept
{
    uint32_t x = state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    state = x;
    return x;
}

inline float bipolarFromState (uint32_t x) noexcept
{
    return (float) (x >> 8) * (1.0f / 8388608.0f) - 1.0f;
}

inline float unipolarFromState (uint32_t x) noexcept
{
    return (float) (x >> 8) * (1.0f / 16777216.0f);
}

/*  Per-parameter random modulation state of the processor base.

    Threads: bind runs once in the processor's constructor. The audio thread reads depths and
    the active count and writes live draws; the message thread (or a host thread during a state
    load) writes depths through read() and the knobs. Every shared word is a 32-bit atomic.
*/
class Engine
{
public:
    Engine();

    void bind (juce::AudioProcessor& processor);

    // Fills out[0 .. 255] with a new draw; the generator steps only for indices with a depth.
    void newDraw (float* out, uint32_t& seed) const noexcept;

    // The plain value moved by depth times draw in normalised terms.
    float apply (int index, float plainValue, const float* draw) const noexcept;
    // The same for one draw value, for callers that hold their draw in atomics.
    float applyDrawValue (int index, float plainValue, float drawValue) const noexcept;

    void read (const juce::ValueTree& varyTree);
    void write (juce::ValueTree& state) const;
    void countActive() noexcept;

    int boundCount() const noexcept { return (int) bound.size(); }
    // The vary index of the parameter with that id, -1 when it is not bound.
    int indexOfParameter (const juce::String& parameterId) const noexcept;
    juce::RangedAudioParameter* boundParameter (int index) const noexcept;

    float getDepth (int index) const noexcept;
    // Clamps to 0 .. 0.5 and recounts when the depth crosses zero.
    void setDepth (int index, float newDepth) noexcept;
    float getLiveDraw (int index) const noexcept;

    std::atomic<int> rateIndex { kDefaultRateIndex };
    std::vector<juce::RangedAudioParameter*> bound;
    juce::BigInteger intFlags;
    std::atomic<float> depth[kMaxParameters];
    std::atomic<float> liveDraw[kMaxParameters];
    std::atomic<int> activeCount { 0 };

private:
    int servedCount() const noexcept { return juce::jmin (kMaxParameters, (int) bound.size()); }
};

} // namespace qm::vary
