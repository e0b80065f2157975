#include "processor/sources/SampleLibrary.h"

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

    // Wildcards are case-sensitive on some systems, so every file is listed and the extension
    // test, which ignores case, decides. Symlinked folders are followed but never in a loop.
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, true, "*",
                                                   juce::File::FollowSymlinks::noCycles))
        if (hasAudioExtension (file))
            files.push_back (file.getFullPathName());

    std::stable_sort (files.begin(), files.end(), [] (const juce::String& a, const juce::String& b)
                      { return a.compareNatural (b, false) < 0; });
}

} // namespace lumora
