#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace halcyra_host
{

/** A number as a parameter shows it, in the parameter's base unit: "6.00 dB" is 6 "dB",
    "2.50 kHz" and "2.5k" are 2500 "Hz", "250 ms" is 0.25 "s". */
struct ShownNumber
{
    double value = 0.0;
    juce::String unit; // empty when the text has none
    double step = 1.0; // what one in the last digit shown is worth, in the base unit
};

/** Reads a whole text as a number with an optional unit; nothing when it is anything else
    ("loud", "3 4", "1e999", "12dBx" with an unknown shape, ""). */
std::optional<ShownNumber> readShownNumber (const juce::String& text);

/** Turns what a user typed for one hosted parameter into its normalised value, as a DAW does: the
    plug-in reads the text. The reading is taken only when what the plug-in then shows says what
    was typed: the same text in any letter case, the same number in the unit typed (kHz and ms
    count as 1000 Hz and 0.001 s), or the same note by name or number; a continuous parameter also
    takes a plain number it shows as a word ("0" for "Free"). A number in a unit the plug-in does
    not read itself ("500ms") is offered again in the unit it shows. Anything else fails with a
    message that says what the parameter accepts and, for a number, why it was not taken. */
juce::Result normalisedForText (const juce::AudioProcessorParameter& parameter, const juce::String& id,
                                const juce::String& text, float& normalised);

/** The plain value a plug-in stores for a normalised value of a parameter, as far as its text
    tells: the number it shows, or for a discrete parameter whose texts are words, the step index.
    Nothing when the text tells neither. */
std::optional<double> plainValueShown (const juce::AudioProcessorParameter& parameter, float normalised);

} // namespace halcyra_host
