#include "editor/base/GenericEditor.h"
#include "editor/SamplerHalcyraEditor.h"
#include "processor/SamplerHalcyraProcessor.h"
#include "processor/state/BaseProcessor.h"

// The processors declare createEditor; the editor library holds the windows. Only here, where
// both are visible, are the two joined, so neither library links back to the other.
juce::AudioProcessorEditor* lumora::BaseProcessor::createEditor()
{
    return new lumora::GenericEditor (*this);
}

juce::AudioProcessorEditor* sampler_halcyra::SamplerHalcyraProcessor::createEditor()
{
    return new sampler_halcyra::SamplerHalcyraEditor (*this);
}
