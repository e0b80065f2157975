/*
 * Looks up a parameter's help text in a key/text table, and builds the instrument's own table
 * once. lookupHelp walks every row: an exact key returns at once, otherwise it keeps the longest
 * key of two or more characters that the id ends with. Per-head ids such as "h3pos" therefore fall
 * back to the shared "pos" row, while "h3travel" finds "3travel" ahead of "travel".
 * productHelpTable fills a function-local static on its first call, with the shared rows first and
 * the per-head rows after them, and returns that same vector on every later call.
 */
#include "processor/HelpTexts.h"

namespace lumora
{

juce::String lookupHelp (const std::vector<HelpEntry>& table, const juce::String& id)
{
    // best points into the table's own text, so a juce::String is built only once, at the end.
    const char* best = nullptr;
    int bestLength = 0;

    for (const auto& entry : table)
    {
        const juce::String key (juce::CharPointer_UTF8 (entry.key));
        // An exact match returns even when a suffix key seen earlier was longer.
        if (key == id)
            return juce::String (juce::CharPointer_UTF8 (entry.text));

        // A one-character key would end far too many ids.
        const auto length = key.length();
        // Strictly greater keeps the earlier of two equal-length keys. For "h3travel": "travel"
        // (6) is kept first, then "3travel" (7) replaces it.
        if (length > 1 && length > bestLength && id.endsWith (key))
        {
            best = entry.text;
            bestLength = length;
        }
    }

    // No row fits: an empty string.
    return best != nullptr ? juce::String (juce::CharPointer_UTF8 (best)) : juce::String();
}

} // namespace lumora

namespace sampler_halcyra
{

const std::vector<lumora::HelpEntry>& productHelpTable()
{
    // The lambda runs once to initialise the static; C++ runs that first initialisation only once
    // even if threads race into the first call, and the vector is not modified afterwards.
    static const std::vector<lumora::HelpEntry> table = []
    {
        std::vector<lumora::HelpEntry> rows {
            { "mode",
              "Tape: heads at their own pitch, drifting in and out of phase. Constellation: heads "
              "snapped to Key and Scale. Memory: head 1 records into a 16 s tape the other heads replay" },
            { "on", "Switch this head on or off" },
            { "pos",
              "Where this head's loop starts in the sample (Memory heads: how far back on the memory tape)" },
            { "loop", "Length of this head's loop, in seconds of the sample" },
            { "pitch", "Transposition of this head in semitones (snapped to the scale in Constellation)" },
            { "level", "Level of this head" },
            { "rev", "Play this head backwards" },
            { "drift", "Slow random wander of every head's position and speed" },
            { "travel", "All loops creep forward (or backward) through the sample" },
            { "blend",
              "Crossfade between one pass of a loop and the next: low = tight loops, high = smooth, "
              "overlapping passes" },
            { "key", "Key of the Constellation mode" },
            { "scale", "Scale the heads snap to in Constellation mode" },
            { "wander", "Chance that a head moves by a scale step at the end of each pass (Constellation)" },
            { "feedback", "How much of the memory heads is written back onto the memory tape (Memory mode)" },
            { "erode", "How quickly old layers on the memory tape fade and darken" },
            { "attack", "Fade-in time of a note" },
            { "release", "Fade-out time after you let go of a note" },
            { "velsens", "How much the note velocity changes the level" },
            { "tune", "Transposition of the whole instrument" },
            { "root", "The note the sample plays at its original speed (the built-in sources are in C)" },
            { "seed",
              "Free: different every time. A number: the same random movement on every note, repeatable" },
            { "wow", "Tape wow and flutter on every head" },
            { "tone", "Low-pass filter on the output" },
            { "spread", "Spreads the heads across the stereo field" },
            { "space", "Amount of reverb" },
            { "size", "Size and length of the reverb" },
            { "volume", "Output level" },
            { "speed",
              "Playback speed of this head: 2x is twice as fast and an octave up, 0.5x half as fast and "
              "an octave down" },
            { "pan", "Stereo position of this head (scaled by Spread)" },
        };

        // Each head's own share of a global control, explained per head.
        static const char* const headKeys[][4] = {
            { "1travel", "1drift", "1blend", "1tone" }, { "2travel", "2drift", "2blend", "2tone" },
            { "3travel", "3drift", "3blend", "3tone" }, { "4travel", "4drift", "4blend", "4tone" },
            { "5travel", "5drift", "5blend", "5tone" }, { "6travel", "6drift", "6blend", "6tone" },
        };
        // Text i belongs to column i of headKeys: travel, drift, blend, tone.
        const char* const headTexts[4] = {
            "This head creeps through the sample at its own speed, added to the global Travel",
            "How much of the global Drift this head gets: 0 = steady, 200 % = twice as much",
            "How much of the global Blend this head gets: smoother or tighter passes for this head",
            "Low-pass on this head: darker to the left; 20 kHz = off",
        };
        // Appends 24 rows, four per head from head 1 to head 6; each key carries its head digit,
        // so it ends only that head's ids.
        for (const auto& keys : headKeys)
            for (int i = 0; i < 4; ++i)
                rows.push_back ({ keys[i], headTexts[i] });

        return rows;
    }();

    return table;
}

} // namespace sampler_halcyra

