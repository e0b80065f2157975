#pragma once

#include "tools/host/Phrase.h"
#include "tools/host/PluginState.h"
#include "tools/host/WavStream.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

namespace halcyra_host
{

/** One bus of the hosted plug-in as the host sees it. */
struct BusInfo
{
    juce::String name;
    int numChannels = 0;
    bool enabled = false;
};

/** One host-visible parameter of the hosted plug-in. */
struct ParameterInfo
{
    int index = -1;
    juce::String hostId;   // what juce::HostedAudioProcessorParameter::getParameterID reports (the VST3 ParamID)
    juce::String id;       // the plug-in's own id when the host could learn it (see PluginHost::learnParameterIds), else empty
    juce::String name;
    float defaultValue = 0.0f;
    juce::String defaultText;
};

/** One parameter change as the host will make it: the parameter and its normalised value. */
struct Setting
{
    juce::String id;   // as the user named it
    juce::AudioProcessorParameter* parameter = nullptr;
    float normalised = 0.0f;
};

/** What a command applies to the plug-in before it runs, in this order, each only once the
    plug-in shows the one before it applied: a saved state, a program, a source, then settings. */
struct Preparation
{
    juce::MemoryBlock state;        // empty: keep the fresh state
    int program = -1;               // < 0: keep the program
    juce::String source;            // "builtin:N", "none" or an audio file's absolute path; empty: keep
    std::vector<Setting> settings;
};

/** The whole render of one phrase: stereo audio at the render's sample rate. */
struct RenderResult
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 0.0;
};

/** Loads one VST3 bundle by path through JUCE's VST3 hosting, the way a DAW scans and instantiates
    it, and drives the instance: parameters, programs, state and offline rendering of MIDI.

    Message thread only: the caller owns a juce::ScopedJuceInitialiser_GUI on this thread, and
    rendering runs here too (the host plays the audio thread's part synchronously). */
class PluginHost
{
public:
    PluginHost() = default;
    ~PluginHost();

    /** Scans the bundle, instantiates its first plug-in and prepares it. An error message comes
        back when the bundle is missing, has no plug-in or fails to instantiate. */
    juce::Result load (const juce::String& bundlePath, double sampleRate = 48000.0, int blockSize = 512);

    /** Re-prepares the loaded instance: stereo output enabled, any input bus disabled. */
    juce::Result prepare (double sampleRate, int blockSize);

    void unload();

    bool isLoaded() const noexcept { return instance != nullptr; }
    juce::AudioPluginInstance& plugin() const;
    const juce::PluginDescription& description() const noexcept { return desc; }
    double getSampleRate() const noexcept { return rate; }
    int getBlockSize() const noexcept { return blockSize; }

    std::vector<BusInfo> buses (bool isInput) const;
    double tailSeconds() const;
    bool acceptsMidi() const;
    bool producesMidi() const;

    int numPrograms() const;
    juce::StringArray programNames() const;
    int currentProgram() const;

    /** Chooses a program and waits until the plug-in's state shows it applied. The program is
        applied even when it is the current one (by way of another), so the result never depends
        on what the state held before. */
    juce::Result selectProgram (int index);

    /** Applies a preparation stage by stage; fails with the stage the plug-in did not take. After
        a stage that can change the source, it also waits until that source plays. */
    juce::Result prepareWith (const Preparation& preparation);

    /** Lets what the host changed reach the plug-in, as a DAW's running process loop does: pending
        parameter changes go to the processor in an empty process call, and the plug-in's own
        message thread gets time to act on them. Returns once `applied` holds and the state has
        stopped changing, or fails naming `what` once the timeout has passed. */
    juce::Result settle (const std::function<bool()>& applied, const juce::String& what);

    /** How long settle and the source checks wait for the plug-in (default 10 s). */
    void setTimeoutMs (int ms) noexcept { timeoutMs = ms; }

    /** The source id the plug-in's state names ("builtin:N", "none" or a file path). */
    juce::String sourceId() const;

    /** Names a source in the plug-in's state and waits until the state names it (the sample
        itself may still be on its way: see waitForSourceToPlay). A malformed id or a file the
        host cannot decode fails first. */
    juce::Result setSource (const juce::String& id);

    /** Checks a source id as a user typed it: "none", "builtin:0" to "builtin:7", or an absolute
        path of an audio file that decodes. */
    static juce::Result checkSource (const juce::String& id);

    /** Waits until the sample of the source the state names is the one playing: a state load, a
        program or a new source hand it to the plug-in's own threads (a built-in source is
        synthesised, a file decoded on a loader thread), and a render that started earlier would
        begin on the old one. Plays no note on this instance. */
    juce::Result waitForSourceToPlay();

    /** Every host-visible parameter, including those the VST3 wrapper adds. */
    std::vector<ParameterInfo> parameters() const;

    /** Finds a parameter by the plug-in's own id (e.g. "drift"), by the VST3 ParamID the host
        reports, or by "#<index>". Null when nothing matches. */
    juce::AudioProcessorParameter* findParameter (const juce::String& idOrHostId) const;

    /** The ParamID that JUCE's VST3 wrapper gives a parameter id (a hash of the id, top bit clear). */
    static juce::String hostIdFor (const juce::String& pluginId);

    /** Reads the plug-in's own parameter ids from its state ("PARAM" children with an "id") and
        remembers which host parameter each belongs to, so listings can show them. */
    void learnParameterIds();

    juce::String textAt (const juce::String& id, float normalised) const;
    float valueForText (const juce::String& id, const juce::String& text) const;

    juce::Result setNormalised (const juce::String& id, float normalised);

    /** Reads "id=text" (a text the parameter accepts, see normalisedForText) or "id=@0.5" (a
        normalised value) without changing anything. */
    juce::Result parseSetting (const juce::String& assignment, Setting& out) const;

    /** parseSetting, then sets the parameter. */
    juce::Result applySetting (const juce::String& assignment);

    /** Fails unless the plug-in's own state holds the value each setting asked for. */
    juce::Result verifySettings (const std::vector<Setting>& settings) const;

    juce::MemoryBlock getState() const;
    juce::Result setState (const juce::MemoryBlock& state);

    /** The plug-in's own state tree inside the host's state blob, when it is JUCE's binary XML. */
    std::unique_ptr<juce::XmlElement> pluginStateXml() const;

    /** Empty process call: hands pending parameter changes to the processor. */
    void flushChanges();

    /** Renders numSamples of stereo in blocks of the prepared block size; every event lands at its
        own sample (time in seconds times the rate, rounded) inside its block. Events at or past the
        end are dropped. */
    RenderResult render (const juce::MidiMessageSequence& midi, int numSamples);

    /** Same, for a length in seconds. */
    RenderResult renderSeconds (const juce::MidiMessageSequence& midi, double seconds);

private:
    juce::Result setStateSource (const juce::String& id);
    bool noteSounds();

    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::PluginDescription desc;
    juce::HashMap<juce::String, juce::String> idsByHostId;
    juce::String bundlePath;
    double rate = 48000.0;
    int blockSize = 512;
    int timeoutMs = 10000;
};

/** Receives each rendered block in order with the index of its first sample; false stops the render. */
using BlockSink = std::function<bool (const juce::AudioBuffer<float>& block, juce::int64 start)>;

/** The block loop behind PluginHost::render, for any processor: renders up to numSamples block by
    block, each event at round(time * sampleRate) within its block (events before 0 or at or past
    the end are dropped), and hands every block to sink. Returns the number of samples rendered.
    The processor must be prepared for blockSize. */
juce::int64 renderInBlocks (juce::AudioProcessor& processor, const juce::MidiMessageSequence& midi,
                            juce::int64 numSamples, double sampleRate, int blockSize, const BlockSink& sink);

/** Same, into out (its size fixes the length; its first two channels are filled). */
void renderInBlocks (juce::AudioProcessor& processor, const juce::MidiMessageSequence& midi,
                     juce::AudioBuffer<float>& out, double sampleRate, int blockSize);

} // namespace halcyra_host
