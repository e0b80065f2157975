/*
 * Sets up the processor: hands the layout and factory presets to the base, binds each parameter's
 * value pointer for lock-free reads, creates the head engine and wires its settings callback so a
 * voice can read settings moved by its own draw. The other methods forward the host's lifecycle
 * calls to the engine and keep the chosen sample source in step with saved state, random picks and
 * program changes.
 */
#include "processor/SamplerHalcyraProcessor.h"

#include "processor/FactoryPresets.h"
#include "processor/sources/BuiltinSources.h"

namespace sampler_halcyra
{

SamplerHalcyraProcessor::SamplerHalcyraProcessor()
    : lumora::BaseProcessor (makeLayout(), "six tape heads in one sample", 0xFFFFC24Au, makeFactoryPresets(), 20.0),
      sourcePicker (*this)
{
    // These six are named to the base so that its randomisation leaves them out.
    addRandomExclusions ({ "volume", "tune", "seed", "key", "mode", "root" });
    // Bound before the engine is created, so the settings callback never runs with the pointers
    // still null.
    bindValuePointers();

    engine = std::make_unique<HeadEngine>();
    engine->vary = &vary;
    // The callback receives the draw of the voice being set up; passing it on makes readSettings
    // take the varied fields through vary.apply.
    engine->settingsCallback = [this] (Settings& settings, const qm::vary::Draw& draw) {
        readSettings (*this, settings, &draw);
    };

    postUndoHistoryStart();
}

SamplerHalcyraProcessor::~SamplerHalcyraProcessor()
{
    // Destroyed in the destructor body, before any member or the base, whose vary the engine
    // points to, is torn down.
    engine.reset();
}

void SamplerHalcyraProcessor::bindValuePointers()
{
    auto bind = [this] (const juce::String& id) {
        // jassert stops only debug builds; in a release build a missing id leaves a null pointer,
        // which the readers replace with fallbacks.
        auto* pointer = getParameterValuePointer (id);
        jassert (pointer != nullptr);
        return pointer;
    };

    modeValue = bind ("mode");
    for (int n = 1; n <= kNumHeads; ++n)
    {
        auto id = [n] (const char* suffix) { return headParameterId (n, suffix); };
        auto& values = headValues[(size_t) n - 1];
        // Brace assignment fills fields in declaration order, so this list must keep HeadValues'
        // order; the same holds for the motion list and GlobalValues below.
        values = { bind (id ("on")), bind (id ("pos")), bind (id ("loop")),
                   bind (id ("pitch")), bind (id ("level")), bind (id ("rev")) };
        auto& motion = headMotionValues[(size_t) n - 1];
        motion = { bind (id ("speed")), bind (id ("travel")), bind (id ("drift")),
                   bind (id ("pan")), bind (id ("blend")), bind (id ("tone")) };
    }

    auto& g = globalValues;
    g = { bind ("drift"), bind ("travel"), bind ("wow"), bind ("blend"), bind ("key"),
          bind ("scale"), bind ("wander"), bind ("feedback"), bind ("erode"), bind ("attack"),
          bind ("release"), bind ("velsens"), bind ("tune"), bind ("seed"), bind ("root"),
          bind ("spread"), bind ("tone"), bind ("space"), bind ("size"), bind ("volume") };
}

void SamplerHalcyraProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    engine->prepare (sampleRate, maximumBlockSize);
    // Reset after prepare, so no state from an earlier rate or block size carries into playback.
    engine->reset();
    // Keeps the last positive rate; the view snapshot interval is derived from it.
    if (sampleRate > 0.0)
        currentSampleRate = sampleRate;
}

void SamplerHalcyraProcessor::reset()
{
    engine->reset();
}

void SamplerHalcyraProcessor::saveExtraState (juce::ValueTree& extra)
{
    // Stored under kSourceKey in the state's extra tree.
    extra.setProperty (kSourceKey, sourcePicker.getIdToSave(), nullptr);
}

void SamplerHalcyraProcessor::loadExtraState (const juce::ValueTree& extra)
{
    // The picker checks the thread itself: on the message thread it applies the id when it is
    // new (or the current source is missing); elsewhere it posts the change.
    sourcePicker.read (extra, kSourceKey);
}

void SamplerHalcyraProcessor::pickRandomSource (int, juce::Random& randomToUse)
{
    // Rescans first so the list includes sources that appeared since the last scan.
    sourcePicker.rescan();
    const auto ids = sourcePicker.listSourceIds();
    const int count = ids.size();
    if (count == 0)
        return;

    const auto current = sourcePicker.getCurrentId();
    auto pick = ids[randomToUse.nextInt (juce::jmax (count, 1))];
    // Up to 16 redraws try to avoid the current source when another exists; after that the current
    // one may be kept.
    for (int retry = 0; retry < 16 && pick == current && count > 1; ++retry)
        pick = ids[randomToUse.nextInt (count)];

    sourcePicker.setInternal (pick);
}

void SamplerHalcyraProcessor::applyProgramExtras (int programIndex)
{
    int builtin = 0;
    // Program 0 and numbers past the table keep built-in source 0; program 3 reads entry 2.
    if (programIndex >= 1)
    {
        // The table is rebuilt on every call.
        const auto table = factoryPresetTable();
        if (programIndex <= (int) table.size())
            builtin = table[(size_t) programIndex - 1].builtinSource;
    }

    // setInternal posts itself when the host changes the program on its own thread.
    sourcePicker.setInternal (lumora::makeBuiltinId (builtin));
    // The render thread clears the memory tape at the start of its next block and resets this
    // flag.
    clearMemoryRequest.exchange (true);
}

} // namespace sampler_halcyra
