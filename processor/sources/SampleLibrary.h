#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace lumora
{

/*  The user's sample library: audio files found below one folder.

    Threads: message thread (the source picker owns it).
*/
struct SampleLibrary
{
    // The extensions a source file may have, compared in any letter case.
    static constexpr const char* kExtensions = "wav;aif;aiff;flac;ogg;mp3";
    static constexpr const char* kWildcards = "*.wav;*.aif;*.aiff;*.flac;*.ogg;*.mp3";

    // Documents/Quillmere/Library/Sampler Halcyra.
    static juce::File defaultFolder();

    static bool hasAudioExtension (const juce::File& file);

    // Fills files with the full paths of the audio files below folder that a bounded scan finds
    // (scanFolderForFiles), in natural order with letter case ignored; empty when the folder
    // does not exist.
    void scan();

    juce::File folder = defaultFolder();
    std::vector<juce::String> files;
};

} // namespace lumora
