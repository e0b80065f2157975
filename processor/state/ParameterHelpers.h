#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace lumora
{

using ParameterLayout = juce::AudioProcessorValueTreeState::ParameterLayout;

// A centre strictly inside (min, max) skews the range so that the centre sits at normalised 0.5;
// any other centre asks for a linear range.
void addFloat (ParameterLayout& layout, const char* id, const char* name, float min, float max,
               float defaultValue, const char* unit, float centre);
void addChoice (ParameterLayout& layout, const char* id, const char* name, const juce::StringArray& choices);
void addBool (ParameterLayout& layout, const char* id, const char* name, bool defaultValue);

// The one text format of continuous values, shown by the host and the editor's readouts.
juce::String formatValue (float value, const juce::String& unit);
// The leading decimal number of a text, in the unit; for "Hz" a number followed by "k" or "kHz"
// (any letter case) is in kHz. A text that is not a finite number reads as 0.
float parseValue (const juce::String& text, const juce::String& unit);

} // namespace lumora
