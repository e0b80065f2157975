#include "processor/sources/SampleLoader.h"

#include "processor/Compat.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <climits>

namespace lumora
{

namespace
{
// One object, so that the order of destruction at unload is fixed: the thread stops first
// (waiting a bounded time for a decode in flight), then the decoders it was using go.
struct LoaderResources
{
    LoaderResources()
    {
        formats = std::make_unique<juce::AudioFormatManager>();
        formats->registerBasicFormats();
        pool = std::make_unique<compat::NamedSerialPool> (SampleLoader::kThreadName);
    }

    ~LoaderResources()
    {
        // A host must not hang at exit: when the thread does not end in time, the pool and the
        // decoders it may still be using are left to the process's end.
        if (! pool->stop (SampleLoader::kStopTimeoutMs))
        {
            (void) pool.release();
            (void) formats.release();
        }
    }

    std::unique_ptr<juce::AudioFormatManager> formats;
    std::unique_ptr<compat::NamedSerialPool> pool;
};

LoaderResources& resources()
{
    static LoaderResources instance;
    return instance;
}

bool isUncompressed (const juce::AudioFormatReader& reader)
{
    const auto& format = reader.getFormatName();
    return format == "WAV file" || format == "AIFF file";
}
} // namespace

void SampleLoader::addJob (std::function<void()> job)
{
    resources().pool->addJob (std::move (job));
}

std::shared_ptr<SampleData> SampleLoader::decode (const juce::File& file) noexcept
{
    try
    {
        if (! file.existsAsFile())
            return {};

        std::unique_ptr<juce::AudioFormatReader> reader (resources().formats->createReaderFor (file));
        if (reader == nullptr || reader->numChannels < 1)
            return {};

        const double rate = reader->sampleRate;
        if (! (rate >= kMinSampleRate && rate <= kMaxSampleRate))
            return {};

        // The header's length is not trusted: at most 600 seconds, and for uncompressed data no
        // more frames than the file's bytes can hold.
        juce::int64 frames = juce::jmin (reader->lengthInSamples, (juce::int64) (rate * kMaxSeconds));
        if (isUncompressed (*reader))
        {
            const juce::int64 bytesPerFrame =
                juce::jmax (1, (int) reader->numChannels * (int) ((reader->bitsPerSample + 7) / 8));
            frames = juce::jmin (frames, file.getSize() / bytesPerFrame);
        }
        if (frames < kMinFrames || frames > INT_MAX)
            return {};

        auto sample = std::make_shared<SampleData>();
        const int n = (int) frames;
        sample->audio.setSize (2, n);
        sample->audio.clear();
        if (! reader->read (&sample->audio, 0, n, 0, true, true))
            return {};
        if (reader->numChannels == 1)
            sample->audio.copyFrom (1, 0, sample->audio, 0, 0, n);

        sample->replaceNonFiniteWithSilence();
        sample->sampleRate = rate;
        sample->path = file.getFullPathName();
        sample->name = file.getFileNameWithoutExtension();
        sample->buildOverview();
        return sample;
    }
    catch (...)
    {
        // Out of memory or a decoder that threw: the file counts as unreadable.
        return {};
    }
}

} // namespace lumora
