#pragma once

#include <juce_core/juce_core.h>

namespace lumora
{

/*  Checks of a file's bytes that the sample loader runs before JUCE's reader for its format sees
    them: each refuses a structure that the reader mishandles (a crash, a hang or a huge
    allocation), so that the file reads as missing instead. Any thread; each reads the stream
    from its start.
*/
struct SampleFileChecks
{
    // WAV (RIFF, RF64) and AIFF: every chunk but the audio data fits inside the file. The readers
    // trust each length: a metadata chunk claiming more than the file holds makes them allocate
    // that much (up to 4 GB for "bext", "smpl", "cue " or "INST"), and a "LIST" chunk running
    // past the end keeps them reading sub-chunks at the end of the stream for ever. Sets
    // holdsVorbis when the WAV's format tag says its data is an Ogg Vorbis stream (which the
    // WAV reader hands to the Ogg Vorbis reader). Any other file passes.
    static bool chunksFitInFile (juce::InputStream& in, bool& holdsVorbis);

    // Ogg Vorbis: no later link of a chained stream has fewer channels than the first. The reader
    // copies as many channels as the first link had from every block the decoder returns, and
    // reads past the decoder's channel array on a link with fewer.
    static bool vorbisLinksKeepTheirChannels (juce::InputStream& in);
};

} // namespace lumora
