#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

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
    juce::Result selectProgram (int index);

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
    juce::Result setFromText (const juce::String& id, const juce::String& text);

    /** "id=text" sets through the parameter's text-to-value; "id=@0.5" sets a normalised value. */
    juce::Result applySetting (const juce::String& assignment);

    juce::MemoryBlock getState() const;
    juce::Result setState (const juce::MemoryBlock& state);

    /** The plug-in's own state tree inside the host's state blob, when it is JUCE's binary XML. */
    std::unique_ptr<juce::XmlElement> pluginStateXml() const;

    /** Renders numSamples of stereo in blocks of the prepared block size; every event lands at its
        own sample (time in seconds times the rate, rounded) inside its block. Events at or past the
        end are dropped. */
    RenderResult render (const juce::MidiMessageSequence& midi, int numSamples);

    /** Same, for a length in seconds. */
    RenderResult renderSeconds (const juce::MidiMessageSequence& midi, double seconds);

private:
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::PluginDescription desc;
    juce::HashMap<juce::String, juce::String> idsByHostId;
    double rate = 48000.0;
    int blockSize = 512;
};

//==============================================================================
/** Parses the command line's phrase notation into a sequence, times in seconds.

    A phrase is a comma-separated list of notes, each "note@start:duration[:velocity]":
    note is a MIDI note number (0-127) or a name such as "C4", "F#3" or "Eb5" (middle C is C4),
    start and duration are seconds (duration > 0), velocity is 1-127 and defaults to 100.
    Blanks around items are ignored. Example: "60@0:1.5:100, 64@0.5:1:90, G4@1:0.5". */
juce::Result parsePhrase (const juce::String& phrase, juce::MidiMessageSequence& out);

/** Reads a standard MIDI file, merging every track into one sequence with times in seconds. */
juce::Result readMidiFile (const juce::File& file, juce::MidiMessageSequence& out);

/** The block loop behind PluginHost::render, for any processor: fills out (its size fixes the
    length) block by block, each event at round(time * sampleRate) within its block; events before
    0 or at or past the end are dropped. The processor must be prepared for blockSize. */
void renderInBlocks (juce::AudioProcessor& processor, const juce::MidiMessageSequence& midi,
                     juce::AudioBuffer<float>& out, double sampleRate, int blockSize);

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

} // namespace halcyra_host
