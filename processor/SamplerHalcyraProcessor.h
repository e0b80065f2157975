#pragma once

#include "processor/engine/HeadEngine.h"
#include "processor/engine/Settings.h"
#include "processor/engine/ViewSnapshot.h"
#include "processor/ProductParameters.h"
#include "processor/sources/SourcePicker.h"
#include "processor/state/BaseProcessor.h"

#include <array>
#include <atomic>
#include <memory>

namespace sampler_halcyra
{

/*  The instrument's processor: the source picker that supplies the sample, the six-head engine,
    the value pointers the engine reads without locks, and the view frames an open editor reads.

    Threads: constructor, prepareToPlay, reset and destructor on the host's thread outside
    rendering; renderBlock on the audio thread; the state hooks where the base calls them
    (loadExtraState and applyProgramExtras post what belongs to the message thread).
*/
class SamplerHalcyraProcessor : public lumora::BaseProcessor
{
public:
    // The attribute of the state's "EXTRA" child that holds the source id.
    static constexpr const char* kSourceKey = "source";

    using ValuePointer = const std::atomic<float>*;

    // Per head, in this order: "on", "pos", "loop", "pitch", "level", "rev".
    struct HeadValues
    {
        ValuePointer on = nullptr, pos = nullptr, loop = nullptr, pitch = nullptr, level = nullptr, rev = nullptr;
    };

    // Per head, in this order: "speed", "travel", "drift", "pan", "blend", "tone".
    struct HeadMotionValues
    {
        ValuePointer speed = nullptr, travel = nullptr, drift = nullptr, pan = nullptr, blend = nullptr, tone = nullptr;
    };

    struct GlobalValues
    {
        ValuePointer drift = nullptr, travel = nullptr, wow = nullptr, blend = nullptr, key = nullptr,
                     scale = nullptr, wander = nullptr, feedback = nullptr, erode = nullptr, attack = nullptr,
                     release = nullptr, velsens = nullptr, tune = nullptr, seed = nullptr, root = nullptr,
                     spread = nullptr, tone = nullptr, space = nullptr, size = nullptr, volume = nullptr;
    };

    SamplerHalcyraProcessor();
    ~SamplerHalcyraProcessor() override;

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    // The instrument's own window; defined in plugin/, which sees the editor library.
    juce::AudioProcessorEditor* createEditor() override;
    void reset() override;

    void renderBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void saveExtraState (juce::ValueTree& extra) override;
    void loadExtraState (const juce::ValueTree& extra) override;
    void pickRandomSource (int slot, juce::Random& random) override;
    void applyProgramExtras (int programIndex) override;

    // Message thread: the newest view frame (valid until the next call).
    const ViewSnapshot& takeNewestViewSnapshot() noexcept { return viewExchange.takeNewest(); }

    lumora::SourcePicker sourcePicker;
    std::array<HeadValues, kNumHeads> headValues {};
    std::array<HeadMotionValues, kNumHeads> headMotionValues {};
    ValuePointer modeValue = nullptr;
    GlobalValues globalValues {};
    std::unique_ptr<HeadEngine> engine;
    std::atomic<bool> clearMemoryRequest { false };
    ViewSnapshotExchange viewExchange;
    std::atomic<int> openEditorCount { 0 };
    int snapshotCountdown = 0;
    int64_t snapshotSequence = 0;
    double currentSampleRate = 48000.0;

private:
    void bindValuePointers();
    void renderSpan (juce::AudioBuffer<float>& buffer, int start, int count) noexcept;
    void handleMidiEvent (const juce::MidiMessageMetadata& event) noexcept;
    void publishViewSnapshot (int numSamples) noexcept;
};

// Fills settings from the processor's value pointers; with a draw, the fields a voice varies
// come from the raw values moved by that draw.
void readSettings (const SamplerHalcyraProcessor& processor, Settings& settings, const qm::vary::Draw* draw) noexcept;
float readParameter (const SamplerHalcyraProcessor& processor, SamplerHalcyraProcessor::ValuePointer pointer,
                     const qm::vary::Draw* draw) noexcept;

} // namespace sampler_halcyra
