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

namespace
{
// How a user types a frequency in kHz: "2.5 kHz", "2.5k".
bool isKiloSuffix (const juce::String& rest)
{
    return rest.equalsIgnoreCase ("k") || rest.equalsIgnoreCase ("kHz");
}
} // namespace

float parseValue (const juce::String& text, const juce::String& unit)
{
    // The leading number as juce::String reads it; what follows it matters only as a kHz suffix.
    auto rest = text.getCharPointer();
    double value = juce::CharacterFunctions::readDoubleValue (rest);
    if (unit == "Hz" && isKiloSuffix (juce::String (rest).trim()))
        value *= 1000.0;

    // "nan", "inf" and numbers beyond a float must not reach a parameter: they read as 0.
    const auto result = (float) value;
    return std::isfinite (result) ? result : 0.0f;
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
                          .withValueFromStringFunction ([unitText] (const juce::String& t) { return parseValue (t, unitText); });

    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name, range,
                                                             defaultValue, attributes));
}

void addChoice (ParameterLayout& layout, const char* id, const char* name, const juce::StringArray& choices)
{
    // A user types a choice in any letter case; JUCE's own reading compares exactly.
    auto attributes = juce::AudioParameterChoiceAttributes().withValueFromStringFunction (
        [choices] (const juce::String& t) { return choices.indexOf (t.trim(), true); });
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 1 }, name, choices, 0, attributes));
}

void addBool (ParameterLayout& layout, const char* id, const char* name, bool defaultValue)
{
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 1 }, name, defaultValue));
}

} // namespace lumora
