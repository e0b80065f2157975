#include "SamplerHalcyraProcessor.h"

#include "FactoryPresets.h"
#include "ProductParameters.h"

namespace sampler_halcyra
{

SamplerHalcyraProcessor::SamplerHalcyraProcessor()
    : lumora::BaseProcessor (makeLayout(), "six tape heads in one sample", 0xFFFFC24Au, makeFactoryPresets(), 20.0)
{
    addRandomExclusions ({ "volume", "tune", "seed", "key", "mode", "root" });
}

SamplerHalcyraProcessor::~SamplerHalcyraProcessor() = default;

void SamplerHalcyraProcessor::prepareToPlay (double sampleRate, int)
{
    currentSampleRate = sampleRate;
}

void SamplerHalcyraProcessor::renderBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    buffer.clear();
}

} // namespace sampler_halcyra
