#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace lumora
{

// One help text and the parameter id, or the end of ids, that it explains.
struct HelpEntry
{
    const char* key;
    const char* text;
};

/*  The help text for a parameter id: the row whose key is the id itself, else the row with the
    longest key (over one character) that the id ends with, the earlier row on equal lengths;
    empty when none fits. Matching is case-sensitive. Any thread.
*/
juce::String lookupHelp (const std::vector<HelpEntry>& table, const juce::String& id);

} // namespace lumora

namespace sampler_halcyra
{

// The instrument's help texts, one table for all 93 parameters: "pos" serves "h1pos" to
// "h6pos", "3travel" overrides "travel" for head 3. Built once, never changed; any thread.
const std::vector<lumora::HelpEntry>& productHelpTable();

} // namespace sampler_halcyra
