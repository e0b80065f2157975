#include "tools/host/ParameterText.h"

#include <cmath>

namespace halcyra_host
{
namespace
{
// Discrete parameters with more steps than this are read like continuous ones.
constexpr int maxStepsToList = 4096;
// Steps listed in full in an error; longer lists show their ends.
constexpr int maxStepsShown = 16;

bool isDigit (juce::juce_wchar c) { return c >= '0' && c <= '9'; }

// A shown number stands for anything that rounds to it.
double rounding (const ShownNumber& n) { return 0.5 * n.step * (1.0 + 1.0e-6) + 1.0e-9 * std::abs (n.value); }

int stepsOf (const juce::AudioProcessorParameter& p)
{
    const int steps = p.getNumSteps();
    return p.isDiscrete() && steps >= 2 && steps <= maxStepsToList ? steps : 0;
}

float stepValue (int index, int steps) { return (float) index / (float) (steps - 1); }

juce::String listOfTexts (const juce::StringArray& texts)
{
    juce::StringArray shown;
    if (texts.size() <= maxStepsShown)
    {
        shown = texts;
    }
    else
    {
        shown.addArray (texts, 0, 3);
        shown.add ("...");
        shown.add (texts[texts.size() - 1]);
    }

    if (shown.size() == 2)
        return shown[0] + " or " + shown[1];
    const auto last = shown[shown.size() - 1];
    shown.remove (shown.size() - 1);
    return shown.joinIntoString (", ") + " or " + last;
}

juce::Result discreteValue (const juce::AudioProcessorParameter& p, int steps, const juce::String& id,
                            const juce::String& text, float& normalised)
{
    juce::StringArray texts;
    for (int i = 0; i < steps; ++i)
        texts.add (p.getText (stepValue (i, steps), 1024).trim());

    for (int i = 0; i < steps; ++i)
        if (texts[i].equalsIgnoreCase (text))
        {
            normalised = stepValue (i, steps);
            return juce::Result::ok();
        }

    // A whole-number parameter shows its numbers: "17" means the step that shows 17.
    if (const auto typed = readShownNumber (text))
        for (int i = 0; i < steps; ++i)
            if (const auto shown = readShownNumber (texts[i]))
                if (shown->value == typed->value && (typed->unit.isEmpty() || typed->unit.equalsIgnoreCase (shown->unit)))
                {
                    normalised = stepValue (i, steps);
                    return juce::Result::ok();
                }

    return juce::Result::fail ("\"" + id + "\" accepts " + listOfTexts (texts) + " (in any letter case), got \""
                               + text + "\"");
}

juce::Result continuousValue (const juce::AudioProcessorParameter& p, const juce::String& id,
                              const juce::String& text, float& normalised)
{
    const auto lowText = p.getText (0.0f, 1024).trim();
    const auto highText = p.getText (1.0f, 1024).trim();
    const auto low = readShownNumber (lowText);
    const auto high = readShownNumber (highText);
    const auto accepts = "\"" + id + "\" takes "
                         + (low && high ? "a number from " + lowText + " to " + highText
                            : high      ? lowText + " or a number up to " + highText
                            : low       ? "a number from " + lowText + " or " + highText
                                        : "a number");

    // An end that shows a word ("Free", "Off") is typed as that word.
    for (const auto& [end, endText] : { std::pair { 0.0f, lowText }, std::pair { 1.0f, highText } })
        if (! readShownNumber (endText) && endText.equalsIgnoreCase (text))
        {
            normalised = end;
            return juce::Result::ok();
        }

    const auto typed = readShownNumber (text);
    if (! typed)
        return juce::Result::fail (accepts + ", got \"" + text + "\"");

    if (typed->unit.isNotEmpty())
    {
        juce::StringArray units;
        for (const float at : { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f, p.getDefaultValue() })
            if (const auto shown = readShownNumber (p.getText (at, 1024)); shown && shown->unit.isNotEmpty())
                units.addIfNotAlreadyThere (shown->unit);
        if (! units.contains (typed->unit, true))
            return juce::Result::fail (accepts + ", got \"" + text + "\" (its unit is "
                                       + (units.isEmpty() ? juce::String ("none") : units.joinIntoString (" or ")) + ")");
    }

    // Each end that shows a number bounds what may be typed.
    const bool lowFirst = ! (low && high) || low->value <= high->value;
    const auto* lo = lowFirst ? (low ? &*low : nullptr) : &*high;
    const auto* hi = lowFirst ? (high ? &*high : nullptr) : &*low;
    if ((lo != nullptr && typed->value < lo->value - rounding (*lo)) || (hi != nullptr && typed->value > hi->value + rounding (*hi)))
        return juce::Result::fail (accepts + ", got \"" + text + "\", which is out of range");

    // The plug-in reads plain numbers in its base unit; a number it then shows must be what was typed.
    const float value = juce::jlimit (0.0f, 1.0f, p.getValueForText (juce::String (typed->value, 9)));
    const auto shownText = p.getText (value, 1024).trim();
    const auto shown = readShownNumber (shownText);
    if ((low || high) && shown && std::abs (shown->value - typed->value) > rounding (*shown) + 1.0e-6 * std::abs (typed->value))
        return juce::Result::fail ("\"" + id + "\" did not take \"" + text + "\": it shows \"" + shownText + "\"");

    normalised = value;
    return juce::Result::ok();
}
} // namespace

std::optional<ShownNumber> readShownNumber (const juce::String& text)
{
    const auto t = text.trim();
    int i = 0;
    if (t[i] == '+' || t[i] == '-')
        ++i;

    int digits = 0, decimals = 0;
    while (isDigit (t[i])) { ++i; ++digits; }
    if (t[i] == '.')
    {
        ++i;
        while (isDigit (t[i])) { ++i; ++digits; ++decimals; }
    }
    if (digits == 0)
        return std::nullopt;

    if ((t[i] == 'e' || t[i] == 'E') && (isDigit (t[i + 1]) || ((t[i + 1] == '+' || t[i + 1] == '-') && isDigit (t[i + 2]))))
    {
        i += 2;
        while (isDigit (t[i]))
            ++i;
    }

    ShownNumber result;
    result.value = t.substring (0, i).getDoubleValue();
    result.step = std::pow (10.0, -decimals);
    result.unit = t.substring (i).trim();
    if (! std::isfinite (result.value) || ! result.unit.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ%"))
        return std::nullopt;

    if (result.unit.equalsIgnoreCase ("kHz"))
    {
        result.value *= 1000.0;
        result.step *= 1000.0;
        result.unit = "Hz";
    }
    else if (result.unit.equalsIgnoreCase ("ms"))
    {
        result.value /= 1000.0;
        result.step /= 1000.0;
        result.unit = "s";
    }
    return result;
}

juce::Result normalisedForText (const juce::AudioProcessorParameter& parameter, const juce::String& id,
                                const juce::String& text, float& normalised)
{
    const auto t = text.trim();
    if (const int steps = stepsOf (parameter))
        return discreteValue (parameter, steps, id, t, normalised);
    return continuousValue (parameter, id, t, normalised);
}

std::optional<double> plainValueShown (const juce::AudioProcessorParameter& parameter, float normalised)
{
    if (const auto shown = readShownNumber (parameter.getText (normalised, 1024)))
        return shown->value;
    if (const int steps = stepsOf (parameter))
        return (double) juce::roundToInt (normalised * (float) (steps - 1));
    return std::nullopt;
}

} // namespace halcyra_host
