#include "BaseProcessor.h"

// Placeholder until user presets land.
namespace lumora
{
bool BaseProcessor::loadUserPreset (const juce::File&) { return false; }
bool BaseProcessor::saveUserPreset (const juce::String&, const juce::String&) { return false; }
} // namespace lumora
