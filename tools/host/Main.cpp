// halcyra-host: loads a VST3 bundle through JUCE's VST3 hosting and lists, renders or stores its state.

#include "PluginHost.h"

#include <cmath>
#include <iostream>
#include <map>

#ifndef HALCYRA_VST3_BUNDLE
 #define HALCYRA_VST3_BUNDLE ""
#endif

namespace
{

const char* const usageText = R"(usage: halcyra-host <command> [options]

commands:
  info                       name, vendor, category, version, buses, MIDI, tail, programs
  params                     one line per parameter: index, id, name, default value, default text
      --at V[,V...]          also show the text at these normalised values
      --parse TEXT           also show the normalised value for a typed text (repeatable)
      --id ID                only this parameter (repeatable)
      --all                  include the parameters the VST3 wrapper adds
  render --out F.wav         render MIDI into a stereo WAV file; prints its path, peak and RMS
      --phrase P             notes as note@start:duration[:velocity], comma-separated, in seconds;
                             note is 0-127 or a name (C4 = 60), velocity 1-127 (default 100)
      --midi F.mid           a standard MIDI file instead of a phrase
      --seconds S            length (default: the last event + 1 s)
      --float                32-bit float samples (default 24-bit)
  state --save F | --load F  write the plug-in's state to F, or load F and list what differs from defaults

options for every command:
  --plugin PATH              the VST3 bundle (default: the one this build makes)
  --rate R                   sample rate (default 48000)
  --block B                  block size (default 512)
  --load-state F             load a saved state first
  --program N                select program N (after the state)
  --set ID=TEXT              set a parameter from its text, e.g. volume=-6 (after the program; repeatable)
  --set ID=@V                set a parameter to normalised V in 0..1
  --save-state F             save the state after the settings, before rendering
)";

struct Args
{
    juce::String command;
    std::map<juce::String, juce::StringArray> options;
    bool has (const char* name) const { return options.count (name) > 0; }
    juce::String get (const char* name, const juce::String& fallback = {}) const
    {
        auto it = options.find (name);
        return it == options.end() ? fallback : it->second[it->second.size() - 1];
    }
    juce::StringArray all (const char* name) const
    {
        auto it = options.find (name);
        return it == options.end() ? juce::StringArray() : it->second;
    }
};

struct UsageError
{
    juce::String message;
};

Args parseArgs (int argc, char** argv)
{
    static const std::map<juce::String, bool> known { // option -> takes a value
        { "--plugin", true }, { "--rate", true }, { "--block", true }, { "--load-state", true },
        { "--program", true }, { "--set", true }, { "--save-state", true }, { "--at", true },
        { "--parse", true }, { "--id", true }, { "--all", false }, { "--out", true }, { "--phrase", true },
        { "--midi", true }, { "--seconds", true }, { "--float", false }, { "--save", true }, { "--load", true },
    };

    Args args;
    if (argc < 2)
        throw UsageError { "no command given" };

    args.command = juce::String::fromUTF8 (argv[1]);
    if (args.command == "-h" || args.command == "--help" || args.command == "help")
        return args;
    if (args.command.startsWith ("-"))
        throw UsageError { "the first argument must be a command, got " + args.command };

    for (int i = 2; i < argc; ++i)
    {
        const auto arg = juce::String::fromUTF8 (argv[i]);
        auto it = known.find (arg);
        if (it == known.end())
            throw UsageError { "unknown option " + arg };
        if (! it->second)
        {
            args.options[arg].add ({});
            continue;
        }
        if (i + 1 >= argc)
            throw UsageError { arg + " needs a value" };
        args.options[arg].add (juce::String::fromUTF8 (argv[++i]));
    }
    return args;
}

double numberOption (const Args& args, const char* name, double fallback, double minimum)
{
    if (! args.has (name))
        return fallback;
    const auto text = args.get (name).trim();
    if (text.isEmpty() || ! text.containsOnly ("0123456789.eE+-"))
        throw UsageError { juce::String (name) + " needs a number, got \"" + text + "\"" };
    const double value = text.getDoubleValue();
    if (! std::isfinite (value) || value < minimum)
        throw UsageError { juce::String (name) + " must be at least " + juce::String (minimum) };
    return value;
}

void check (const juce::Result& r)
{
    if (r.failed())
        throw std::runtime_error (r.getErrorMessage().toStdString());
}

juce::File fileArg (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

juce::String decibels (float gain)
{
    return gain > 0.0f ? juce::String (juce::Decibels::gainToDecibels (gain), 2) + " dBFS" : "-inf dBFS";
}

size_t saveState (const halcyra_host::PluginHost& host, const juce::File& file)
{
    const auto state = host.getState();
    if (! file.getParentDirectory().createDirectory() || ! file.replaceWithData (state.getData(), state.getSize()))
        throw std::runtime_error (("cannot write state file " + file.getFullPathName()).toStdString());
    return state.getSize();
}

// Load the bundle, then state, program and settings in that order, as a host restoring a project would.
void setUp (halcyra_host::PluginHost& host, const Args& args)
{
    const auto bundle = args.get ("--plugin", HALCYRA_VST3_BUNDLE);
    if (bundle.isEmpty())
        throw UsageError { "no --plugin given and no default bundle built in" };

    const double rate = numberOption (args, "--rate", 48000.0, 1.0);
    const int block = (int) numberOption (args, "--block", 512.0, 1.0);
    check (host.load (bundle, rate, block));
    host.learnParameterIds();

    if (args.has ("--load-state"))
    {
        juce::MemoryBlock state;
        const auto file = fileArg (args.get ("--load-state"));
        if (! file.loadFileAsData (state))
            throw std::runtime_error (("cannot read state file " + file.getFullPathName()).toStdString());
        check (host.setState (state));
    }

    if (args.has ("--program"))
    {
        const auto text = args.get ("--program").trim();
        if (text.isEmpty() || ! text.containsOnly ("0123456789"))
            throw UsageError { "--program needs a program index, got \"" + text + "\"" };
        check (host.selectProgram (text.getIntValue()));
    }

    for (const auto& setting : args.all ("--set"))
        check (host.applySetting (setting));

    if (args.has ("--save-state"))
    {
        saveState (host, fileArg (args.get ("--save-state")));
    }
}

int runInfo (halcyra_host::PluginHost& host)
{
    const auto& d = host.description();
    std::cout << "name: " << d.name << "\n"
              << "vendor: " << d.manufacturerName << "\n"
              << "category: " << d.category << "\n"
              << "version: " << d.version << "\n"
              << "format: " << d.pluginFormatName << "\n"
              << "instrument: " << (d.isInstrument ? "yes" : "no") << "\n";

    for (const bool input : { true, false })
    {
        const auto list = host.buses (input);
        std::cout << (input ? "input buses: " : "output buses: ") << list.size() << "\n";
        for (const auto& b : list)
            std::cout << "  \"" << b.name << "\" " << b.numChannels << " ch" << (b.enabled ? "" : " (disabled)")
                      << "\n";
    }

    std::cout << "midi in: " << (host.acceptsMidi() ? "yes" : "no") << "\n"
              << "midi out: " << (host.producesMidi() ? "yes" : "no") << "\n"
              << "tail: " << host.tailSeconds() << " s\n"
              << "programs: " << host.numPrograms() << "\n";

    const auto names = host.programNames();
    for (int i = 0; i < names.size(); ++i)
        std::cout << "  " << i << ": " << names[i] << (i == host.currentProgram() ? " (current)" : "") << "\n";
    return 0;
}

int runParams (halcyra_host::PluginHost& host, const Args& args)
{
    juce::Array<float> at;
    for (const auto& list : args.all ("--at"))
    {
        juce::StringArray values;
        values.addTokens (list, ",", {});
        for (const auto& v : values)
        {
            const auto t = v.trim();
            const double x = t.getDoubleValue();
            if (t.isEmpty() || ! t.containsOnly ("0123456789.eE+-") || x < 0.0 || x > 1.0)
                throw UsageError { "--at takes normalised values in 0..1, got \"" + t + "\"" };
            at.add ((float) x);
        }
    }

    const auto only = args.all ("--id");
    for (const auto& id : only)
        if (host.findParameter (id) == nullptr)
            throw UsageError { "unknown parameter \"" + id + "\"" };

    const auto params = host.parameters();
    bool anyKnownId = false;
    for (const auto& p : params)
        anyKnownId = anyKnownId || p.id.isNotEmpty();

    // Without --all, list only the plug-in's own parameters (those its state names).
    const bool everything = args.has ("--all") || ! anyKnownId;

    std::cout << "index\tid\tname\tdefault\ttext\n";
    for (const auto& p : params)
    {
        auto* param = host.plugin().getParameters()[p.index];
        if (only.size() > 0)
        {
            bool wanted = false;
            for (const auto& id : only)
                wanted = wanted || host.findParameter (id) == param;
            if (! wanted)
                continue;
        }
        else if (! everything && p.id.isEmpty())
        {
            continue;
        }

        std::cout << p.index << "\t" << (p.id.isNotEmpty() ? p.id : p.hostId) << "\t" << p.name << "\t"
                  << juce::String (p.defaultValue, 6) << "\t" << p.defaultText;
        for (auto v : at)
            std::cout << "\t@" << v << "=" << param->getText (v, 1024);
        for (const auto& text : args.all ("--parse"))
            std::cout << "\t\"" << text << "\"->" << juce::String (param->getValueForText (text), 6);
        std::cout << "\n";
    }
    return 0;
}

int runRender (halcyra_host::PluginHost& host, const Args& args)
{
    if (! args.has ("--out"))
        throw UsageError { "render needs --out F.wav" };
    if (args.has ("--phrase") && args.has ("--midi"))
        throw UsageError { "give either --phrase or --midi, not both" };

    juce::MidiMessageSequence midi;
    if (args.has ("--phrase"))
    {
        const auto r = halcyra_host::parsePhrase (args.get ("--phrase"), midi);
        if (r.failed())
            throw UsageError { r.getErrorMessage() };
    }
    else if (args.has ("--midi"))
    {
        check (halcyra_host::readMidiFile (fileArg (args.get ("--midi")), midi));
    }

    const double seconds = numberOption (args, "--seconds", juce::jmax (1.0, midi.getEndTime() + 1.0), 0.0);

    const auto out = fileArg (args.get ("--out"));
    const auto result = host.renderSeconds (midi, seconds);
    check (halcyra_host::writeWav (out, result.audio, result.sampleRate, args.has ("--float")));

    const auto levels = halcyra_host::measure (result.audio);
    std::cout << out.getFullPathName() << "\n"
              << "samples: " << result.audio.getNumSamples() << " at " << result.sampleRate << " Hz, "
              << midi.getNumEvents() << " MIDI events\n"
              << "peak: " << juce::String (levels.peak, 6) << " (" << decibels (levels.peak) << ")\n"
              << "rms: " << juce::String (levels.rms, 6) << " (" << decibels (levels.rms) << ")\n";

    if (! levels.finite)
    {
        std::cerr << "halcyra-host: the render holds non-finite samples\n";
        return 1;
    }
    return 0;
}

int runState (halcyra_host::PluginHost& host, const Args& args)
{
    if (args.has ("--save") == args.has ("--load"))
        throw UsageError { "state needs exactly one of --save F or --load F" };

    if (args.has ("--save"))
    {
        const auto file = fileArg (args.get ("--save"));
        const auto size = saveState (host, file);
        std::cout << file.getFullPathName() << "\n" << size << " bytes\n";
        return 0;
    }

    const auto file = fileArg (args.get ("--load"));
    juce::MemoryBlock state;
    if (! file.loadFileAsData (state))
        throw std::runtime_error (("cannot read state file " + file.getFullPathName()).toStdString());
    check (host.setState (state));

    std::cout << "loaded " << file.getFullPathName() << "\n"
              << "program: " << host.currentProgram() << "\n";
    for (const auto& p : host.parameters())
    {
        if (p.id.isEmpty())
            continue;
        auto* param = host.plugin().getParameters()[p.index];
        const float value = param->getValue();
        if (std::abs (value - p.defaultValue) > 1.0e-6f)
            std::cout << p.id << "\t" << juce::String (value, 6) << "\t" << param->getText (value, 1024) << "\n";
    }
    return 0;
}

} // namespace

int main (int argc, char** argv)
{
    Args args;
    try
    {
        args = parseArgs (argc, argv);
    }
    catch (const UsageError& e)
    {
        std::cerr << "halcyra-host: " << e.message << "\n\n" << usageText;
        return 2;
    }

    if (args.command == "-h" || args.command == "--help" || args.command == "help")
    {
        std::cout << usageText;
        return 0;
    }

    static const juce::StringArray commands { "info", "params", "render", "state" };
    if (! commands.contains (args.command))
    {
        std::cerr << "halcyra-host: unknown command " << args.command << "\n\n" << usageText;
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    int code = 0;
    {
        halcyra_host::PluginHost host;
        try
        {
            setUp (host, args);
            if (args.command == "info")
                code = runInfo (host);
            else if (args.command == "params")
                code = runParams (host, args);
            else if (args.command == "render")
                code = runRender (host, args);
            else
                code = runState (host, args);
        }
        catch (const UsageError& e)
        {
            std::cerr << "halcyra-host: " << e.message << "\n\n" << usageText;
            code = 2;
        }
        catch (const std::exception& e)
        {
            std::cerr << "halcyra-host: " << e.what() << "\n";
            code = 1;
        }
    }
    return code;
}
