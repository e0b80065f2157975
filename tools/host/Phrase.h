#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace halcyra_host
{

/** Parses the command line's phrase notation into a sequence, times in seconds.

    A phrase is a comma-separated list of notes, each "note@start:duration[:velocity]":
    note is a MIDI note number (0-127) or a name such as "C4", "F#3" or "Eb5" (middle C is C4),
    start and duration are seconds (duration > 0), velocity is 1-127 and defaults to 100.
    Blanks around items are ignored. Example: "60@0:1.5:100, 64@0.5:1:90, G4@1:0.5". An error
    names the character where the phrase goes wrong and what was expected there, and shows the
    phrase with a caret under that character. */
juce::Result parsePhrase (const juce::String& phrase, juce::MidiMessageSequence& out);

/** A MIDI note number ("60") or name ("C4", "f#3", "Eb5", "DB5": middle C is C4); -1 for anything
    else. It may lie outside 0-127. */
int noteNumberFor (const juce::String& text);

/** Reads a standard MIDI file, merging every track into one sequence with times in seconds. */
juce::Result readMidiFile (const juce::File& file, juce::MidiMessageSequence& out);

} // namespace halcyra_host
