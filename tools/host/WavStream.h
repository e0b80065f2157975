#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace halcyra_host
{

/** A WAV file written block by block as a render goes: 24-bit integer, or 32-bit float. */
class WavStream
{
public:
    ~WavStream();

    /** The most samples per channel a WAV file can hold: its sizes are 32-bit byte counts. */
    static juce::int64 maxSamples (bool floatSamples, int numChannels = 2);

    juce::Result open (const juce::File& file, double sampleRate, int numChannels, bool floatSamples);
    bool write (const juce::AudioBuffer<float>& block);
    /** Completes the header; a failed write (or none at all) removes the file. */
    juce::Result close();

private:
    juce::File file;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    bool failed = false;
};

/** Writes a WAV file: 24-bit integer, or 32-bit float when floatSamples is set. */
juce::Result writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate,
                       bool floatSamples = false);

struct Levels
{
    float peak = 0.0f;
    float rms = 0.0f;
    bool finite = true;
};

/** Peak and RMS over every channel of [start, start + num) (num < 0: to the end). */
Levels measure (const juce::AudioBuffer<float>& audio, int start = 0, int num = -1);

/** Levels gathered block by block, for renders that are never held whole. */
class LevelMeter
{
public:
    void add (const juce::AudioBuffer<float>& block);
    Levels levels() const;

private:
    float peak = 0.0f;
    double sum = 0.0;
    juce::int64 count = 0;
    bool finite = true;
};

} // namespace halcyra_host
