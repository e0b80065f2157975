/*
 * Hosts one VST3 plug-in instance through JUCE. load scans a bundle and instantiates the first
 * type found, and prepare sets a stereo output with every input off. Changes to state, program,
 * source and parameters pass through settle. settle runs empty process calls and the message loop
 * until the state blob stops changing and a given condition holds. prepareWith chains these
 * stages. The source is read and written as the "source" attribute of the "EXTRA" child in the
 * plug-in's state XML, and a second instance probes that the source plays. renderInBlocks renders
 * the MIDI in blocks, placing each event at its rounded sample.
 */
#include "tools/host/PluginHost.h"

#include "tools/host/ParameterText.h"

#include <cmath>

namespace halcyra_host
{
namespace
{
const juce::String noneSource ("none");
const juce::String builtinPrefix ("builtin:");
// checkSource accepts builtin:0 to builtin:7, that is numbers below this count.
constexpr int numBuiltinSources = 8;

// Polls of an unchanged state before a change counts as applied, and the pause between polls.
constexpr int steadyPolls = 3;
constexpr int pollMs = 5;

// The deadline is a value of the high-resolution millisecond counter.
bool waitedTooLong (double deadline) { return juce::Time::getMillisecondCounterHiRes() > deadline; }
} // namespace

PluginHost::~PluginHost()
{
    // Releases the plug-in's resources before the instance is destroyed.
    unload();
}

juce::Result PluginHost::load (const juce::String& path, double sampleRate, int block)
{
    // Drops any earlier instance first, so a failed load leaves nothing loaded.
    unload();

    // A relative path is resolved against the working directory. The full path is kept, even when
    // loading fails, and waitForSourceToPlay loads its witness instance from it.
    const juce::File bundle (juce::File::getCurrentWorkingDirectory().getChildFile (path));
    bundlePath = bundle.getFullPathName();
    if (! bundle.exists())
        return juce::Result::fail ("no plug-in bundle at " + bundle.getFullPathName());

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle.getFullPathName());

    if (found.isEmpty())
        return juce::Result::fail ("no VST3 plug-in found in " + bundle.getFullPathName());

    // When the bundle holds several plug-ins, only the first one found is used.
    desc = *found.getFirst();

    juce::String error;
    instance = format.createInstanceFromDescription (desc, sampleRate, block, error);

    if (instance == nullptr)
        return juce::Result::fail ("could not instantiate " + desc.name
                                   + (error.isNotEmpty() ? ": " + error : juce::String()));

    return prepare (sampleRate, block);
}

juce::Result PluginHost::prepare (double sampleRate, int block)
{
    if (instance == nullptr)
        return juce::Result::fail ("no plug-in loaded");
    if (sampleRate <= 0.0 || block <= 0)
        return juce::Result::fail ("sample rate and block size must be positive");

    // Releasing first lets this run again on an instance that has played. noteSounds relies on
    // this to reset the plug-in between probes.
    instance->releaseResources();

    auto layout = instance->getBusesLayout();
    for (auto& in : layout.inputBuses)
        in = juce::AudioChannelSet::disabled();
    if (layout.outputBuses.isEmpty())
        return juce::Result::fail ("the plug-in has no output bus");
    layout.outputBuses.getReference (0) = juce::AudioChannelSet::stereo();

    if (! instance->setBusesLayout (layout))
        return juce::Result::fail ("the plug-in refuses a stereo output without input");

    instance->enableAllBuses();
    // enableAllBuses turns the inputs back on as well, so they are switched off again here.
    for (int i = 0; i < instance->getBusCount (true); ++i)
        instance->getBus (true, i)->enable (false);

    rate = sampleRate;
    blockSize = block;
    instance->setRateAndBufferSizeDetails (rate, blockSize);
    // Set before prepareToPlay, so the plug-in prepares already knowing it renders offline.
    instance->setNonRealtime (true);
    instance->prepareToPlay (rate, blockSize);
    return juce::Result::ok();
}

void PluginHost::unload()
{
    if (instance != nullptr)
        instance->releaseResources();
    instance.reset();
    // The learned ids belong to the old instance's parameters.
    idsByHostId.clear();
}

juce::AudioPluginInstance& PluginHost::plugin() const
{
    // Every accessor below goes through here, so they all need a loaded instance.
    jassert (instance != nullptr);
    return *instance;
}

std::vector<BusInfo> PluginHost::buses (bool isInput) const
{
    std::vector<BusInfo> result;
    for (int i = 0; i < plugin().getBusCount (isInput); ++i)
    {
        const auto* bus = plugin().getBus (isInput, i);
        // The channel count comes from the bus's default layout, not from the layout prepare set.
        result.push_back ({ bus->getName(), bus->getDefaultLayout().size(), bus->isEnabled() });
    }
    return result;
}

double PluginHost::tailSeconds() const { return plugin().getTailLengthSeconds(); }
bool PluginHost::acceptsMidi() const { return plugin().acceptsMidi(); }
bool PluginHost::producesMidi() const { return plugin().producesMidi(); }

int PluginHost::numPrograms() const { return plugin().getNumPrograms(); }
int PluginHost::currentProgram() const { return plugin().getCurrentProgram(); }

juce::StringArray PluginHost::programNames() const
{
    juce::StringArray names;
    for (int i = 0; i < numPrograms(); ++i)
        names.add (plugin().getProgramName (i));
    return names;
}

juce::Result PluginHost::selectProgram (int index)
{
    // Returns the range failure before touching the plug-in. A plug-in with 0 programs rejects
    // every index.
    if (index < 0 || index >= numPrograms())
        return juce::Result::fail ("program " + juce::String (index) + " is out of range (the plug-in has "
                                   + juce::String (numPrograms()) + ")");

    // The plug-in's own state says which program it applied; the host's program parameter
    // changes at once, whatever the plug-in has done with it.
    const auto shows = [this] (int program)
    {
        // Uses the "preset" attribute of the plug-in's state when there is one, and otherwise the
        // host's current program.
        const auto xml = pluginStateXml();
        return xml != nullptr && xml->hasAttribute ("preset") ? xml->getIntAttribute ("preset") == program
                                                                : currentProgram() == program;
    };
    const auto choose = [this, &shows] (int program)
    {
        // settle re-reads the state after each poll until the program shows.
        plugin().setCurrentProgram (program);
        return settle ([&shows, program] { return shows (program); },
                       "program " + juce::String (program) + " applied");
    };

    // A choice of the program already current changes nothing in the wrapper.
    if (currentProgram() == index && numPrograms() > 1)
        if (const auto r = choose (index == 0 ? 1 : 0); r.failed())
            return r;
    return choose (index);
}

void PluginHost::flushChanges()
{
    // A buffer with zero samples and at least two channels. The process call passes queued
    // parameter changes to the processor without producing audio.
    juce::AudioBuffer<float> nothing (juce::jmax (2, plugin().getTotalNumOutputChannels()), 0);
    juce::MidiBuffer noEvents;
    plugin().processBlock (nothing, noEvents);
}

juce::Result PluginHost::settle (const std::function<bool()>& applied, const juce::String& what)
{
    // Each round makes an empty process call, runs the message loop for pollMs and compares the
    // state with the previous round's. The first comparison is against an empty block, so success
    // takes at least four rounds. The condition is checked before the deadline, so a round that
    // finds it true past the deadline still succeeds. A timeout of 10000 ms is reported as "10.0
    // s".
    const double deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    juce::MemoryBlock last;
    int steady = 0;

    for (;;)
    {
        flushChanges();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (pollMs);
        auto now = getState();
        steady = now == last ? steady + 1 : 0;
        last = std::move (now);

        if (steady >= steadyPolls && applied())
            return juce::Result::ok();
        if (waitedTooLong (deadline))
            return juce::Result::fail ("the plug-in did not show " + what + " within "
                                       + juce::String (timeoutMs / 1000.0, 1) + " s");
    }
}

juce::Result PluginHost::prepareWith (const Preparation& p)
{
    bool sourceChanged = false;

    // Each stage returns at its first failure, so later stages are not applied.
    if (! p.state.isEmpty())
    {
        if (const auto r = setState (p.state); r.failed())
            return r;

        // The source the state names is applied on the plug-in's own message thread.
        const auto loaded = pluginStateOf (p.state);
        const auto* extra = loaded != nullptr ? loaded->getChildByName ("EXTRA") : nullptr;
        const auto named = extra != nullptr ? extra->getStringAttribute ("source") : juce::String();
        if (const auto r = settle ([this, &named] { return named.isEmpty() || sourceId() == named; },
                                   "the loaded state");
            r.failed())
            return r;
        // Set for a state, program or source stage even when the source ends up the same, so the
        // wait for the source to play still runs.
        sourceChanged = true;
    }

    if (p.program >= 0)
    {
        if (const auto r = selectProgram (p.program); r.failed())
            return r;
        sourceChanged = true;
    }

    if (p.source.isNotEmpty())
    {
        if (const auto r = setSource (p.source); r.failed())
            return r;
        sourceChanged = true;
    }

    for (const auto& setting : p.settings)
    {
        // Each setting is bracketed as a change gesture, the way a user edit is.
        setting.parameter->beginChangeGesture();
        setting.parameter->setValueNotifyingHost (setting.normalised);
        setting.parameter->endChangeGesture();
    }
    if (! p.settings.empty())
    {
        // The condition is always true, so this only waits for the state to stop changing. The
        // check against the stored values follows.
        if (const auto r = settle ([] { return true; }, "the settings"); r.failed())
            return r;
        if (const auto r = verifySettings (p.settings); r.failed())
            return r;
    }

    // A state saved now, and a render started now, must both have the new source.
    if (sourceChanged)
        return waitForSourceToPlay();
    return juce::Result::ok();
}

juce::String PluginHost::sourceId() const
{
    const auto xml = pluginStateXml();
    const auto* extra = xml != nullptr ? xml->getChildByName ("EXTRA") : nullptr;
    // Empty when the state is not XML or has no "EXTRA" child.
    return extra != nullptr ? extra->getStringAttribute ("source") : juce::String();
}

juce::Result PluginHost::checkSource (const juce::String& id)
{
    if (id == noneSource)
        return juce::Result::ok();

    if (id.startsWith (builtinPrefix))
    {
        const auto number = id.substring (builtinPrefix.length());
        // Allows one or two digits below 8, so "builtin:07" passes, while "builtin:", "builtin:8"
        // and "builtin:-1" fail.
        if (number.isEmpty() || ! number.containsOnly ("0123456789") || number.length() > 2
            || number.getIntValue() >= numBuiltinSources)
            return juce::Result::fail ("a built-in source is builtin:0 to builtin:" + juce::String (numBuiltinSources - 1)
                                       + ", got \"" + id + "\"");
        return juce::Result::ok();
    }

    if (! juce::File::isAbsolutePath (id))
        return juce::Result::fail ("a source is none, builtin:N or the path of an audio file, got \"" + id + "\"");

    const juce::File file (id);
    if (! file.existsAsFile())
        return juce::Result::fail ("no audio file at " + id);
    if (! file.hasFileExtension ("wav;aif;aiff;flac;ogg;mp3"))
        return juce::Result::fail ("the plug-in plays .wav, .aif, .aiff, .flac, .ogg and .mp3 files, not " + id);

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    // Needs at least one channel, four samples, and a sample rate from 1 kHz to 768 kHz.
    if (reader == nullptr || reader->numChannels == 0 || reader->lengthInSamples < 4
        || reader->sampleRate < 1000.0 || reader->sampleRate > 768000.0)
        return juce::Result::fail ("cannot read " + id + " as audio");

    // Decoded through once, as the plug-in will (it plays at most the first ten minutes).
    const auto length = juce::jmin (reader->lengthInSamples, (juce::int64) (600.0 * reader->sampleRate));
    juce::AudioBuffer<float> chunk ((int) juce::jmin (2u, reader->numChannels), 65536);
    for (juce::int64 at = 0; at < length; at += chunk.getNumSamples())
        if (! reader->read (&chunk, 0, (int) juce::jmin ((juce::int64) chunk.getNumSamples(), length - at), at, true, true))
            return juce::Result::fail ("cannot decode " + id);
    return juce::Result::ok();
}

juce::Result PluginHost::setStateSource (const juce::String& id)
{
    // Creates the "EXTRA" child when the state lacks one, then writes the id into it.
    auto edited = withPluginState (getState(), [&id] (juce::XmlElement& xml)
    {
        auto* extra = xml.getChildByName ("EXTRA");
        if (extra == nullptr)
            extra = xml.createNewChildElement ("EXTRA");
        extra->setAttribute ("source", id);
    });
    if (edited.isEmpty())
        return juce::Result::fail ("the plug-in's state holds no source");
    if (const auto r = setState (edited); r.failed())
        return r;
    // Waits only until the state names the id. Whether its sample plays is waitForSourceToPlay's
    // concern.
    return settle ([this, &id] { return sourceId() == id; }, "the source " + id);
}

juce::Result PluginHost::setSource (const juce::String& id)
{
    // A bad id is rejected before it can reach the plug-in's state.
    if (const auto r = checkSource (id); r.failed())
        return r;
    return setStateSource (id);
}

bool PluginHost::noteSounds()
{
    // Re-preparing clears whatever the last probe left sounding.
    prepare (rate, blockSize);
    juce::MidiMessageSequence note;
    note.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 0.0);
    // Plays middle C at velocity 127 with no note-off, for one block or 50 ms, whichever is
    // longer. At 48000 Hz with 512-sample blocks that is 2400 samples.
    const auto probe = render (note, juce::jmax (blockSize, (int) (0.05 * rate)));
    // Resets again, so the held note does not reach the next probe.
    prepare (rate, blockSize);
    return measure (probe.audio).peak > 0.0f;
}

juce::Result PluginHost::waitForSourceToPlay()
{
    const auto id = sourceId();
    // A state naming no source, or "none", has nothing to wait for.
    if (id == noneSource || id.isEmpty())
        return juce::Result::ok();

    // Probe notes would move this instance's random seeds, so a second instance does the
    // listening. The plug-in's message thread and its loader thread are shared by every instance
    // and work in order: once the witness plays the source from silence, every change handed to
    // them before (this instance's among them) is done.
    PluginHost witness;
    witness.setTimeoutMs (timeoutMs);
    if (const auto r = witness.load (bundlePath, rate, blockSize); r.failed())
        return r;
    // Setting none and then the id makes the witness start the source from silence, even when a
    // fresh instance already named it.
    if (const auto r = witness.setStateSource (noneSource); r.failed())
        return r;
    if (const auto r = witness.setStateSource (id); r.failed())
        return r;

    const double deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    // Re-probes until the witness makes any sound, running the message loop between probes.
    while (! witness.noteSounds())
    {
        if (waitedTooLong (deadline))
            return juce::Result::fail ("the plug-in did not start playing " + id + " within "
                                       + juce::String (timeoutMs / 1000.0, 1) + " s");
        juce::MessageManager::getInstance()->runDispatchLoopUntil (pollMs);
    }
    return juce::Result::ok();
}

static juce::String hostIdOf (const juce::AudioProcessorParameter& p)
{
    // A hosted parameter reports its ParamID. Any other parameter falls back to its index as text.
    if (auto* hosted = dynamic_cast<const juce::HostedAudioProcessorParameter*> (&p))
        return hosted->getParameterID();
    return juce::String (p.getParameterIndex());
}

std::vector<ParameterInfo> PluginHost::parameters() const
{
    std::vector<ParameterInfo> result;
    for (auto* p : plugin().getParameters())
    {
        ParameterInfo info;
        info.index = p->getParameterIndex();
        info.hostId = hostIdOf (*p);
        // Stays empty until learnParameterIds has mapped this host id.
        info.id = idsByHostId[info.hostId];
        info.name = p->getName (1024);
        info.defaultValue = p->getDefaultValue();
        info.defaultText = p->getText (info.defaultValue, 1024);
        result.push_back (std::move (info));
    }
    return result;
}

juce::String PluginHost::hostIdFor (const juce::String& pluginId)
{
    // JUCE's wrapper hashes the id and clears the top bit so that no host sees a negative ParamID.
    auto hash = (juce::uint32) pluginId.hashCode();
    hash &= 0x7fffffffu;
    return juce::String (hash);
}

// "#3" means index 3. "#", "#x" and indexes out of range give null. Otherwise a match on the
// hashed plug-in id is returned as soon as it is found, ahead of any earlier parameter whose host
// id equals the key itself.
juce::AudioProcessorParameter* PluginHost::findParameter (const juce::String& key) const
{
    const auto& params = plugin().getParameters();

    if (key.startsWithChar ('#'))
    {
        const auto rest = key.substring (1);
        if (rest.containsOnly ("0123456789") && rest.isNotEmpty())
            return params[rest.getIntValue()];
        return nullptr;
    }

    const auto hashed = hostIdFor (key);
    juce::AudioProcessorParameter* byHostId = nullptr;

    for (auto* p : params)
    {
        const auto hostId = hostIdOf (*p);
        if (hostId == hashed)
            return p;
        if (hostId == key && byHostId == nullptr)
            byHostId = p;
    }
    return byHostId;
}

void PluginHost::learnParameterIds()
{
    idsByHostId.clear();
    // Nothing is learned when the state is not XML. Clearing first removes ids from a previous
    // state.
    if (auto xml = pluginStateXml())
        for (auto* child : xml->getChildWithTagNameIterator ("PARAM"))
            if (child->hasAttribute ("id"))
            {
                const auto id = child->getStringAttribute ("id");
                idsByHostId.set (hostIdFor (id), id);
            }
}

juce::String PluginHost::textAt (const juce::String& id, float normalised) const
{
    if (auto* p = findParameter (id))
        return p->getText (normalised, 1024);
    return {};
}

float PluginHost::valueForText (const juce::String& id, const juce::String& text) const
{
    // An unknown id gives 0, the same as a parameter's lowest normalised value.
    if (auto* p = findParameter (id))
        return p->getValueForText (text);
    return 0.0f;
}

static juce::Result unknownParameter (const juce::String& id)
{
    return juce::Result::fail ("unknown parameter \"" + id + "\" (halcyra-host params lists them)");
}

juce::Result PluginHost::setNormalised (const juce::String& id, float normalised)
{
    auto* p = findParameter (id);
    if (p == nullptr)
        return unknownParameter (id);
    // Rejects NaN and infinity as well as values outside 0..1. The change is not settled here: it
    // reaches the processor on the next process call.
    if (! std::isfinite (normalised) || normalised < 0.0f || normalised > 1.0f)
        return juce::Result::fail ("normalised value for \"" + id + "\" must lie in 0..1");

    p->beginChangeGesture();
    p->setValueNotifyingHost (normalised);
    p->endChangeGesture();
    return juce::Result::ok();
}

juce::Result PluginHost::parseSetting (const juce::String& assignment, Setting& out) const
{
    const auto eq = assignment.indexOfChar ('=');
    // eq is -1 when there is no '=', and 0 for an empty id such as "=5". Both are rejected.
    if (eq <= 0)
        return juce::Result::fail ("expected id=value or id=@normalised, got \"" + assignment + "\"");

    out.id = assignment.substring (0, eq).trim();
    out.parameter = findParameter (out.id);
    if (out.parameter == nullptr)
        return unknownParameter (out.id);

    const auto value = assignment.substring (eq + 1).trim();
    // "gain=@0.25" gives 0.25 directly. A unit or a value outside 0..1 is refused.
    if (value.startsWithChar ('@'))
    {
        const auto number = value.substring (1).trim();
        const auto read = readShownNumber (number);
        if (! read || read->unit.isNotEmpty() || read->value < 0.0 || read->value > 1.0)
            return juce::Result::fail ("\"" + value + "\" is not a normalised value in 0..1");
        out.normalised = (float) read->value;
        return juce::Result::ok();
    }
    return normalisedForText (*out.parameter, out.id, value, out.normalised);
}

juce::Result PluginHost::applySetting (const juce::String& assignment)
{
    Setting setting;
    if (const auto r = parseSetting (assignment, setting); r.failed())
        return r;
    // Addresses the parameter by its index, so exactly the parameter parseSetting resolved is set
    // and the name is not looked up again.
    return setNormalised ("#" + juce::String (setting.parameter->getParameterIndex()), setting.normalised);
}

juce::Result PluginHost::verifySettings (const std::vector<Setting>& settings) const
{
    const auto xml = pluginStateXml();
    // Without a state tree there is nothing to compare, so the settings pass.
    if (xml == nullptr)
        return juce::Result::ok();

    for (size_t i = 0; i < settings.size(); ++i)
    {
        const auto& s = settings[i];
        bool overridden = false;
        // Only the last setting for a parameter is checked, because earlier ones are overwritten.
        for (size_t later = i + 1; later < settings.size(); ++later)
            overridden = overridden || settings[later].parameter == s.parameter;

        const auto pluginId = idsByHostId[hostIdOf (*s.parameter)];
        const auto* stored = pluginId.isNotEmpty() ? xml->getChildByAttribute ("id", pluginId) : nullptr;
        const auto expected = plainValueShown (*s.parameter, s.normalised);
        // Settings whose plug-in id, stored "PARAM" entry or shown plain value cannot be found are
        // skipped rather than failed.
        if (overridden || stored == nullptr || ! expected)
            continue;

        const double held = stored->getDoubleAttribute ("value");
        // The tolerance is 0.51% of the larger of 1 and the expected magnitude. An expected 0.2
        // allows 0.0051, and an expected 1000 allows 5.1.
        if (std::abs (held - *expected) > 0.0051 * juce::jmax (1.0, std::abs (*expected)))
            return juce::Result::fail ("the plug-in holds " + pluginId + " = " + juce::String (held)
                                       + " after it was set to " + s.parameter->getText (s.normalised, 1024));
    }
    return juce::Result::ok();
}

juce::MemoryBlock PluginHost::getState() const
{
    juce::MemoryBlock block;
    plugin().getStateInformation (block);
    return block;
}

juce::Result PluginHost::setState (const juce::MemoryBlock& state)
{
    if (state.isEmpty())
        return juce::Result::fail ("the state is empty");
    // Only a blob holding JUCE binary XML is passed on. The plug-in applies it in its own time, so
    // callers settle afterwards.
    if (juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize()) == nullptr)
        return juce::Result::fail ("not a VST3 state saved by this host");
    plugin().setStateInformation (state.getData(), (int) state.getSize());
    return juce::Result::ok();
}

std::unique_ptr<juce::XmlElement> PluginHost::pluginStateXml() const
{
    return pluginStateOf (getState());
}

RenderResult PluginHost::render (const juce::MidiMessageSequence& midi, int numSamples)
{
    RenderResult result;
    result.sampleRate = rate;
    // Two channels whatever the plug-in's layout. A negative length becomes an empty buffer.
    result.audio.setSize (2, juce::jmax (0, numSamples));
    renderInBlocks (plugin(), midi, result.audio, rate, blockSize);
    return result;
}

juce::int64 renderInBlocks (juce::AudioProcessor& processor, const juce::MidiMessageSequence& midi,
                            juce::int64 numSamples, double sampleRate, int blockSize, const BlockSink& sink)
{
    jassert (blockSize > 0);
    // At least two channels, and enough for every input and output, so processBlock gets every
    // channel it expects.
    const int channels = juce::jmax (2, processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());

    juce::AudioBuffer<float> block (channels, blockSize);
    juce::MidiBuffer events;
    int next = 0;
    juce::int64 start = 0;

    while (start < numSamples)
    {
        const int len = (int) juce::jmin ((juce::int64) blockSize, numSamples - start);
        // The last block may be shorter than blockSize. Shrinking it reuses the allocation, and
        // the clear gives the plug-in silent input.
        block.setSize (channels, len, false, false, true);
        block.clear();
        events.clear();

        // The cursor 'next' carries over between blocks, so events must be sorted by time. Once an
        // event falls past the block, it waits for a later one.
        while (next < midi.getNumEvents())
        {
            const auto& msg = midi.getEventPointer (next)->message;
            // Rounds to the nearest sample. For example, 0.02001 s at 48000 Hz is 960.48, giving
            // sample 960, which falls in the second 512-sample block at offset 448.
            const auto at = (juce::int64) std::floor (msg.getTimeStamp() * sampleRate + 0.5);
            if (at >= start + len)
                break;
            ++next;
            // An event before sample 0 is consumed but not added. Events at or past numSamples are
            // never reached, because the loop ends first.
            if (at >= start)
                events.addEvent (msg, (int) (at - start));
        }

        processor.processBlock (block, events);
        const bool goOn = sink (block, start);
        // Advanced before the stop check, so the returned count includes the block that stopped
        // the render.
        start += len;
        if (! goOn)
            break;
    }
    return start;
}

void renderInBlocks (juce::AudioProcessor& processor, const juce::MidiMessageSequence& midi,
                     juce::AudioBuffer<float>& out, double sampleRate, int blockSize)
{
    const int outChannels = juce::jmin (2, out.getNumChannels());
    out.clear();
    // The length comes from out, which is cleared first. Only its first two channels, or fewer,
    // are filled, each block at its own start.
    renderInBlocks (processor, midi, out.getNumSamples(), sampleRate, blockSize,
                    [&out, outChannels] (const juce::AudioBuffer<float>& block, juce::int64 start)
                    {
                        for (int ch = 0; ch < outChannels; ++ch)
                            out.copyFrom (ch, (int) start, block, ch, 0, block.getNumSamples());
                        return true;
                    });
}

RenderResult PluginHost::renderSeconds (const juce::MidiMessageSequence& midi, double seconds)
{
    // Rounds up, so 1 s at 48000 Hz gives 48000 samples, any positive time gives at least one
    // sample, and a negative time gives none.
    return render (midi, (int) std::ceil (juce::jmax (0.0, seconds) * rate));
}

} // namespace halcyra_host
