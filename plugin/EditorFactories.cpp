#include "editor/GenericEditor.h"
#include "processor/state/BaseProcessor.h"

// The processor declares createEditor; the editor library holds the windows. Only here, where
// both are visible, are the two joined, so neither library links back to the other.
juce::AudioProcessorEditor* lumora::BaseProcessor::createEditor()
{
    return new lumora::GenericEditor (*this);
}
