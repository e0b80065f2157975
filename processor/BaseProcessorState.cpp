/*
 * Saves and restores the parameter tree as XML wrapped in JUCE's binary format, and switches
 * programs by index. Data that fails to parse, or whose root tag is not PARAMS, is ignored, so the
 * current state stays as it was.
 */
#include "BaseProcessor.h"

// Placeholder: plain state save and load until the full state handling lands.
namespace lumora
{

void BaseProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    auto state = apvts.copyState();
    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destination);
}

void BaseProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (auto xml = getXmlFromBinary (data, sizeInBytes))
        if (xml->hasTagName ("PARAMS"))
            apvts.replaceState (juce::ValueTree::fromXml (*xml));
}

juce::ValueTree BaseProcessor::makeStateSnapshot()
{
    return apvts.copyState();
}

void BaseProcessor::applyState (const juce::ValueTree&) {}

void BaseProcessor::setCurrentProgram (int index)
{
    // The unsigned casts fold the negative check into one compare: -1 becomes a huge value and
    // fails, so only 0 to size-1 reach changeProgram.
    if ((unsigned) index < (unsigned) programs.size())
        changeProgram (index);
}

void BaseProcessor::changeProgram (int index)
{
    // changeProgram does no range check of its own, so any other caller must pass a valid index.
    currentProgram = index;
    setPresetName (programs[(size_t) index].name);
    applyProgramExtras (index);
}

} // namespace lumora
