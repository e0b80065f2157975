#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace halcyra_host
{

/** The plug-in's own state tree inside a host state blob, when it is JUCE's binary XML. */
std::unique_ptr<juce::XmlElement> pluginStateOf (const juce::MemoryBlock& hostState);

/** The host's state blob with the plug-in's own state tree edited in place; the wrapper's data
    around it stays as it was. Empty when the blob holds no such tree. */
juce::MemoryBlock withPluginState (const juce::MemoryBlock& hostState, const std::function<void (juce::XmlElement&)>& edit);

} // namespace halcyra_host
