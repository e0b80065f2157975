#include "processor/SamplerHalcyraProcessor.h"

// The entry JUCE's VST3 factory calls when the host asks for the processor component.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new sampler_halcyra::SamplerHalcyraProcessor();
}
