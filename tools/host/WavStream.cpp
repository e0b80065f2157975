/*
 * Writes audio to a WAV file block by block and measures its levels. A WavStream is opened,
 * written and then closed. The first failed write latches failed, so later writes are refused and
 * close, also run by the destructor, deletes the file instead of keeping part of it. writeWav does
 * all three for one buffer. LevelMeter sums peak, squares and count across blocks, and measure
 * runs one over part of a buffer.
 */
#include "tools/host/WavStream.h"

#include <cmath>

namespace halcyra_host
{

WavStream::~WavStream()
{
    if (writer != nullptr)
        close();
}

juce::int64 WavStream::maxSamples (bool floatSamples, int numChannels)
{
    // The RIFF size counts the header chunks this writer puts before the samples (96 bytes).
    const juce::int64 bytesPerFrame = (floatSamples ? 4 : 3) * (juce::int64) numChannels;
    // This is a per-channel frame count. For example, 24-bit stereo gives (4294967295 - 96) / 6 =
    // 715827866.
    return (0xffffffffLL - 96) / bytesPerFrame;
}

juce::Result WavStream::open (const juce::File& target, double sampleRate, int numChannels, bool floatSamples)
{
    if (! target.getParentDirectory().createDirectory())
        return juce::Result::fail ("cannot create the folder of " + target.getFullPathName());

    // JUCE's file output stream writes after any existing content, so the old file is removed for
    // the WAV to start at its beginning.
    target.deleteFile();
    auto stream = target.createOutputStream();
    if (stream == nullptr)
        return juce::Result::fail ("cannot write " + target.getFullPathName());

    juce::WavAudioFormat wav;
    writer.reset (wav.createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels,
                                       floatSamples ? 32 : 24, {}, 0));
    if (writer == nullptr)
    {
        // The writer was not made, so the stream is still owned here and is freed before its file
        // is deleted.
        stream.reset();
        target.deleteFile();
        return juce::Result::fail ("cannot make a WAV writer for " + target.getFullPathName());
    }

    stream.release(); // the writer owns the stream now
    file = target;
    // Clears a failure latched by an earlier render on this object.
    failed = false;
    return juce::Result::ok();
}

bool WavStream::write (const juce::AudioBuffer<float>& block)
{
    if (writer == nullptr || failed)
        return false;
    // Once set, failed stays set until the next open, so one lost block fails the whole file.
    failed = ! writer->writeFromAudioSampleBuffer (block, 0, block.getNumSamples());
    return ! failed;
}

juce::Result WavStream::close()
{
    writer.reset(); // writes the header
    if (failed)
    {
        file.deleteFile();
        return juce::Result::fail ("writing " + file.getFullPathName() + " failed (is the disk full?)");
    }
    return juce::Result::ok();
}

juce::Result writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate,
                       bool floatSamples)
{
    WavStream wav;
    if (const auto r = wav.open (file, sampleRate, audio.getNumChannels(), floatSamples); r.failed())
        return r;
    // The write's result is not checked here; close reports a failure and removes the file.
    wav.write (audio);
    return wav.close();
}

void LevelMeter::add (const juce::AudioBuffer<float>& block)
{
    for (int ch = 0; ch < block.getNumChannels(); ++ch)
    {
        const auto* samples = block.getReadPointer (ch);
        for (int i = 0; i < block.getNumSamples(); ++i)
        {
            const float s = samples[i];
            // NaN and infinities are kept out of peak and RMS so they stay finite; finite only
            // records that such samples occurred.
            if (! std::isfinite (s))
            {
                finite = false;
                continue;
            }
            peak = juce::jmax (peak, std::abs (s));
            // The sum is kept in double so long renders lose little precision.
            sum += (double) s * s;
            ++count;
        }
    }
}

Levels LevelMeter::levels() const
{
    // RMS is sqrt(sum / count); for example, samples 0.5 and -0.5 give sqrt(0.5 / 2) = 0.5. It is
    // 0 when no finite sample was seen.
    return { peak, count > 0 ? (float) std::sqrt (sum / (double) count) : 0.0f, finite };
}

Levels measure (const juce::AudioBuffer<float>& audio, int start, int num)
{
    // Both ends are clamped into the buffer. For example, with 1000 samples, start 900 and num 200
    // give end 1000, so 100 samples are measured; end before start measures none.
    start = juce::jlimit (0, audio.getNumSamples(), start);
    const int end = num < 0 ? audio.getNumSamples() : juce::jmin (audio.getNumSamples(), start + num);
    LevelMeter meter;
    // This buffer refers to the caller's channel data from start onward instead of copying it; add
    // only reads it, so the const_cast changes nothing.
    meter.add (juce::AudioBuffer<float> (const_cast<float* const*> (audio.getArrayOfReadPointers()),
                                         audio.getNumChannels(), start, juce::jmax (0, end - start)));
    return meter.levels();
}

} // namespace halcyra_host
