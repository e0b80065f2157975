#include "processor/state/ParameterHelpers.h"

#include <cmath>

namespace lumora
{

juce::String formatValue (float value, const juce::String& unit)
{
    if (unit == "Hz" && std::abs (value) >= 1000.0f)
        return juce::String (value / 1000.0f, 2) + " kHz";

    if (std::abs (value) < 0.005f)
        value = 0.0f;

    const float magnitude = std::abs (value);
    const int places = magnitude < 10.0f ? 2 : (magnitude < 100.0f ? 1 : 0);
    // With 0 places juce::String writes every digit of a fractional number; round first, halves to
    // even as its decimal places do.
    auto text = places > 0 ? juce::String (value, places) : juce::String (std::nearbyint (value));

    if (unit.isNotEmpty())
        text << " " << unit;
    return text;
}

float parseValue (const juce::String& text)
{
    // getFloatValue reads the leading number and ignores what follows; "nan" and "inf" must not
    // reach a parameter, so anything non-finite reads as 0.
    const float value = text.trimStart().getFloatValue();
    return std::isfinite (value) ? value : 0.0f;
}

void addFloat (ParameterLayout& layout, const char* id, const char* name, float min, float max,
               float defaultValue, const char* unit, float centre)
{
    float skew = 1.0f;
    if (min < centre && centre < max)
        skew = (float) (std::log (0.5) / std::log ((double) (centre - min) / (double) (max - min)));

    juce::NormalisableRange<float> range (min, max, 0.0f, skew, false);

    const juce::String unitText (unit);
    auto attributes = juce::AudioParameterFloatAttributes()
                          .withStringFromValueFunction ([unitText] (float v, int) { return formatValue (v, unitText); })
                          .withValueFromStringFunction ([] (const juce::String& t) { return parseValue (t); });

    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name, range,
                                                             defaultValue, attributes));
}

void addChoice (ParameterLayout& layout, const char* id, const char* name, const juce::StringArray& choices)
{
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 1 }, name, choices, 0));
}

void addBool (ParameterLayout& layout, const char* id, const char* name, bool defaultValue)
{
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 1 }, name, defaultValue));
}

} // namespace lumora
