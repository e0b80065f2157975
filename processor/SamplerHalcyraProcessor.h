#pragma once

#include "BaseProcessor.h"

namespace sampler_halcyra
{

/*  The instrument's processor. Constructed and destroyed on the host's thread; renderBlock on
    the audio thread.
*/
class SamplerHalcyraProcessor : public lumora::BaseProcessor
{
public:
    SamplerHalcyraProcessor();
    ~SamplerHalcyraProcessor() override;

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void renderBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    double currentSampleRate = 48000.0;
};

} // namespace sampler_halcyra
