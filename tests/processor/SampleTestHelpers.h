#pragma once

#include "processor/sources/SampleData.h"
#include "processor/sources/SampleLoader.h"
#include "TempHome.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

namespace halcyra_test
{

// Writes frames of a quiet ramp-and-sine signal through one of JUCE's writers.
inline bool writeAudioFile (const juce::File& file, juce::AudioFormat& format, int channels,
                            int bits, int frames, double rate = 44100.0)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    if (! stream->openedOk())
        return false;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream.get(), rate, (unsigned int) channels, bits, {}, 5));
    if (writer == nullptr)
        return false;
    stream.release();

    juce::AudioBuffer<float> buffer (channels, frames);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < frames; ++i)
            buffer.setSample (ch, i, 0.4f * std::sin (0.05f * (float) i) * (ch == 0 ? 1.0f : -0.5f));
    return writer->writeFromAudioSampleBuffer (buffer, 0, frames);
}

// A WAV header written by hand, for headers no writer would make.
inline void writeRawWav (const juce::File& file, int channels, juce::uint32 rate, int bits,
                         juce::uint32 dataSize, int payloadBytes)
{
    juce::MemoryOutputStream out;
    const int blockAlign = channels * bits / 8;
    out.write ("RIFF", 4);
    out.writeInt ((int) (juce::uint32) juce::jmin<juce::uint64> (0xFFFFFFFFu, 36 + (juce::uint64) dataSize));
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort (1);
    out.writeShort ((short) channels);
    out.writeInt ((int) rate);
    out.writeInt ((int) (rate * (juce::uint32) blockAlign));
    out.writeShort ((short) blockAlign);
    out.writeShort ((short) bits);
    out.write ("data", 4);
    out.writeInt ((int) dataSize);
    for (int i = 0; i < payloadBytes; ++i)
        out.writeByte ((char) (i * 7));
    file.getParentDirectory().createDirectory();
    file.replaceWithData (out.getData(), out.getDataSize());
}

// Runs the message loop until done() holds or the time is up; true when it held.
// Waits until every job queued on the loader thread so far has run (and posted what it posts), so
// none of them meets the message manager of a test that has ended.
inline void drainLoader()
{
    auto drained = std::make_shared<juce::WaitableEvent>();
    lumora::SampleLoader::addJob ([drained] { drained->signal(); });
    drained->wait (10000);
}

inline bool pumpUntil (const std::function<bool()>& done, int timeoutMs = 10000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}

} // namespace halcyra_test
