#pragma once

#include "processor/FactoryPresets.h"
#include "processor/ProductParameters.h"
#include "processor/SamplerHalcyraProcessor.h"
#include "processor/state/BaseProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <utility>
#include <vector>

namespace halcyra_test
{

/*  The processor base over the product's parameters, programs and random exclusions, with hooks
    that record their calls and keep a "source" in the extra state as the product does. It
    renders nothing and starts no source loading, so what it does depends on its caller alone;
    the unit tests and the fuzzers share it.
*/
class TestProcessor : public lumora::BaseProcessor
{
public:
    explicit TestProcessor (std::vector<lumora::FactoryPreset> presets = sampler_halcyra::makeFactoryPresets())
        : lumora::BaseProcessor (sampler_halcyra::makeLayout(), "tagline", 0xFF00FF00u, std::move (presets), 5.0)
    {
        addRandomExclusions ({ "volume", "tune", "seed", "key", "mode", "root" });
    }

    void prepareToPlay (double, int) override {}
    void renderBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override { ++renders; }

    // The hooks run on whichever thread saves or loads, as the product's do: they lock.
    void saveExtraState (juce::ValueTree& extra) override
    {
        const juce::ScopedLock lock (sourceLock);
        extra.setProperty (kSourceKey, source, nullptr);
    }
    void loadExtraState (const juce::ValueTree& extra) override
    {
        const juce::ScopedLock lock (sourceLock);
        ++extraLoads;
        source = extra.getProperty (kSourceKey, "none").toString();
    }
    void pickRandomSource (int slot, juce::Random& r) override
    {
        const juce::ScopedLock lock (sourceLock);
        lastDiceSlot = slot;
        source = "builtin:" + juce::String (r.nextInt (8));
    }
    void applyProgramExtras (int programIndex) override { programExtras.add (programIndex); }

    static constexpr const char* kSourceKey = sampler_halcyra::SamplerHalcyraProcessor::kSourceKey;

    juce::CriticalSection sourceLock;
    juce::String source { "none" };
    std::atomic<int> extraLoads { 0 };
    int renders = 0;
    int lastDiceSlot = -1;
    juce::Array<int> programExtras;
};

} // namespace halcyra_test
