#include "tools/host/ParameterText.h"

#include "tools/host/Phrase.h"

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

// A note by its name ("C4", "Db5"), which a number is not.
int noteNamed (const juce::String& text)
{
    return readShownNumber (text) ? -1 : noteNumberFor (text);
}

// Whether what a parameter shows says what was typed: the same text in any letter case, the same
// number in the unit typed (to the digits shown), or the same note by name or number.
bool saysTheSame (const juce::String& typed, const juce::String& shown)
{
    if (typed.equalsIgnoreCase (shown))
        return true;
    const auto number = readShownNumber (typed);
    if (const auto shownNumber = readShownNumber (shown); number && shownNumber)
        return (number->unit.isEmpty() || number->unit.equalsIgnoreCase (shownNumber->unit))
               && std::abs (shownNumber->value - number->value) <= rounding (*shownNumber) + 1.0e-6 * std::abs (number->value);
    const int note = noteNamed (shown);
    return note >= 0 && noteNumberFor (typed) == note;
}

// A continuous parameter may name a value in words instead of its number (0 shows "Free").
bool namesANumber (const juce::String& typed, const juce::String& shown)
{
    const auto number = readShownNumber (typed);
    return number && number->unit.isEmpty() && ! readShownNumber (shown) && noteNamed (shown) < 0;
}

juce::Result discreteRefusal (const juce::AudioProcessorParameter& p, int steps, const juce::String& id,
                              const juce::String& text)
{
    juce::StringArray texts;
    for (int i = 0; i < steps; ++i)
        texts.add (p.getText (stepValue (i, steps), 1024).trim());
    return juce::Result::fail ("\"" + id + "\" accepts " + listOfTexts (texts) + " (in any letter case), got \""
                               + text + "\"");
}

// Says what a continuous parameter takes and, for a number or note it did not take, why.
juce::Result continuousRefusal (const juce::AudioProcessorParameter& p, const juce::String& id, const juce::String& text,
                                float lastReading)
{
    const auto lowText = p.getText (0.0f, 1024).trim();
    const auto highText = p.getText (1.0f, 1024).trim();
    const auto low = readShownNumber (lowText);
    const auto high = readShownNumber (highText);
    const bool notes = noteNamed (lowText) >= 0 && noteNamed (highText) >= 0;
    const auto accepts = "\"" + id + "\" takes "
                         + (low && high ? "a number from " + lowText + " to " + highText
                            : notes     ? "a note from " + lowText + " to " + highText + ", by name or number"
                            : high      ? lowText + " or a number up to " + highText
                            : low       ? "a number from " + lowText + " or " + highText
                                        : "a number")
                         + ", got \"" + text + "\"";

    const auto typed = readShownNumber (text);
    if (! typed && noteNumberFor (text) < 0)
        return juce::Result::fail (accepts);

    if (typed && typed->unit.isNotEmpty())
    {
        juce::StringArray units;
        for (const float at : { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f, p.getDefaultValue() })
            if (const auto shown = readShownNumber (p.getText (at, 1024)); shown && shown->unit.isNotEmpty())
                units.addIfNotAlreadyThere (shown->unit);
        if (! units.contains (typed->unit, true))
            return juce::Result::fail (accepts + " (its unit is "
                                       + (units.isEmpty() ? juce::String ("none") : units.joinIntoString (" or ")) + ")");
    }

    // The plug-in clamps what lies beyond its range to an end.
    if (lastReading <= 0.0f || lastReading >= 1.0f)
        return juce::Result::fail (accepts + ", which is out of range");
    return juce::Result::fail ("\"" + id + "\" did not take \"" + text + "\": it shows \""
                               + p.getText (lastReading, 1024).trim() + "\"");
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

    if (result.unit.equalsIgnoreCase ("kHz") || result.unit.equalsIgnoreCase ("k"))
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
    const int steps = stepsOf (parameter);

    // The plug-in reads the text as a DAW asks it to; a unit it may not read itself ("500ms" for
    // seconds) is offered again as the number in the unit it shows.
    juce::StringArray attempts { t };
    if (const auto typed = readShownNumber (t))
        attempts.add (juce::String (typed->value, 9));

    float reading = 0.0f;
    for (const auto& attempt : attempts)
    {
        reading = juce::jlimit (0.0f, 1.0f, parameter.getValueForText (attempt));
        const auto shown = parameter.getText (reading, 1024).trim();
        if (saysTheSame (t, shown) || (steps == 0 && namesANumber (t, shown)))
        {
            normalised = reading;
            return juce::Result::ok();
        }
    }
    return steps > 0 ? discreteRefusal (parameter, steps, id, t) : continuousRefusal (parameter, id, t, reading);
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
