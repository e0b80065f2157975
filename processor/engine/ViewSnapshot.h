#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace sampler_halcyra
{

// Where one sounding head reads, normalised to its source's length.
struct HeadMarker
{
    float readPosition = 0.0f;
    float loopStart = 0.0f;
    float loopEnd = 0.0f;
    float amplitude = 0.0f;
    float pitchOffset = 0.0f;
    uint8_t head = 0;
    uint8_t voice = 0;
    uint8_t fromTape = 0;
    uint8_t reverse = 0;
};

// One frame of what the editor's head views show.
struct ViewSnapshot
{
    static constexpr int kMaxMarkers = 48;
    static constexpr int kPictureBins = 256;

    int64_t sequence = 0;
    int mode = 0;
    int activeHeads = 0;
    int soundingVoices = 0;
    int markerCount = 0;
    int newestVoice = -1;
    std::array<HeadMarker, kMaxMarkers> markers {};
    float memoryWritePosition = 0.0f;
    std::array<float, kPictureBins> memoryPicture {};
    float outputPeak = 0.0f;
};

/*  Three frames and one state word between the audio thread (the only writer) and the message
    thread (the readers). Bits 0-1 of the word name the frame neither side owns, bit 2 says it is
    newer than the reader's. Neither side ever waits, and no frame is torn.
*/
class ViewSnapshotExchange
{
public:
    // Audio thread: the frame it owns, to be filled before publish().
    ViewSnapshot& writeFrame() noexcept { return frames[(size_t) writeIndex]; }

    // Audio thread: hands the written frame over and takes the spare one.
    void publish() noexcept
    {
        const int old = state.exchange (writeIndex | 4);
        writeIndex = old & 3;
    }

    // Message thread: the newest frame; stays valid until the next call.
    const ViewSnapshot& takeNewest() noexcept
    {
        if ((state.load() & 4) != 0)
            readIndex = state.exchange (readIndex) & 3;
        return frames[(size_t) readIndex];
    }

private:
    std::array<ViewSnapshot, 3> frames {};
    std::atomic<int> state { 1 };
    int writeIndex = 0;
    int readIndex = 2;
};

} // namespace sampler_halcyra
