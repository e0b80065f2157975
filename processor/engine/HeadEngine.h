#pragma once

#include "processor/engine/EngineVoice.h"
#include "processor/engine/FdnReverb.h"
#include "processor/engine/FloatLanes.h"
#include "processor/engine/OnePole.h"
#include "processor/engine/Settings.h"
#include "processor/engine/StateVariableFilter.h"
#include "processor/sources/SampleData.h"
#include "processor/state/VaryEngine.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace sampler_halcyra
{

/*  The instrument's sound engine: eight voices of six heads, the memory tape and the output
    stage (tone, reverb, volume, DC blocker, soft clip).

    Threads: prepare and reset on the host's thread while no block is processed; everything
    else on the audio thread. Only prepare allocates.
*/
class HeadEngine
{
public:
    static constexpr int kVoices = 8;
    static constexpr int kPictureBins = 256;
    static constexpr int kMaxChunk = 512;
    static constexpr int kMinChunk = 64;

    HeadEngine();
    ~HeadEngine();

    void prepare (double sampleRate, int maximumBlockSize);
    // Clears every filter, the reverb, the memory tape and its picture, and silences the voices.
    void reset() noexcept;

    // Overwrites n samples of both outputs; silence until prepared with a valid rate.
    void render (float* left, float* right, int n) noexcept;

    bool isPrepared() const noexcept { return prepared; }

    // Renders every voice strictly sample by sample, head by head: the reference order that
    // the faster stretch rendering must reproduce exactly (tests compare the two).
    bool renderSampleBySample = false;

    // Renders the stretches with the processor's wide lanes where it has them (FloatLanes.h);
    // the same bits either way, which tests check by turning it off.
    bool wideLanes = processorHasWideLanes();

    // MIDI events; velocity 1..127.
    void noteOn (int key, int velocityValue) noexcept;
    void noteOff (int key) noexcept;
    void setSustain (bool down) noexcept;
    void allSoundOff() noexcept;
    void allNotesOff() noexcept;

    // The output stage from the plain parameter values: "tone" and "space" and "size" in
    // percent, "volume" in dB.
    void setOutputStage (float tonePercent, float spacePercent, float sizePercent, float volumeDb) noexcept;

    // Erases the tape and its picture; the write position and the running bin go on.
    void clearMemory() noexcept;

    qm::vary::Engine* vary = nullptr;
    std::function<void (Settings&, const qm::vary::Draw&)> settingsCallback;
    uint32_t freeSeed = 0x2C1B3C6Du;
    Settings settings;
    const lumora::SampleData* sample = nullptr;
    float rate = 48000.0f;
    std::vector<float> tapeLeft, tapeRight;
    int tapeLength = 1;
    int writePosition = 0;
    std::array<EngineVoice, kVoices> voices;
    std::array<int64_t, kVoices> startCounters {};
    int64_t noteCounter = 0;
    bool sustain = false;
    int chunkSize = kMaxChunk;
    uint32_t voiceSeed = 0x5EED1234u;
    std::vector<float> recordLeft, recordRight, replayLeft, replayRight;
    std::array<double, kNumHeads> travelPositions {};
    std::array<StateVariableFilter, 2> toneFilters;
    std::array<OnePole, 2> erosionFilters;
    std::array<OnePole, 2> dcBlockers;
    FdnReverb reverb;
    float toneCutoff = 20000.0f;
    float reverbAmount = 0.3f;
    float outputGain = 1.0f;
    float outputPeak = 0.0f;
    std::array<float, kPictureBins> memoryPicture {};
    std::unique_ptr<StretchScratch> stretchScratch;   // working space of the voices' render, no state
    int pictureBin = 0;
    float pictureBinPeak = 0.0f;

private:
    void renderChunk (float* left, float* right, int n) noexcept;
    void writeTape (int n) noexcept;
    void runOutputStage (float* left, float* right, int n) noexcept;
    int chooseVoice() const noexcept;

    bool prepared = false;
};

} // namespace sampler_halcyra
