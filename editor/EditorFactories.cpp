#include "processor/BaseProcessor.h"

// The processor side declares createEditor; the windows live here.
juce::AudioProcessorEditor* lumora::BaseProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}
