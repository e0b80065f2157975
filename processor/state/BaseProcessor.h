#pragma once

#include "processor/state/HostEditReporter.h"
#include "processor/state/UserPresets.h"
#include "processor/state/VaryEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <initializer_list>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

namespace lumora
{

// One program: a name and plain values by parameter id, in order. Unlisted parameters go to
// their defaults when the program is chosen.
struct FactoryPreset
{
    juce::String name;
    std::vector<std::pair<juce::String, float>> values;
};

// Orders ids byte-wise, whatever the locale.
struct ByteWiseLess
{
    bool operator() (const juce::String& a, const juce::String& b) const noexcept
    {
        return std::strcmp (a.toRawUTF8(), b.toRawUTF8()) < 0;
    }
};

/*  The processor base that the maker's instruments share: parameter tree, effective (varied)
    values, vary engine, programs, state, undo history, randomiser and user presets.

    Threads: processBlock on the host's audio thread; getStateInformation, setStateInformation and
    setCurrentProgram on whatever thread the host uses; undo, randomiser and presets on the
    message thread. The audio thread takes no lock; stateLock guards the strings and tree
    properties that host threads and the message thread share.
*/
class BaseProcessor : public juce::AudioProcessor,
                      public juce::VST3ClientExtensions,
                      public juce::ChangeBroadcaster,
                      public juce::AudioProcessorParameter::Listener
{
public:
    BaseProcessor (juce::AudioProcessorValueTreeState::ParameterLayout layout,
                   const juce::String& tagline,
                   juce::uint32 accentColour,
                   std::vector<FactoryPreset> factoryPresets,
                   double tailSeconds);
    ~BaseProcessor() override;

    // juce::AudioProcessor
    const juce::String getName() const override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override; // defined in plugin/, which sees both sides
    bool hasEditor() const override { return true; }
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // juce::VST3ClientExtensions: the host's component handler, for values told on a host thread.
    void setIComponentHandler (Steinberg::FUnknown* handler) override { hostEdits.setHandler (handler); }

    // juce::AudioProcessorParameter::Listener
    void parameterValueChanged (int index, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

    // Product hooks.
    virtual void renderBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) = 0;
    virtual void saveExtraState (juce::ValueTree& extra);
    virtual void loadExtraState (const juce::ValueTree& extra);
    virtual void pickRandomSource (int slot, juce::Random& random);
    virtual void applyProgramExtras (int programIndex);

    // True on the thread that ran the latest block. A host that renders on the thread it loads
    // states with (offline) counts it as its audio thread too. Any thread.
    bool isAudioThread() const noexcept
    {
        return audioThread.load (std::memory_order_relaxed) == juce::Thread::getCurrentThreadId();
    }

    // Where the engine reads a parameter: its effective value when it can vary, else the raw one.
    const std::atomic<float>* getParameterValuePointer (const juce::String& id) const;

    // State and snapshots.
    juce::ValueTree makeStateSnapshot();
    void applyState (const juce::ValueTree& snapshot);

    // Undo history and randomiser (message thread).
    void performUndoable (const std::function<void()>& action);
    void pushUndoState();
    void undo();
    void redo();
    float getRandomAmount() const;
    void setRandomAmount (float amount);
    void addRandomExclusions (std::initializer_list<const char*> ids);
    bool isRandomizable (const juce::String& parameterId) const;
    void randomize();
    void randomizeSection (const juce::StringArray& parameterIds);
    void diceSource (int slot);

    // User presets (message thread).
    bool loadUserPreset (const juce::File& file);
    // The save dialog's confirmation: the file written, or why nothing was.
    PresetSaveResult saveUserPreset (const juce::String& name, const juce::String& category);

    juce::String getPresetName() const;
    void setPresetName (const juce::String& name);

    qm::vary::Engine vary;
    std::atomic<float> blockDraw[qm::vary::kMaxParameters];
    uint32_t varySeed = 0;
    std::vector<std::atomic<float>*> rawValues;
    std::vector<std::unique_ptr<std::atomic<float>>> effectiveValues;
    std::unordered_map<const std::atomic<float>*, int> effectiveIndex;
    juce::AudioProcessorValueTreeState apvts;
    juce::String tagline;
    juce::uint32 accentColour = 0;
    std::vector<FactoryPreset> programs;
    std::atomic<int> currentProgram { 0 };
    double tailSeconds = 0.0;
    std::set<juce::String, ByteWiseLess> randomExclusions;
    std::vector<juce::ValueTree> undoHistory;
    int undoIndex = -1;
    juce::Random random;

protected:
    // Starts a new instance's undo history with its initial state, as a state load does, so that
    // the first edits can be undone. Posted to the message thread: a product calls it last in its
    // constructor, and a state loaded before it runs starts the history over anyway.
    void postUndoHistoryStart();

    // Guards presetName and the live tree's own properties against host threads.
    mutable juce::CriticalSection stateLock;

private:
    void changeProgram (int index);
    void setParameterInGesture (juce::RangedAudioParameter& parameter, float normalisedValue);
    const std::vector<juce::RangedAudioParameter*>& rangedParameters() const noexcept { return rangedList; }
    // The live tree copied under stateLock, with the preset name read under the same lock.
    juce::ValueTree copyLiveState (juce::String* presetNameOut);
    // Posts the undo history's rebuild after a state load; of a burst of loads only the newest
    // rebuilds, since each one starts the history over.
    void postStateLoadFollowUp();
    std::atomic<juce::uint32> stateLoadCount { 0 };
    // Set by a state load and taken by the next block (see processBlock); beside it, which
    // parameters changed since the load.
    std::atomic<bool> loadedValuesToReport { false };
    std::vector<std::unique_ptr<std::atomic<bool>>> changedSinceLoad; // by parameter index
    // A program chosen on a host thread is told to the host there (see setCurrentProgram), and
    // the ranged parameters it told are marked until the next state load, which tells the host
    // again those of them it changes. Both report each parameter whose value differs from before.
    HostEditReporter hostEdits;
    std::vector<std::unique_ptr<std::atomic<bool>>> toldByProgram; // by ranged parameter
    std::vector<float> rangedValues() const;
    void tellHostOfProgram (const std::vector<float>& before);
    void correctWhatAProgramTold (const std::vector<float>& before);
    std::vector<juce::RangedAudioParameter*> rangedList;
    std::atomic<juce::Thread::ThreadID> audioThread { nullptr };
    bool currentStateIsRecorded();

    juce::String presetName { "Init" };

    JUCE_DECLARE_WEAK_REFERENCEABLE (BaseProcessor)
    JUCE_DECLARE_NON_COPYABLE (BaseProcessor)
};

// Moves one parameter around its current value by up to amount (normalised); a choice changes
// with chance amount, a switch flips with chance amount / 2. Message thread.
void randomizeParameter (juce::RangedAudioParameter& parameter, float amount, juce::Random& random);

} // namespace lumora
