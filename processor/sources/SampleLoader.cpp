#include "processor/sources/SampleLoader.h"

#include "processor/Compat.h"
#include "processor/sources/SampleFileChecks.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <climits>
#include <typeinfo>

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

template <typename Kind>
bool isFormat (const juce::AudioFormat& format)
{
    return typeid (format) == typeid (Kind);
}

// Runs the checks of SampleFileChecks that apply to format, each on a stream of its own.
bool passesChecks (const juce::AudioFormat& format, const SampleLoader::StreamSource& open)
{
    bool holdsVorbis = isFormat<juce::OggVorbisAudioFormat> (format);
    if (isFormat<juce::WavAudioFormat> (format) || isFormat<juce::AiffAudioFormat> (format))
    {
        const auto stream = open();
        if (stream == nullptr || ! SampleFileChecks::chunksFitInFile (*stream, holdsVorbis))
            return false;
    }
    if (holdsVorbis)
    {
        const auto stream = open();
        if (stream == nullptr || ! SampleFileChecks::vorbisLinksKeepTheirChannels (*stream))
            return false;
    }
    return true;
}

// The first format that claims the name and opens a reader on its bytes, as JUCE's manager does
// for a file; a file that fails the checks for its format is refused before its reader sees it.
std::unique_ptr<juce::AudioFormatReader> openReader (juce::AudioFormatManager& formats, const juce::File& name,
                                                     const SampleLoader::StreamSource& open)
{
    for (auto* format : formats)
    {
        if (! format->canHandleFile (name))
            continue;
        if (! passesChecks (*format, open))
            continue;
        if (auto stream = open())
            if (auto* reader = format->createReaderFor (stream.release(), true))
                return std::unique_ptr<juce::AudioFormatReader> (reader);
    }
    return nullptr;
}

// How many frames to decode: none when the header is not trusted, else its length cut to 600
// seconds and to what the file's bytes can hold.
juce::int64 playableFrames (const juce::AudioFormatReader& reader)
{
    if (reader.numChannels < 1 || reader.numChannels > (unsigned int) SampleLoader::kMaxChannels)
        return 0;

    const double rate = reader.sampleRate;
    if (! (rate >= SampleLoader::kMinSampleRate && rate <= SampleLoader::kMaxSampleRate))
        return 0;

    const juce::int64 bytes = reader.input != nullptr ? reader.input->getTotalLength() : 0;
    juce::int64 frames = juce::jmin (reader.lengthInSamples, (juce::int64) (rate * SampleLoader::kMaxSeconds));
    if (isUncompressed (reader))
    {
        // JUCE's AIFF reader divides by channels x bits / 8 without checking it, and neither it
        // nor the WAV reader converts any width but these.
        if (reader.bitsPerSample < 8 || reader.bitsPerSample > 32 || reader.bitsPerSample % 8 != 0)
            return 0;
        const juce::int64 bytesPerFrame =
            juce::jmax (1, (int) reader.numChannels * (int) ((reader.bitsPerSample + 7) / 8));
        frames = juce::jmin (frames, bytes / bytesPerFrame);
    }
    else
    {
        frames = juce::jmin (frames, bytes * SampleLoader::kMaxFramesPerCompressedByte);
    }
    return frames <= INT_MAX ? frames : 0;
}

// Fills audio from the start of the file and returns how many frames it holds. JUCE's MP3 reader
// only estimates its length (MPEG-2 frames counted as 1152 samples, a stream without a frame
// count from its first frame's size) and fails a read that passes the stream's real end: reading
// in blocks of one MPEG-1 frame keeps everything before the block where the stream ran out.
int readUntilTheStreamEnds (juce::AudioFormatReader& reader, juce::AudioBuffer<float>& audio)
{
    constexpr int kBlock = 1152;
    const int total = audio.getNumSamples();
    int done = 0;
    while (done < total)
    {
        const int count = juce::jmin (kBlock, total - done);
        if (! reader.read (&audio, done, count, done, true, true))
            break;
        done += count;
    }
    return done;
}
} // namespace

void SampleLoader::addJob (std::function<void()> job)
{
    resources().pool->addJob (std::move (job));
}

std::shared_ptr<SampleData> SampleLoader::decode (const juce::File& file) noexcept
{
    if (! file.existsAsFile())
        return {};
    return decode (file, [&file]() -> std::unique_ptr<juce::InputStream> { return file.createInputStream(); });
}

std::shared_ptr<SampleData> SampleLoader::decode (const juce::File& name, const StreamSource& open) noexcept
{
    try
    {
        const auto reader = openReader (*resources().formats, name, open);
        if (reader == nullptr)
            return {};

        const auto frames = playableFrames (*reader);
        if (frames < kMinFrames)
            return {};

        // A FLAC stream can hold a second stream-info block that the decoder reaches only while
        // reading, and JUCE's reader then takes its rate and layout mid-read: not trusted either.
        const double rate = reader->sampleRate;
        const auto channels = reader->numChannels;

        auto sample = std::make_shared<SampleData>();
        sample->audio.setSize (2, (int) frames);
        sample->audio.clear();
        const int n = readUntilTheStreamEnds (*reader, sample->audio);
        if (n < kMinFrames || reader->sampleRate != rate || reader->numChannels != channels)
            return {};
        if (n < sample->audio.getNumSamples())
            sample->audio.setSize (2, n, true);
        if (channels == 1)
            sample->audio.copyFrom (1, 0, sample->audio, 0, 0, n);

        sample->replaceNonFiniteWithSilence();
        sample->sampleRate = rate;
        sample->path = name.getFullPathName();
        sample->name = name.getFileNameWithoutExtension();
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
