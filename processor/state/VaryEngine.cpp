/*
 * Holds a random-modulation depth per parameter slot and moves plain parameter values by a random
 * draw scaled by that depth. bind maps the processor's parameter list onto slots, leaving bool,
 * choice and non-ranged parameters unbound. read and write carry the depths and rate index to and
 * from the state's VARY child. newDraw makes one bipolar value per slot, which applyDrawValue adds
 * in normalised terms.
 */
#include "processor/state/VaryEngine.h"

#include "processor/state/StateTags.h"

#include <cmath>

namespace qm::vary
{

const std::array<RateDivision, kRateCount> rateTable { {
    { "1/64", 0.0625 }, { "1/32 T", 1.0 / 12.0 }, { "1/32", 0.125 }, { "1/16 T", 1.0 / 6.0 },
    { "1/16", 0.25 }, { "1/16 D", 0.375 }, { "1/8 T", 1.0 / 3.0 }, { "1/8", 0.5 },
    { "1/8 D", 0.75 }, { "1/4 T", 2.0 / 3.0 }, { "1/4", 1.0 }, { "1/4 D", 1.5 },
    { "1/2", 2.0 }, { "1/1", 4.0 }, { "2 bar", 8.0 }, { "4 bar", 16.0 }, { "8 bar", 32.0 },
} };

Engine::Engine()
{
    // A default-constructed std::atomic<float> has no set value before C++20, so each slot is
    // zeroed here, before bind runs.
    for (int i = 0; i < kMaxParameters; ++i)
    {
        depth[i].store (0.0f, std::memory_order_relaxed);
        liveDraw[i].store (0.0f, std::memory_order_relaxed);
    }
}

void Engine::bind (juce::AudioProcessor& processor)
{
    bound.clear();
    intFlags.clear();

    const auto& parameters = processor.getParameters();
    // Slot i stays the processor's parameter index i, because unvariable parameters push nullptr
    // instead of being skipped. Pushing stops at kMaxParameters.
    for (int i = 0; i < parameters.size(); ++i)
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        if (ranged == nullptr || (int) bound.size() >= kMaxParameters)
        {
            if ((int) bound.size() < kMaxParameters)
                bound.push_back (nullptr);
            continue;
        }

        const bool isSwitchOrChoice = dynamic_cast<juce::AudioParameterBool*> (ranged) != nullptr
                                   || dynamic_cast<juce::AudioParameterChoice*> (ranged) != nullptr;
        bound.push_back (isSwitchOrChoice ? nullptr : ranged);
        intFlags.setBit (i, dynamic_cast<juce::AudioParameterInt*> (ranged) != nullptr);
    }

    for (int i = 0; i < kMaxParameters; ++i)
    {
        depth[i].store (0.0f);
        liveDraw[i].store (0.0f);
    }
    activeCount.store (0);
}

juce::RangedAudioParameter* Engine::boundParameter (int index) const noexcept
{
    return index >= 0 && index < (int) bound.size() ? bound[(size_t) index] : nullptr;
}

void Engine::newDraw (float* out, uint32_t& seed) const noexcept
{
    const int n = servedCount();
    for (int i = 0; i < n; ++i)
    {
        // The seed advances only for slots with a depth. Giving one parameter a depth therefore
        // changes the values drawn from the same seed for every later slot.
        if (depth[i].load (std::memory_order_relaxed) > 0.0f)
            out[i] = bipolarFromState (xorshift32 (seed));
        else
            out[i] = 0.0f;
    }
    for (int i = n; i < kMaxParameters; ++i)
        out[i] = 0.0f;
}

float Engine::apply (int index, float plainValue, const float* draw) const noexcept
{
    if (index < 0 || index >= kMaxParameters)
        return plainValue;
    return applyDrawValue (index, plainValue, draw[index]);
}

float Engine::applyDrawValue (int index, float plainValue, float r) const noexcept
{
    if (index < 0 || index >= kMaxParameters)
        return plainValue;

    const float d = depth[index].load (std::memory_order_relaxed);
    // A zero depth, a zero draw or an unbound slot returns the input unchanged, without snapping
    // it.
    if (d <= 0.0f || r == 0.0f || index >= (int) bound.size() || bound[(size_t) index] == nullptr)
        return plainValue;

    const auto& range = bound[(size_t) index]->getNormalisableRange();
    // Working in normalised space moves skewed ranges evenly. For example, with depth 0.5, draw -1
    // and a value at 0.3, the result 0.3 - 0.5 clamps to 0, which is the range minimum.
    const float n = range.convertTo0to1 (range.snapToLegalValue (plainValue));
    const float moved = juce::jlimit (0.0f, 1.0f, n + d * r);
    const float v = range.snapToLegalValue (range.convertFrom0to1 (moved));

    if (intFlags[index])
        return std::round (v);
    return v;
}

void Engine::read (const juce::ValueTree& varyTree)
{
    const int n = servedCount();
    for (int i = 0; i < n; ++i)
    {
        float d = 0.0f;
        // Unbound slots, and every slot when the tree is invalid, get depth 0. Depths are keyed by
        // parameter ID.
        if (bound[(size_t) i] != nullptr && varyTree.isValid())
        {
            const auto value = varyTree.getProperty (bound[(size_t) i]->getParameterID());
            const double number = value.isVoid() ? 0.0 : (double) value;
            // A depth that is not a finite number reads as no depth.
            d = std::isfinite (number) ? (float) juce::jlimit (0.0, 0.5, number) : 0.0f;
        }
        depth[i].exchange (d);
    }

    // A stored rate outside the table is clamped to 0 .. kRateCount - 1.
    if (! varyTree.isValid())
        rateIndex.exchange (kDefaultRateIndex);
    else
        rateIndex.exchange (juce::jlimit (0, kRateCount - 1,
                                          (int) varyTree.getProperty ("qm_rate", kDefaultRateIndex)));

    countActive();
}

void Engine::write (juce::ValueTree& state) const
{
    // The old VARY child is removed first, so a state never carries two.
    auto old = state.getChildWithName (lumora::kVaryTag);
    if (old.isValid())
        state.removeChild (old, nullptr);

    juce::ValueTree varyTree (lumora::kVaryTag);
    const int n = servedCount();
    for (int i = 0; i < n; ++i)
    {
        const float d = depth[i].load();
        // Only non-zero depths and a non-default rate are stored. read() turns anything absent
        // back into 0 or the default, so a round trip keeps every value.
        if (d > 0.0f && bound[(size_t) i] != nullptr)
            varyTree.setProperty (bound[(size_t) i]->getParameterID(), (double) d, nullptr);
    }

    const int rate = rateIndex.load();
    if (rate != kDefaultRateIndex)
        varyTree.setProperty ("qm_rate", rate, nullptr);

    state.appendChild (varyTree, nullptr);
}

void Engine::countActive() noexcept
{
    int count = 0;
    const int n = servedCount();
    for (int i = 0; i < n; ++i)
        if (depth[i].load() > 0.0f)
            ++count;
    activeCount.exchange (count);
}

float Engine::getDepth (int index) const noexcept
{
    return index >= 0 && index < kMaxParameters ? depth[index].load() : 0.0f;
}

void Engine::setDepth (int index, float newDepth) noexcept
{
    // boundParameter returns null for negative, out-of-range and unbound indices, so those are
    // ignored.
    if (boundParameter (index) == nullptr || index >= kMaxParameters)
        return;

    const float clamped = std::isfinite (newDepth) ? juce::jlimit (0.0f, 0.5f, newDepth) : 0.0f;
    const float previous = depth[index].exchange (clamped);
    // Recounting only when a depth crosses zero keeps activeCount right without a scan on every
    // knob move.
    if ((previous > 0.0f) != (clamped > 0.0f))
        countActive();
}

float Engine::getLiveDraw (int index) const noexcept
{
    return index >= 0 && index < kMaxParameters ? liveDraw[index].load (std::memory_order_relaxed) : 0.0f;
}

int Engine::indexOfParameter (const juce::String& parameterId) const noexcept
{
    // Bools and choices are unbound, so their IDs give -1.
    for (int i = 0; i < (int) bound.size(); ++i)
        if (auto* p = bound[(size_t) i]; p != nullptr && p->getParameterID() == parameterId)
            return i;
    return -1;
}

} // namespace qm::vary
