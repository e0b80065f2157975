#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace halcyra_host
{

/** A number as a parameter shows it, in the parameter's base unit: "6.00 dB" is 6 "dB",
    "2.50 kHz" is 2500 "Hz", "250 ms" is 0.25 "s". */
struct ShownNumber
{
    double value = 0.0;
    juce::String unit; // empty when the text has none
    double step = 1.0; // what one in the last digit shown is worth, in the base unit
};

/** Reads a whole text as a number with an optional unit; nothing when it is anything else
    ("loud", "3 4", "1e999", "12dBx" with an unknown shape, ""). */
std::optional<ShownNumber> readShownNumber (const juce::String& text);

/** Turns what a user typed for one hosted parameter into its normalised value, using only what
    the plug-in shows of it (its texts at each step, or at its ends for a continuous range).

    Discrete parameters (choices, switches, whole numbers) accept one of their texts, in any letter
    case, or a number that one of their texts shows. Continuous ones accept a number, optionally
    with the unit they show ("-6", "-6 dB", "2.5 kHz"), inside their range. Anything else fails with
    a message that says what the parameter accepts. */
juce::Result normalisedForText (const juce::AudioProcessorParameter& parameter, const juce::String& id,
                                const juce::String& text, float& normalised);

/** The plain value a plug-in stores for a normalised value of a parameter, as far as its text
    tells: the number it shows, or for a discrete parameter whose texts are words, the step index.
    Nothing when the text tells neither. */
std::optional<double> plainValueShown (const juce::AudioProcessorParameter& parameter, float normalised);

} // namespace halcyra_host
