/*
 * Builds the instrument's parameter layout in a fixed order: the mode choice, six head position
 * groups, twenty global controls, then six head motion groups, 1 + 36 + 20 + 36 = 93 parameters,
 * matching kNumParameters. Head ids are "h", the head number and a suffix; per-head defaults come
 * from defaultHeads and defaultHeadPans. Floats go through lumora::addFloat with a centre value,
 * kLinear where the range stays linear. The two integer parameters are made here with their own
 * text conversions, so Root shows and reads note names and Seed shows "Free" at zero.
 */
#include "processor/ProductParameters.h"

#include <limits>

namespace sampler_halcyra
{
namespace
{
// A centre that is never strictly inside a range, so the range stays linear. (A centre of -1
// would lie inside the bipolar ranges and skew them.)
constexpr float kLinear = std::numeric_limits<float>::quiet_NaN();

// headId (3, "pos") gives "h3pos".
std::string headId (int head, const char* suffix)
{
    return "h" + std::to_string (head) + suffix;
}

// headName (3, "Position") gives "Head 3 Position".
std::string headName (int head, const char* word)
{
    return "Head " + std::to_string (head) + " " + word;
}

// Values outside MIDI's 0..127 show as empty text; otherwise a sharp note name with middle C (60)
// written "C4".
juce::String rootText (int value, int)
{
    if (value < 0 || value > 127)
        return {};
    return juce::MidiMessage::getMidiNoteName (value, true, true, 4);
}

// Semitones above C of a note letter, in any letter case; -1 for anything else.
int semitoneOf (juce::juce_wchar letter)
{
    // Indexed by the letter's distance from 'A': 'e' upper-cases to 'E', index 4, giving 4.
    static constexpr int fromA[] = { 9, 11, 0, 2, 4, 5, 7 };
    const auto upper = juce::CharacterFunctions::toUpperCase (letter);
    return upper >= 'A' && upper <= 'G' ? fromA[upper - 'A'] : -1;
}

// A note name as the root shows it, with a sharp or flat in any letter case ("C4", "c#3", "Db5"),
// or as JUCE reads a whole number, a plain note number; the range clamps either.
int rootValue (const juce::String& typed)
{
    // Example "Db5": semitone 2, mark "b" gives -1, octave "5", so 12 * (5 + 1) + 2 - 1 = 71; "C4"
    // gives 60, the same note rootText shows.
    const auto text = typed.trim();
    const int semitone = semitoneOf (text[0]);
    const auto mark = text.substring (1, 2);
    // A lowercase "b" after the letter is read as a flat, so "bb3" is B flat 3.
    const int accidental = mark == "#" ? 1 : (mark.equalsIgnoreCase ("b") ? -1 : 0);
    const auto octave = text.substring (accidental == 0 ? 1 : 2);
    // A minus sign is allowed before the octave: "C-1" gives 12 * 0 + 0 = 0.
    const auto digits = octave.startsWithChar ('-') ? octave.substring (1) : octave;
    // Text that is not letter, optional mark and octave digits, such as "60" or "C" alone, is read
    // as a whole number.
    if (semitone < 0 || digits.isEmpty() || ! digits.containsOnly ("0123456789"))
        return text.getIntValue();

    // An octave far outside MIDI's only has to land beyond the range, without overflowing.
    const int octaveNumber = (int) juce::jlimit (-20.0, 20.0, octave.getDoubleValue());
    // "C99" limits to octave 20, giving 252, which the range then clamps to 84.
    return 12 * (octaveNumber + 1) + semitone + accidental;
}

juce::String seedText (int value, int)
{
    // Seed 0 shows "Free"; every other value shows its number.
    return value == 0 ? juce::String ("Free") : juce::String (value);
}

void addHeadPositionGroup (lumora::ParameterLayout& layout, int head)
{
    // Heads are numbered from 1, the default rows from 0.
    const auto& d = defaultHeads[(size_t) head - 1];
    lumora::addBool (layout, headId (head, "on").c_str(), headName (head, "On").c_str(), d.on);
    lumora::addFloat (layout, headId (head, "pos").c_str(), headName (head, "Position").c_str(), 0, 100, d.pos, "%", kLinear);
    // Loop runs 0.05 to 20 s with a centre of 2 s, so short loops get more of the control's
    // travel.
    lumora::addFloat (layout, headId (head, "loop").c_str(), headName (head, "Loop").c_str(), 0.05f, 20, d.loop, "s", 2);
    lumora::addFloat (layout, headId (head, "pitch").c_str(), headName (head, "Pitch").c_str(), -24, 24, d.pitch, "st", kLinear);
    lumora::addFloat (layout, headId (head, "level").c_str(), headName (head, "Level").c_str(), 0, 100, d.level, "%", kLinear);
    lumora::addBool (layout, headId (head, "rev").c_str(), headName (head, "Reverse").c_str(), d.rev);
}

void addHeadMotionGroup (lumora::ParameterLayout& layout, int head)
{
    // The default pan is a fraction, the parameter a percent: head 2's 0.6 becomes 60 %.
    const float pan = defaultHeadPans[(size_t) head - 1] * 100.0f;
    lumora::addFloat (layout, headId (head, "speed").c_str(), headName (head, "Speed").c_str(), 0.25f, 4, 1, "x", 1);
    lumora::addFloat (layout, headId (head, "travel").c_str(), headName (head, "Travel").c_str(), -100, 100, 0, "%", kLinear);
    lumora::addFloat (layout, headId (head, "drift").c_str(), headName (head, "Drift").c_str(), 0, 200, 100, "%", kLinear);
    lumora::addFloat (layout, headId (head, "pan").c_str(), headName (head, "Pan").c_str(), -100, 100, pan, "%", kLinear);
    lumora::addFloat (layout, headId (head, "blend").c_str(), headName (head, "Blend").c_str(), 0, 200, 100, "%", kLinear);
    // 20000 Hz is the default, the help text's "off"; the centre of 2500 Hz skews the range toward
    // the lower frequencies.
    lumora::addFloat (layout, headId (head, "tone").c_str(), headName (head, "Tone").c_str(), 400, 20000, 20000, "Hz", 2500);
}

// Without a value function the parameter reads a text as JUCE does: its leading whole number.
void addInt (lumora::ParameterLayout& layout, const char* id, const char* name, int min, int max, int defaultValue,
             juce::String (*text) (int, int), int (*value) (const juce::String&) = nullptr)
{
    // Every integer parameter gets its display function; only a given value function replaces
    // JUCE's text parsing.
    auto attributes = juce::AudioParameterIntAttributes().withStringFromValueFunction (text);
    if (value != nullptr)
        attributes = attributes.withValueFromStringFunction (value);
    // Every parameter id here is built with version 1.
    layout.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { id, 1 }, name, min, max,
                                                           defaultValue, attributes));
}

} // namespace

juce::String headParameterId (int head, const char* suffix)
{
    return headId (head, suffix);
}

juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
{
    lumora::ParameterLayout layout;

    lumora::addChoice (layout, "mode", "Mode", { "Tape", "Constellation", "Memory" });

    for (int head = 1; head <= kNumHeads; ++head)
        addHeadPositionGroup (layout, head);

    lumora::addFloat (layout, "drift", "Drift", 0, 100, 30, "%", kLinear);
    lumora::addFloat (layout, "travel", "Travel", -100, 100, 0, "%", kLinear);
    lumora::addFloat (layout, "wow", "Wow", 0, 100, 20, "%", kLinear);
    lumora::addFloat (layout, "blend", "Blend", 0, 100, 35, "%", kLinear);
    lumora::addChoice (layout, "key", "Key", { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" });
    lumora::addChoice (layout, "scale", "Scale",
                       { "Major", "Minor", "Dorian", "Lydian", "Mixolydian", "Pentatonic", "Minor Pent",
                         "Whole Tone", "Chromatic" });
    lumora::addFloat (layout, "wander", "Wander", 0, 100, 20, "%", kLinear);
    lumora::addFloat (layout, "feedback", "Feedback", 0, 100, 35, "%", kLinear);
    lumora::addFloat (layout, "erode", "Erode", 0, 100, 30, "%", kLinear);
    lumora::addFloat (layout, "attack", "Attack", 0.005f, 10, 0.8f, "s", 1);
    lumora::addFloat (layout, "release", "Release", 0.05f, 20, 3, "s", 3);
    lumora::addFloat (layout, "velsens", "Velocity", 0, 100, 50, "%", kLinear);
    lumora::addFloat (layout, "tune", "Tune", -12, 12, 0, "st", kLinear);
    // Root spans 36 to 84 with 60 ("C4") as default; typed names outside that range are clamped.
    addInt (layout, "root", "Root", 36, 84, 60, rootText, rootValue);
    // Seed runs 0 to 999; 0 is "Free", the others repeat the same random movement.
    addInt (layout, "seed", "Seed", 0, 999, 0, seedText);
    lumora::addFloat (layout, "spread", "Spread", 0, 100, 70, "%", kLinear);
    lumora::addFloat (layout, "tone", "Tone", 0, 100, 80, "%", kLinear);
    lumora::addFloat (layout, "space", "Space", 0, 100, 30, "%", kLinear);
    lumora::addFloat (layout, "size", "Size", 0, 100, 60, "%", kLinear);
    lumora::addFloat (layout, "volume", "Volume", -36, 6, 0, "dB", kLinear);

    // The motion groups come after all the globals, not next to each head's position group.
    for (int head = 1; head <= kNumHeads; ++head)
        addHeadMotionGroup (layout, head);

    return layout;
}

} // namespace sampler_halcyra
