/*
 * Reads and rewrites the plug-in's own state tree, which sits inside the base64 text of the
 * "IComponent" element of a host state blob that is itself JUCE binary XML. findPluginChunk
 * decodes that element and finds the start and end of the plug-in's binary XML within it. xmlOf
 * parses that span. pluginStateOf only reads the tree, while withPluginState lets the caller edit
 * it and splices it back between the unchanged bytes around it.
 */
#include "tools/host/PluginState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstring>

namespace halcyra_host
{

namespace
{
// Where the plug-in's own binary XML lies inside the wrapper's "IComponent" data.
struct PluginChunk
{
    // The parsed host blob, kept so withPluginState can replace the text of its IComponent element
    // and encode it again.
    std::unique_ptr<juce::XmlElement> outer;
    juce::MemoryBlock component;
    // The span [start, end) of the plug-in's binary XML inside component.
    size_t start = 0, end = 0;
};

bool findPluginChunk (const juce::MemoryBlock& hostState, PluginChunk& chunk)
{
    chunk.outer = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    auto* component = chunk.outer != nullptr ? chunk.outer->getChildByName ("IComponent") : nullptr;
    if (component == nullptr || ! chunk.component.fromBase64Encoding (component->getAllSubText()))
        return false;

    // The wrapper may put its own data around the plug-in's binary XML: look for the magic.
    const auto* bytes = static_cast<const char*> (chunk.component.getData());
    const auto size = chunk.component.getSize();
    // Requiring i + 8 <= size keeps the 4-byte length that follows the magic within the decoded
    // bytes.
    for (size_t i = 0; i + 8 <= size; ++i)
        if (std::memcmp (bytes + i, "VC2!", 4) == 0)
        {
            chunk.start = i;
            // JUCE binary XML is the 4-byte magic, a 4-byte little-endian text length, then the
            // text and a terminating zero, hence 9 + length. For example, magic at 40 with length
            // 100 gives end 149, clamped to the decoded size.
            chunk.end = juce::jmin (size, i + 9 + (size_t) juce::ByteOrder::littleEndianInt (bytes + i + 4));
            return true;
        }
    return false;
}

std::unique_ptr<juce::XmlElement> xmlOf (const PluginChunk& chunk)
{
    const auto* bytes = static_cast<const char*> (chunk.component.getData());
    return juce::AudioProcessor::getXmlFromBinary (bytes + chunk.start, (int) (chunk.end - chunk.start));
}
} // namespace

std::unique_ptr<juce::XmlElement> pluginStateOf (const juce::MemoryBlock& hostState)
{
    PluginChunk chunk;
    return findPluginChunk (hostState, chunk) ? xmlOf (chunk) : nullptr;
}

juce::MemoryBlock withPluginState (const juce::MemoryBlock& hostState, const std::function<void (juce::XmlElement&)>& edit)
{
    PluginChunk chunk;
    if (! findPluginChunk (hostState, chunk))
        return {};
    auto xml = xmlOf (chunk);
    if (xml == nullptr)
        return {};
    edit (*xml);

    const auto* bytes = static_cast<const char*> (chunk.component.getData());
    // Only the middle span is replaced. The bytes before start and from end onward are copied as
    // they were, so the new tree may be longer or shorter than the old one.
    juce::MemoryBlock replaced (bytes, chunk.start);
    juce::MemoryBlock plugin;
    juce::AudioProcessor::copyXmlToBinary (*xml, plugin);
    replaced.append (plugin.getData(), plugin.getSize());
    replaced.append (bytes + chunk.end, chunk.component.getSize() - chunk.end);

    auto* component = chunk.outer->getChildByName ("IComponent");
    component->deleteAllTextElements();
    component->addTextElement (replaced.toBase64Encoding());

    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*chunk.outer, result);
    return result;
}

} // namespace halcyra_host
