#include "processor/SamplerHalcyraProcessor.h"
#include "processor/state/BaseProcessor.h"

// The editor factories for programs that drive the processor alone (the processor tests and the
// fuzzers): JUCE's generic editor, so building them compiles nothing of ui/ or editor/.
juce::AudioProcessorEditor* lumora::BaseProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

juce::AudioProcessorEditor* sampler_halcyra::SamplerHalcyraProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}
