/*
 * Turns text into timed MIDI for the host. noteNumberFor maps a note number or a note name to a
 * MIDI note number. PhraseReader walks a phrase with one cursor and adds a note-on and a note-off
 * for each note. parsePhrase wraps the reader: it hands back an empty sequence on failure, and a
 * time-sorted, paired one on success. readMidiFile does the same for a standard MIDI file, merging
 * its tracks with times in seconds.
 */
#include "tools/host/Phrase.h"

#include "tools/host/ParameterText.h"

#include <cmath>

namespace halcyra_host
{

// A digits-only text is returned as it is, so "200" gives 200 and the 0-127 check is left to the
// caller. A name adds the letter's semitone, one for a sharp or flat, and 12 per octave above -1.
// For example "F#3" gives 5 + 1 + 12 * 4 = 54, and "Cb4" gives -1 + 60 = 59.
int noteNumberFor (const juce::String& text)
{
    if (text.isEmpty())
        return -1;
    if (text.containsOnly ("0123456789"))
        return text.getIntValue();

    // Indexed by letter - 'A', so the table must stay in A-to-G order.
    static const int semitones[] = { 9, 11, 0, 2, 4, 5, 7 }; // A B C D E F G
    const auto letter = juce::CharacterFunctions::toUpperCase (text[0]);
    if (letter < 'A' || letter > 'G')
        return -1;

    int note = semitones[letter - 'A'];
    int pos = 1;
    if (text[pos] == '#') { ++note; ++pos; }
    else if (text[pos] == 'b' || text[pos] == 'B') { --note; ++pos; }

    const auto octave = text.substring (pos);
    // Leading minus signs are stripped only for the digit checks, so "C-1" passes and gives 0. "C"
    // and "C-" fail, because they have no octave digits.
    if (octave.isEmpty() || ! octave.trimCharactersAtStart ("-").containsOnly ("0123456789")
        || octave.trimCharactersAtStart ("-").isEmpty())
        return -1;

    // "G9" gives 7 + 120 = 127, while "G#9" gives 128, which readNote then rejects.
    return note + 12 * (octave.getIntValue() + 1);
}

namespace
{
// Reads the phrase notation left to right, so that an error can say where it is.
class PhraseReader
{
public:
    // Keeps its own copy of the phrase, with a cursor that starts at its first character.
    explicit PhraseReader (const juce::String& p) : text (p) {}

    // Empty items are skipped by the comma branch, so ",,60@0:1," reads one note. After each note
    // only blanks, then a comma or the end, may follow.
    juce::Result read (juce::MidiMessageSequence& out)
    {
        skipBlanks();
        if (atEnd())
            return fail ("the phrase has no notes");

        while (! atEnd())
        {
            if (peek() == ',')
            {
                ++pos;
                skipBlanks();
                continue;
            }
            if (const auto r = readNote (out); r.failed())
                return r;
            skipBlanks();
            if (! atEnd() && peek() != ',')
                return fail ("expected ',' before the next note");
        }

        // Catches a phrase made only of commas and blanks, which gets past the first check but
        // adds no note.
        if (out.getNumEvents() == 0)
            return fail ("the phrase has no notes");
        return juce::Result::ok();
    }

private:
    // The note token ends at '@', ',' or a blank, so "C4 @0:1" fails at the blank. Value errors
    // point at where that value began, not at the cursor.
    juce::Result readNote (juce::MidiMessageSequence& out)
    {
        const int noteAt = pos;
        while (! atEnd() && peek() != '@' && peek() != ',' && ! juce::CharacterFunctions::isWhitespace (peek()))
            ++pos;
        const auto name = text.substring (noteAt, pos);
        if (name.isEmpty())
            return fail ("expected a note (0-127 or a name like C4)");
        const int note = noteNumberFor (name);
        // Needed because noteNumberFor can return numbers above 127.
        if (note < 0 || note > 127)
            return fail ("a note is 0-127 or a name like C4 or F#3, got \"" + name + "\"", noteAt);
        if (atEnd() || peek() != '@')
            return fail ("expected '@' and the start after the note");
        ++pos;

        double start = 0.0, duration = 0.0, velocity = 100.0;
        const int startAt = pos;
        if (! readNumber (start))
            return fail ("expected the start in seconds after '@'");
        if (start < 0.0)
            return fail ("the start must be 0 or later", startAt);
        if (atEnd() || peek() != ':')
            return fail ("expected ':' and the duration after the start");
        ++pos;

        const int durationAt = pos;
        if (! readNumber (duration))
            return fail ("expected the duration in seconds after ':'");
        if (duration <= 0.0)
            return fail ("the duration must be more than 0 s", durationAt);

        if (! atEnd() && peek() == ':')
        {
            ++pos;
            const int velocityAt = pos;
            if (! readNumber (velocity))
                return fail ("expected the velocity (1-127) after the duration");
            if (velocity < 1.0 || velocity > 127.0)
                return fail ("the velocity must be 1-127", velocityAt);
            // Rejects a fourth field such as "60@0:1:90:5".
            if (! atEnd() && peek() == ':')
                return fail ("a note has at most start:duration:velocity after '@'");
        }

        out.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) std::lround (velocity)), start);
        out.addEvent (juce::MidiMessage::noteOff (1, note), start + duration);
        return juce::Result::ok();
    }

    // Takes the longest run that can make up a number, such as "-1.5e-3". It stops at ':' or ',',
    // so "0.5:1" yields "0.5". readShownNumber then judges the run. A failed read, or one with a
    // unit, moves the cursor back so the caret marks where the number began.
    bool readNumber (double& value)
    {
        const int from = pos;
        if (! atEnd() && (peek() == '+' || peek() == '-'))
            ++pos;
        while (! atEnd() && (juce::CharacterFunctions::isDigit (peek()) || peek() == '.' || peek() == 'e' || peek() == 'E'
                             || ((peek() == '+' || peek() == '-') && (text[pos - 1] == 'e' || text[pos - 1] == 'E'))))
            ++pos;
        const auto read = readShownNumber (text.substring (from, pos));
        if (! read || read->unit.isNotEmpty())
        {
            pos = from;
            return false;
        }
        value = read->value;
        return true;
    }

    // The column is 1-based. The phrase and the caret line are both indented by two spaces, so
    // 'at' spaces put the caret right under the faulty character. For example, at = 3 reports
    // character 4.
    juce::Result fail (const juce::String& why, int at = -1) const
    {
        if (at < 0)
            at = pos;
        return juce::Result::fail ("bad phrase at character " + juce::String (at + 1) + ": " + why
                                   + " (a note is note@start:duration[:velocity])\n  " + text + "\n  "
                                   + juce::String::repeatedString (" ", at) + "^");
    }

    void skipBlanks()
    {
        while (! atEnd() && juce::CharacterFunctions::isWhitespace (peek()))
            ++pos;
    }

    bool atEnd() const { return pos >= text.length(); }
    juce::juce_wchar peek() const { return text[pos]; }

    // The phrase and the read cursor, which advances only.
    const juce::String text;
    int pos = 0;
};
} // namespace

// The sequence is cleared before reading and again after a failure, so a caller never sees a
// partial phrase. Sorting and pairing link each note-on to its note-off even when notes are
// written out of order, as in "64@1:1, 60@0:1".
juce::Result parsePhrase (const juce::String& phrase, juce::MidiMessageSequence& out)
{
    out.clear();
    PhraseReader reader (phrase);
    const auto r = reader.read (out);
    if (r.failed())
    {
        out.clear();
        return r;
    }
    out.sort();
    out.updateMatchedPairs();
    return juce::Result::ok();
}

// The sequence is cleared first, so the early failure returns leave it empty.
juce::Result readMidiFile (const juce::File& file, juce::MidiMessageSequence& out)
{
    out.clear();
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return juce::Result::fail ("cannot open MIDI file " + file.getFullPathName());

    juce::MidiFile midiFile;
    if (! midiFile.readFrom (in))
        return juce::Result::fail ("not a standard MIDI file: " + file.getFullPathName());

    // Must come before merging, so every timestamp is in seconds, which is what rendering
    // multiplies by the sample rate.
    midiFile.convertTimestampTicksToSeconds();
    for (int t = 0; t < midiFile.getNumTracks(); ++t)
        out.addSequence (*midiFile.getTrack (t), 0.0);

    out.sort();
    out.updateMatchedPairs();
    return juce::Result::ok();
}

} // namespace halcyra_host
