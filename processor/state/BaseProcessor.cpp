/*
 * Sets up the shared processor and runs its audio path. The constructor lists every parameter and
 * registers as listener on each ranged one, building index-aligned raw and effective value arrays,
 * and puts "Init" ahead of the factory presets. processBlock records the audio thread and
 * re-reports loaded values once after a state load. It then fixes up the input channels, takes a
 * new vary draw on a block's first note-on while any vary is active, and stores each parameter's
 * effective value before renderBlock. parameterValueChanged keeps effective values current between
 * blocks and marks the parameter as changed since the last load.
 */
#include "processor/state/BaseProcessor.h"

#include "processor/state/StateTags.h"

namespace lumora
{
namespace
{
// Mixes the low 32 bits of the tick count with a constant; a zero result is swapped for another
// constant, so the seed is never 0.
uint32_t initialVarySeed()
{
    const auto seed = (uint32_t) ((uint64_t) juce::Time::getHighResolutionTicks() & 0xFFFFFFFFu) ^ 0x5BD1E995u;
    return seed != 0 ? seed : 0x9E3779B9u;
}

// Status is masked to its high nibble so every channel counts; a note-on with velocity 0 is a
// note-off and is skipped.
bool isNoteOn (const juce::MidiMessageMetadata& event) noexcept
{
    // Raw bytes: a short event must not have a third byte read.
    return event.numBytes >= 3 && (event.data[0] & 0xF0) == 0x90 && event.data[2] != 0;
}
} // namespace

BaseProcessor::BaseProcessor (juce::AudioProcessorValueTreeState::ParameterLayout layout,
                              const juce::String& taglineToUse,
                              juce::uint32 accent,
                              std::vector<FactoryPreset> factoryPresets,
                              double tail)
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      varySeed (initialVarySeed()),
      apvts (*this, nullptr, kStateTag, std::move (layout)),
      tagline (taglineToUse),
      accentColour (accent),
      tailSeconds (tail)
{
    // Every draw slot starts at 0, the same value processBlock stores while no vary is active.
    for (auto& d : blockDraw)
        d.store (0.0f, std::memory_order_relaxed);

    // Program 0 is always "Init" with no values, so choosing it sends every parameter to its
    // default; factory presets start at index 1.
    programs.push_back ({ "Init", {} });
    for (auto& preset : factoryPresets)
        programs.push_back (std::move (preset));

    addRandomExclusions ({ "output", "gain", "volume", "mix" });
    // The same 0.3f default that setStateInformation uses when a state lacks the amount or holds a
    // non-finite one.
    apvts.state.setProperty (kRandomAmountKey, (double) 0.3f, nullptr);

    vary.bind (*this);

    const auto& parameters = getParameters();
    rawValues.reserve ((size_t) parameters.size());
    effectiveValues.reserve ((size_t) parameters.size());

    // rawValues, changedSinceLoad and effectiveValues get one entry per parameter index, with raw
    // null for a non-ranged parameter; toldByProgram grows only for ranged ones, so it lines up
    // with rangedList instead.
    for (int i = 0; i < parameters.size(); ++i)
    {
        std::atomic<float>* raw = nullptr;
        if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]))
        {
            raw = apvts.getRawParameterValue (parameter->getParameterID());
            parameter->addListener (this);
            rangedList.push_back (parameter);
            toldByProgram.push_back (std::make_unique<std::atomic<bool>> (false));
        }
        rawValues.push_back (raw);
        changedSinceLoad.push_back (std::make_unique<std::atomic<bool>> (false));

        auto effective = std::make_unique<std::atomic<float>> (raw != nullptr ? raw->load() : 0.0f);
        // Maps an effective value's address back to its parameter index.
        effectiveIndex[effective.get()] = i;
        effectiveValues.push_back (std::move (effective));
    }
}

BaseProcessor::~BaseProcessor()
{
    for (auto* parameter : getParameters())
        parameter->removeListener (this);
    // Afterwards any WeakReference to this processor reads null, so a follow-up queued by
    // postStateLoadFollowUp does nothing.
    masterReference.clear();
}

const juce::String BaseProcessor::getName() const
{
    return "Orvane Halcyra";
}

double BaseProcessor::getTailLengthSeconds() const
{
    return tailSeconds;
}

int BaseProcessor::getNumPrograms()
{
    // Never reports fewer than one program.
    return juce::jmax (1, (int) programs.size());
}

int BaseProcessor::getCurrentProgram()
{
    return currentProgram.load();
}

const juce::String BaseProcessor::getProgramName (int index)
{
    // The unsigned cast makes a negative index huge, so one comparison rejects both ends.
    if ((unsigned) index < (unsigned) programs.size())
        return programs[(size_t) index].name;
    return {};
}

bool BaseProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // Output must be stereo; the input may be disabled, mono or stereo.
    if (layouts.getMainOutputChannelSet() != juce::AudioChannelSet::stereo())
        return false;

    const auto input = layouts.getMainInputChannelSet();
    return input.isDisabled() || input == juce::AudioChannelSet::mono() || input == juce::AudioChannelSet::stereo();
}

void BaseProcessor::saveExtraState (juce::ValueTree&) {}
void BaseProcessor::loadExtraState (const juce::ValueTree&) {}
void BaseProcessor::pickRandomSource (int, juce::Random&) {}
void BaseProcessor::applyProgramExtras (int) {}

void BaseProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Sets flush-to-zero and denormals-are-zero for the whole call and restores them after.
    juce::ScopedNoDenormals noDenormals;
    audioThread.store (juce::Thread::getCurrentThreadId(), std::memory_order_relaxed);

    // A change made off the message thread (a program the host chose on its own thread) is
    // queued in the VST3 wrapper and reported to the host after the next block; a state load
    // made meanwhile is not, so the host would hand the older values back. Telling the wrapper
    // the loaded values again, here, replaces what it queued before this block's report. A value
    // changed since the load (even back to the loaded one) is left to its own report.
    if (loadedValuesToReport.exchange (false, std::memory_order_acquire))
        for (size_t i = 0; i < rawValues.size(); ++i)
            if (rawValues[i] != nullptr && ! changedSinceLoad[i]->load (std::memory_order_relaxed))
                if (auto* parameter = getParameters().getUnchecked ((int) i))
                    parameter->sendValueChangedMessageToListeners (parameter->getValue());

    const int numSamples = buffer.getNumSamples();
    const int inputs = getTotalNumInputChannels();
    const int channels = buffer.getNumChannels();

    // A mono input is copied to the right channel; otherwise output channels past the inputs are
    // cleared. With no input and two channels, both are cleared.
    if (inputs == 1 && channels > 1)
        buffer.copyFrom (1, 0, buffer, 0, 0, numSamples);
    else
        for (int ch = inputs; ch < juce::jmin (channels, getTotalNumOutputChannels()); ++ch)
            buffer.clear (ch, 0, numSamples);

    if (channels < 2)
        return;

    // Live draws mirrored to the engine are capped by both its bound count and kMaxParameters.
    const int served = juce::jmin (qm::vary::kMaxParameters, vary.boundCount());

    if (vary.activeCount.load (std::memory_order_relaxed) < 1)
    {
        for (auto& d : blockDraw)
            d.store (0.0f, std::memory_order_relaxed);
    }
    else
    {
        // Only the first note-on in a block takes a draw; later notes share it, and the draw holds
        // until the next note-on.
        for (const auto event : midi)
        {
            if (! isNoteOn (event))
                continue;

            float draw[qm::vary::kMaxParameters];
            vary.newDraw (draw, varySeed);
            for (int i = 0; i < qm::vary::kMaxParameters; ++i)
                blockDraw[i].store (draw[i], std::memory_order_relaxed);
            for (int i = 0; i < served; ++i)
                vary.liveDraw[i].store (draw[i], std::memory_order_relaxed);
            break;
        }
    }

    for (size_t i = 0; i < rawValues.size(); ++i)
    {
        if (rawValues[i] == nullptr)
            continue;
        const int index = (int) i;
        // Parameters at index kMaxParameters or above get a draw of 0.
        const float drawValue = index < qm::vary::kMaxParameters ? blockDraw[index].load (std::memory_order_relaxed) : 0.0f;
        const float value = vary.applyDrawValue (index, rawValues[i]->load (std::memory_order_relaxed), drawValue);
        effectiveValues[i]->store (value, std::memory_order_relaxed);
    }

    renderBlock (buffer, midi);
}

void BaseProcessor::parameterValueChanged (int index, float newValue)
{
    if (index < 0 || index >= (int) effectiveValues.size())
        return;
    // Set even when a value returns to its loaded one, so processBlock's re-report leaves it to
    // its own report.
    changedSinceLoad[(size_t) index]->store (true, std::memory_order_relaxed);

    auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (getParameters()[index]);
    if (ranged == nullptr)
        return;

    const float drawValue = index < qm::vary::kMaxParameters ? blockDraw[index].load (std::memory_order_relaxed) : 0.0f;
    // newValue is normalised; it is converted to plain first, matching the plain raw values
    // processBlock uses.
    const float value = vary.applyDrawValue (index, ranged->convertFrom0to1 (newValue), drawValue);
    effectiveValues[(size_t) index]->store (value, std::memory_order_relaxed);
}

const std::atomic<float>* BaseProcessor::getParameterValuePointer (const juce::String& id) const
{
    // Null when the id is unknown and not bound.
    auto* raw = apvts.getRawParameterValue (id);

    // A parameter bound to the vary engine is read through its effective value; any other id gets
    // the raw pointer.
    for (int i = 0; i < vary.boundCount(); ++i)
        if (auto* p = vary.boundParameter (i); p != nullptr && p->getParameterID() == id)
            return effectiveValues[(size_t) i].get();

    return raw;
}

juce::String BaseProcessor::getPresetName() const
{
    // Host threads read and write presetName during state saves and loads, so it is guarded.
    const juce::ScopedLock lock (stateLock);
    return presetName;
}

void BaseProcessor::setPresetName (const juce::String& name)
{
    const juce::ScopedLock lock (stateLock);
    presetName = name;
}

void BaseProcessor::setParameterInGesture (juce::RangedAudioParameter& parameter, float normalisedValue)
{
    // Wrapping the set in a gesture lets the host record it as one complete edit.
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalisedValue);
    parameter.endChangeGesture();
}

} // namespace lumora
