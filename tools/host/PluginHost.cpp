#include "PluginHost.h"

#include <cmath>
#include <cstring>

namespace halcyra_host
{

PluginHost::~PluginHost()
{
    unload();
}

juce::Result PluginHost::load (const juce::String& bundlePath, double sampleRate, int block)
{
    unload();

    const juce::File bundle (juce::File::getCurrentWorkingDirectory().getChildFile (bundlePath));
    if (! bundle.exists())
        return juce::Result::fail ("no plug-in bundle at " + bundle.getFullPathName());

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle.getFullPathName());

    if (found.isEmpty())
        return juce::Result::fail ("no VST3 plug-in found in " + bundle.getFullPathName());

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
    for (int i = 0; i < instance->getBusCount (true); ++i)
        instance->getBus (true, i)->enable (false);

    rate = sampleRate;
    blockSize = block;
    instance->setRateAndBufferSizeDetails (rate, blockSize);
    instance->setNonRealtime (true);
    instance->prepareToPlay (rate, blockSize);
    return juce::Result::ok();
}

void PluginHost::unload()
{
    if (instance != nullptr)
        instance->releaseResources();
    instance.reset();
    idsByHostId.clear();
}

juce::AudioPluginInstance& PluginHost::plugin() const
{
    jassert (instance != nullptr);
    return *instance;
}

std::vector<BusInfo> PluginHost::buses (bool isInput) const
{
    std::vector<BusInfo> result;
    for (int i = 0; i < plugin().getBusCount (isInput); ++i)
    {
        const auto* bus = plugin().getBus (isInput, i);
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
    if (index < 0 || index >= numPrograms())
        return juce::Result::fail ("program " + juce::String (index) + " is out of range (the plug-in has "
                                   + juce::String (numPrograms()) + ")");
    plugin().setCurrentProgram (index);
    return juce::Result::ok();
}

static juce::String hostIdOf (const juce::AudioProcessorParameter& p)
{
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
    if (auto* p = findParameter (id))
        return p->getValueForText (text);
    return 0.0f;
}

static juce::Result unknownParameter (const juce::String& id)
{
    return juce::Result::fail ("unknown parameter \"" + id + "\"");
}

juce::Result PluginHost::setNormalised (const juce::String& id, float normalised)
{
    auto* p = findParameter (id);
    if (p == nullptr)
        return unknownParameter (id);
    if (! std::isfinite (normalised) || normalised < 0.0f || normalised > 1.0f)
        return juce::Result::fail ("normalised value for \"" + id + "\" must lie in 0..1");

    p->beginChangeGesture();
    p->setValueNotifyingHost (normalised);
    p->endChangeGesture();
    return juce::Result::ok();
}

juce::Result PluginHost::setFromText (const juce::String& id, const juce::String& text)
{
    auto* p = findParameter (id);
    if (p == nullptr)
        return unknownParameter (id);
    return setNormalised (id, juce::jlimit (0.0f, 1.0f, p->getValueForText (text)));
}

juce::Result PluginHost::applySetting (const juce::String& assignment)
{
    const auto eq = assignment.indexOfChar ('=');
    if (eq <= 0)
        return juce::Result::fail ("expected id=value or id=@normalised, got \"" + assignment + "\"");

    const auto id = assignment.substring (0, eq).trim();
    const auto value = assignment.substring (eq + 1).trim();

    if (value.startsWithChar ('@'))
    {
        const auto number = value.substring (1).trim();
        if (number.isEmpty() || ! number.containsOnly ("0123456789.eE+-"))
            return juce::Result::fail ("\"" + value + "\" is not a normalised number");
        return setNormalised (id, number.getFloatValue());
    }
    return setFromText (id, value);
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
    if (juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize()) == nullptr)
        return juce::Result::fail ("not a VST3 state saved by this host");
    plugin().setStateInformation (state.getData(), (int) state.getSize());
    return juce::Result::ok();
}

std::unique_ptr<juce::XmlElement> PluginHost::pluginStateXml() const
{
    const auto state = getState();
    auto outer = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    if (outer == nullptr)
        return nullptr;

    auto* component = outer->getChildByName ("IComponent");
    if (component == nullptr)
        return nullptr;

    juce::MemoryBlock inner;
    if (! inner.fromBase64Encoding (component->getAllSubText()))
        return nullptr;

    // The wrapper may put its own data around the plug-in's binary XML: look for the magic.
    const auto* bytes = static_cast<const char*> (inner.getData());
    for (size_t i = 0; i + 8 <= inner.getSize(); ++i)
        if (std::memcmp (bytes + i, "VC2!", 4) == 0)
            return juce::AudioProcessor::getXmlFromBinary (bytes + i, (int) (inner.getSize() - i));

    return nullptr;
}

RenderResult PluginHost::render (const juce::MidiMessageSequence& midi, int numSamples)
{
    RenderResult result;
    result.sampleRate = rate;
    result.audio.setSize (2, juce::jmax (0, numSamples));
    renderInBlocks (plugin(), midi, result.audio, rate, blockSize);
    return result;
}

void renderInBlocks (juce::AudioProcessor& processor, const juce::MidiMessageSequence& midi,
                     juce::AudioBuffer<float>& out, double sampleRate, int blockSize)
{
    jassert (blockSize > 0);
    const int numSamples = out.getNumSamples();
    const int outChannels = juce::jmin (2, out.getNumChannels());
    const int channels = juce::jmax (2, processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    out.clear();

    juce::AudioBuffer<float> block (channels, blockSize);
    juce::MidiBuffer events;
    int next = 0;

    for (int start = 0; start < numSamples; start += blockSize)
    {
        const int len = juce::jmin (blockSize, numSamples - start);
        block.setSize (channels, len, false, false, true);
        block.clear();
        events.clear();

        while (next < midi.getNumEvents())
        {
            const auto& msg = midi.getEventPointer (next)->message;
            const auto at = (juce::int64) std::floor (msg.getTimeStamp() * sampleRate + 0.5);
            if (at >= start + len)
                break;
            ++next;
            if (at >= start)
                events.addEvent (msg, (int) (at - start));
        }

        processor.processBlock (block, events);

        for (int ch = 0; ch < outChannels; ++ch)
            out.copyFrom (ch, start, block, ch, 0, len);
    }
}

RenderResult PluginHost::renderSeconds (const juce::MidiMessageSequence& midi, double seconds)
{
    return render (midi, (int) std::ceil (juce::jmax (0.0, seconds) * rate));
}

//==============================================================================
static int noteNumberFor (const juce::String& text)
{
    if (text.isEmpty())
        return -1;
    if (text.containsOnly ("0123456789"))
        return text.getIntValue();

    static const int semitones[] = { 9, 11, 0, 2, 4, 5, 7 }; // A B C D E F G
    const auto letter = juce::CharacterFunctions::toUpperCase (text[0]);
    if (letter < 'A' || letter > 'G')
        return -1;

    int note = semitones[letter - 'A'];
    int pos = 1;
    if (text[pos] == '#') { ++note; ++pos; }
    else if (text[pos] == 'b') { --note; ++pos; }

    const auto octave = text.substring (pos);
    if (octave.isEmpty() || ! octave.trimCharactersAtStart ("-").containsOnly ("0123456789")
        || octave.trimCharactersAtStart ("-").isEmpty())
        return -1;

    return note + 12 * (octave.getIntValue() + 1);
}

static bool readNumber (const juce::String& text, double& out)
{
    const auto t = text.trim();
    if (t.isEmpty() || ! t.containsOnly ("0123456789.eE+-"))
        return false;
    out = t.getDoubleValue();
    return std::isfinite (out);
}

juce::Result parsePhrase (const juce::String& phrase, juce::MidiMessageSequence& out)
{
    out.clear();
    juce::StringArray items;
    items.addTokens (phrase, ",", {});
    items.trim();
    items.removeEmptyStrings();

    if (items.isEmpty())
        return juce::Result::fail ("the phrase has no notes");

    for (const auto& item : items)
    {
        const auto bad = [&item] (const juce::String& why)
        { return juce::Result::fail ("bad note \"" + item + "\" in phrase: " + why
                                     + " (expected note@start:duration[:velocity])"); };

        const auto at = item.indexOfChar ('@');
        if (at <= 0)
            return bad ("no note before '@'");

        const int note = noteNumberFor (item.substring (0, at).trim());
        if (note < 0 || note > 127)
            return bad ("note must be 0-127 or a name like C4");

        juce::StringArray fields;
        fields.addTokens (item.substring (at + 1), ":", {});
        if (fields.size() < 2 || fields.size() > 3)
            return bad ("needs a start and a duration");

        double start = 0.0, duration = 0.0, velocity = 100.0;
        if (! readNumber (fields[0], start) || start < 0.0)
            return bad ("start must be a number of seconds >= 0");
        if (! readNumber (fields[1], duration) || duration <= 0.0)
            return bad ("duration must be a number of seconds > 0");
        if (fields.size() == 3 && (! readNumber (fields[2], velocity) || velocity < 1.0 || velocity > 127.0))
            return bad ("velocity must be 1-127");

        out.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) std::lround (velocity)), start);
        out.addEvent (juce::MidiMessage::noteOff (1, note), start + duration);
    }

    out.sort();
    out.updateMatchedPairs();
    return juce::Result::ok();
}

juce::Result readMidiFile (const juce::File& file, juce::MidiMessageSequence& out)
{
    out.clear();
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return juce::Result::fail ("cannot open MIDI file " + file.getFullPathName());

    juce::MidiFile midiFile;
    if (! midiFile.readFrom (in))
        return juce::Result::fail ("not a standard MIDI file: " + file.getFullPathName());

    midiFile.convertTimestampTicksToSeconds();
    for (int t = 0; t < midiFile.getNumTracks(); ++t)
        out.addSequence (*midiFile.getTrack (t), 0.0);

    out.sort();
    out.updateMatchedPairs();
    return juce::Result::ok();
}

juce::Result writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate,
                       bool floatSamples)
{
    if (! file.getParentDirectory().createDirectory())
        return juce::Result::fail ("cannot create the folder of " + file.getFullPathName());

    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return juce::Result::fail ("cannot write " + file.getFullPathName());

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned int) audio.getNumChannels(),
                             floatSamples ? 32 : 24, {}, 0));
    if (writer == nullptr)
        return juce::Result::fail ("cannot make a WAV writer for " + file.getFullPathName());

    stream.release(); // the writer owns the stream now

    if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
        return juce::Result::fail ("writing " + file.getFullPathName() + " failed");
    return juce::Result::ok();
}

Levels measure (const juce::AudioBuffer<float>& audio, int start, int num)
{
    Levels levels;
    const int end = num < 0 ? audio.getNumSamples() : juce::jmin (audio.getNumSamples(), start + num);
    double sum = 0.0;
    juce::int64 count = 0;

    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        for (int i = juce::jmax (0, start); i < end; ++i)
        {
            const float s = audio.getSample (ch, i);
            if (! std::isfinite (s))
            {
                levels.finite = false;
                continue;
            }
            levels.peak = juce::jmax (levels.peak, std::abs (s));
            sum += (double) s * s;
            ++count;
        }

    levels.rms = count > 0 ? (float) std::sqrt (sum / (double) count) : 0.0f;
    return levels;
}

} // namespace halcyra_host
