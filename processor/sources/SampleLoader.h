#pragma once

#include "processor/sources/SampleData.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace lumora
{

/*  Decodes audio files into samples, and the process-wide loader thread that does it.

    Threads: addJob from any thread; the jobs, and so decode, on the loader thread (decode is
    also safe on any other thread). The thread and the decoder set are created on first use and
    live until the module unloads; a decode in flight then gets up to kStopTimeoutMs to finish
    before the decoders go.
*/
class SampleLoader
{
public:
    static constexpr const char* kThreadName = "Quillmere sample loader";
    static constexpr double kMaxSeconds = 600.0;
    // Rates a real recording can have; a header outside them is not trusted.
    static constexpr double kMinSampleRate = 1000.0;
    static constexpr double kMaxSampleRate = 768000.0;
    static constexpr int kMinFrames = 4;
    // Frames a compressed file may claim per byte it holds: far above what silence compresses
    // to, so a header's length cannot make a small file allocate gigabytes.
    static constexpr juce::int64 kMaxFramesPerCompressedByte = 1024;
    // Channels a file may have. JUCE's WAV and AIFF readers step through a 5760-byte block and
    // never advance on a wider frame (over 1440 channels of 32 bits); 256 covers real layouts.
    static constexpr int kMaxChannels = 256;
    // How long unloading waits for a decode in flight before leaving the thread behind.
    static constexpr int kStopTimeoutMs = 2000;

    // Runs job on the loader thread after every job queued before it.
    static void addJob (std::function<void()> job);

    // The file's first two channels and at most its first 600 seconds, mono copied to both
    // channels, with its overview; empty when the file cannot be played.
    static std::shared_ptr<SampleData> decode (const juce::File& file) noexcept;

    // Opens a fresh stream over one file's bytes, or returns null; called once per format tried.
    using StreamSource = std::function<std::unique_ptr<juce::InputStream>()>;

    // decode over bytes from anywhere: the format is the first that claims name's extension,
    // and open supplies the bytes. decode (file) is this with the file's own stream; path and
    // name come from name either way.
    static std::shared_ptr<SampleData> decode (const juce::File& name, const StreamSource& open) noexcept;

private:
    SampleLoader() = delete;
};

} // namespace lumora
