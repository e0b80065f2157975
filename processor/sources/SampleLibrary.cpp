/*
 * Locates the user's sample library and lists its audio files: a fixed default folder under the
 * user's documents, an extension test that ignores letter case, and scan, which rebuilds files
 * from nothing through scanFolderForFiles and then sorts them.
 */
#include "processor/sources/SampleLibrary.h"

#include "processor/state/FolderScan.h"

#include <algorithm>

namespace lumora
{

juce::File SampleLibrary::defaultFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile ("Quillmere")
        .getChildFile ("Library")
        .getChildFile ("Sampler Halcyra");
}

bool SampleLibrary::hasAudioExtension (const juce::File& file)
{
    return file.hasFileExtension (kExtensions);
}

void SampleLibrary::scan()
{
    files.clear();
    if (! folder.isDirectory())
        return;

    // Wildcards are case-sensitive on some systems, so the extension test, which ignores case,
    // decides.
    for (const auto& file : scanFolderForFiles (folder, hasAudioExtension))
        files.push_back (file.getFullPathName());

    // The stable sort keeps paths that compare equal under natural, case-ignoring order in the
    // order the scan returned them.
    std::stable_sort (files.begin(), files.end(), [] (const juce::String& a, const juce::String& b)
                      { return a.compareNatural (b, false) < 0; });
}

} // namespace lumora
