// libFuzzer target: the bytes of one audio file through the sample loader's own decoding path,
// once under each name a user's file can have, so every format's reader sees every input the
// way the loader picks it (by extension). A decoded sample must be one the engine can play.
#include "FuzzEntry.h"

#include "processor/sources/SampleLoader.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
void require (bool condition, const char* what)
{
    if (! condition)
    {
        std::fprintf (stderr, "decoded sample breaks its contract: %s\n", what);
        std::abort();
    }
}

void checkPlayable (const lumora::SampleData& sample, const juce::File& name)
{
    const int n = sample.audio.getNumSamples();
    require (sample.audio.getNumChannels() == 2, "two channels");
    require (n >= lumora::SampleLoader::kMinFrames, "at least the shortest length");
    require (sample.sampleRate >= lumora::SampleLoader::kMinSampleRate
                 && sample.sampleRate <= lumora::SampleLoader::kMaxSampleRate, "a trusted rate");
    require (n <= sample.sampleRate * lumora::SampleLoader::kMaxSeconds + 1.0, "at most 600 seconds");
    require (sample.overview.size() == (size_t) lumora::SampleData::kOverviewBins, "a full overview");
    require (sample.path == name.getFullPathName(), "the file's path");
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < n; ++i)
            require (std::isfinite (sample.audio.getSample (ch, i)), "finite samples");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    for (const char* extension : { "wav", "aiff", "flac", "ogg", "mp3" })
    {
        const auto name = juce::File ("/fuzz/input." + juce::String (extension));
        const auto sample = lumora::SampleLoader::decode (
            name, [=]() -> std::unique_ptr<juce::InputStream>
            { return std::make_unique<juce::MemoryInputStream> (data, size, false); });
        if (sample != nullptr)
            checkPlayable (*sample, name);
    }
    return 0;
}
