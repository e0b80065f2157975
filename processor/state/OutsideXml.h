#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace lumora
{

// Parses XML that came from outside (a host's state, a preset file). Gives null for text that
// is not XML, carries a document type (whose entities could expand without bound or name
// other files), has a processing instruction after the declaration (on which the parser can
// loop for ever), has a malformed numeric character reference (which the parser can read past
// the end on) or nests deeper than any state of ours, so the recursive parser stays shallow.
// Of a repeated attribute only the first copy is kept. Any thread.
std::unique_ptr<juce::XmlElement> parseOutsideXml (const juce::String& text);

// Reads the XML of a plug-in state blob ("VC2!", a 32-bit little-endian length, the text).
// Null unless the header is right and the text is well-formed UTF-8 XML. Any thread.
std::unique_ptr<juce::XmlElement> readStateBinary (const void* data, int sizeInBytes);

} // namespace lumora
