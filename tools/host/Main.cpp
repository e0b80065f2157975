// halcyra-host: loads a VST3 bundle through JUCE's VST3 hosting and lists, renders or stores its state.

#include "tools/host/EditorCommand.h"
#include "tools/host/ParameterText.h"
#include "tools/host/PluginHost.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <unistd.h>

#ifndef HALCYRA_VST3_BUNDLE
 // Without a built-in bundle path, setUp rejects every command that lacks --plugin with a usage
 // error.
 #define HALCYRA_VST3_BUNDLE ""
#endif

namespace
{

// Printed by help, and after the error message when no command is given at all.
const char* const usageText = R"(usage: halcyra-host <command> [options]

commands:
  info                       name, vendor, category, version, buses, MIDI, tail, programs
  params                     one line per parameter: index, id, name, default value, default text
      --at V[,V...]          also show the text at these normalised values
      --parse TEXT           also show the normalised value for a typed text (repeatable)
      --id ID                only this parameter (repeatable)
      --all                  include the parameters the VST3 wrapper adds
  render --out F.wav         render MIDI into a stereo WAV file as it plays; prints its path, peak and RMS
      --phrase P             notes as note@start:duration[:velocity], comma-separated, in seconds;
                             note is 0-127 or a name (C4 = 60), velocity 1-127 (default 100)
      --midi F.mid           a standard MIDI file instead of a phrase
      --seconds S            length (default: until the sound has died away after the last event,
                             at most the plug-in's tail after it)
      --float                32-bit float samples (default 24-bit)
  state --save F | --load F  write the plug-in's state to F, or load F and list what differs from defaults
  editor                     open the plug-in's editor in a window on the X display (DISPLAY) and
                             run steps against it; prints the sizes the window obtained
      --step S               shot=F.png, size=WxH (as a corner drag), click=X,Y, drag=X,Y,X2,Y2,
                             wait=MS, cpu=MS (wait, and print the share of one core in percent that
                             the window (message thread plus JUCE's timer threads), the audio
                             thread, other threads and the X server took: cpu ms=M window=P
                             message=P timers=P audio=P other=P xserver=P), close, open,
                             cycle=N (close and open N times); repeatable, in order
      --audio                the plug-in plays a held chord of eight notes in real time meanwhile
  help                       this text

options for every command, applied in this order, each once the plug-in shows the one before applied:
  --plugin PATH              the VST3 bundle (default: the one this build makes)
  --rate R                   sample rate in Hz, 8000-384000 (default 48000)
  --block B                  block size, 1-65536 (default 512)
  --load-state F             load a saved state first
  --program N                apply program N (0 is Init; info lists them), even when it is the current one
  --source S                 play S: builtin:0 to builtin:7, none, or an audio file (.wav .aif .aiff
                             .flac .ogg .mp3); after the program, which brings its own built-in source
  --set ID=TEXT              set a parameter from a text it accepts, e.g. volume=-6, mode=memory,
                             h1tone=2.5kHz, root=Db5 (repeatable; params lists ids and texts)
  --set ID=@V                set a parameter to normalised V in 0..1
  --save-state F             save the state after the settings, before the command runs

exit status: 0 done; 1 failed (a file could not be read or written, the plug-in did not load or did
not take a change, the render holds non-finite samples); 2 the command line is wrong (unknown command,
option or parameter, a value that an option or parameter does not accept, a bad phrase, a length a
WAV file cannot hold).
)";

// Follows a usage error once a command was given, in place of the whole usage text.
const char* const usageHint = "(halcyra-host help lists every command and option)\n";

// main returns exitUsage for a UsageError and exitFailed for a Failure; each command returns
// exitDone when it gets to its end.
constexpr int exitDone = 0;
constexpr int exitFailed = 1;
constexpr int exitUsage = 2;

// Output below this peak level, for this long after the last event, ends a render of default length.
constexpr float silencePeak = 3.1623e-5f; // -90 dBFS
// With the default 48000 Hz rate this is ceil(0.5 * 48000) = 24000 consecutive quiet samples
// before a render of default length stops.
constexpr double silenceSeconds = 0.5;

// Thrown for a wrong command line; main prints it with the hint and exits with 2.
struct UsageError
{
    juce::String message;
};

// Thrown when something fails at run time; main prints the message alone and exits with 1.
struct Failure
{
    juce::String message;
};

// Each option keeps every value in the order given; an option that takes no value is stored as one
// empty string per use, so has() still sees it.
struct Args
{
    juce::String command;
    std::map<juce::String, juce::StringArray> options;
    bool has (const char* name) const { return options.count (name) > 0; }
    juce::String get (const char* name, const juce::String& fallback = {}) const
    {
        auto it = options.find (name);
        // The last value wins, so "--rate 44100 --rate 48000" gives 48000; an entry only exists
        // after a value was added, so the index is never -1.
        return it == options.end() ? fallback : it->second[it->second.size() - 1];
    }
    // Every value of a repeatable option, oldest first; an empty array when the option never
    // appeared.
    juce::StringArray all (const char* name) const
    {
        auto it = options.find (name);
        return it == options.end() ? juce::StringArray() : it->second;
    }
};

using Options = std::map<juce::String, bool>; // option -> takes a value

// Looked up before the command's own options, so every command accepts these.
const Options commonOptions {
    { "--plugin", true }, { "--rate", true }, { "--block", true }, { "--load-state", true }, { "--program", true },
    { "--source", true }, { "--set", true }, { "--save-state", true },
};

// A command's own options (true when the option takes a value) and the function main calls for it.
struct Command
{
    Options options;
    int (*run) (const Args&);
};

int runInfo (const Args&);
int runParams (const Args&);
int runRender (const Args&);
int runState (const Args&);
int runEditor (const Args&);

// Built on the first call and shared by parseArgs, the option hint and main.
const std::map<juce::String, Command>& commands()
{
    static const std::map<juce::String, Command> table {
        { "info", { {}, runInfo } },
        { "params", { { { "--at", true }, { "--parse", true }, { "--id", true }, { "--all", false } }, runParams } },
        { "render", { { { "--out", true }, { "--phrase", true }, { "--midi", true }, { "--seconds", true }, { "--float", false } },
                      runRender } },
        { "state", { { { "--save", true }, { "--load", true } }, runState } },
        { "editor", { { { "--step", true }, { "--audio", false } }, runEditor } },
    };
    return table;
}

bool isHelp (const juce::String& command)
{
    return command == "help" || command == "-h" || command == "--help";
}

// Help returns before any option is read, so "help --foo" succeeds; any other first argument must
// name a command in the table.
Args parseArgs (int argc, char** argv)
{
    Args args;
    if (argc < 2)
        throw UsageError { "no command given" };

    args.command = juce::String::fromUTF8 (argv[1]);
    if (isHelp (args.command))
        return args;
    if (args.command.startsWith ("-"))
        throw UsageError { "the first argument must be a command, got " + args.command };

    const auto command = commands().find (args.command);
    if (command == commands().end())
        throw UsageError { "unknown command " + args.command };

    for (int i = 2; i < argc; ++i)
    {
        const auto arg = juce::String::fromUTF8 (argv[i]);
        auto it = commonOptions.find (arg);
        if (it == commonOptions.end())
        {
            it = command->second.options.find (arg);
            if (it == command->second.options.end())
            {
                // An option that another command takes is reported with that command's name,
                // rather than as unknown.
                for (const auto& [name, other] : commands())
                    if (other.options.count (arg) > 0)
                        throw UsageError { args.command + " does not take " + arg + " (" + name + " does)" };
                throw UsageError { "unknown option " + arg };
            }
        }

        // A flag records an empty value and does not consume the next argument.
        if (! it->second)
        {
            args.options[arg].add ({});
            continue;
        }
        // A value option as the last argument has nothing to take.
        if (i + 1 >= argc)
            throw UsageError { arg + " needs a value" };
        args.options[arg].add (juce::String::fromUTF8 (argv[++i]));
    }
    return args;
}

// The text goes through readShownNumber, so it reads numbers the same way parameter texts are
// read; a result that carries a unit is refused.
double numberOption (const Args& args, const char* name, double fallback)
{
    if (! args.has (name))
        return fallback;
    const auto text = args.get (name).trim();
    const auto number = halcyra_host::readShownNumber (text);
    if (! number || number->unit.isNotEmpty())
        throw UsageError { juce::String (name) + " needs a number, got \"" + text + "\"" };
    return number->value;
}

// Both fractions and out-of-range values fail: "--block 512.5" fails the floor test and "--block
// 0" is below 1; the fallback is returned unchanged when the option is absent.
int wholeOption (const Args& args, const char* name, int fallback, int minimum, int maximum)
{
    const double value = numberOption (args, name, fallback);
    if (value != std::floor (value) || value < minimum || value > maximum)
        throw UsageError { juce::String (name) + " takes a whole number from " + juce::String (minimum) + " to "
                           + juce::String (maximum) + ", got \"" + args.get (name).trim() + "\"" };
    return (int) value;
}

// Turns a failed Result from the host into a Failure that ends the command with exit status 1.
void check (const juce::Result& r)
{
    if (r.failed())
        throw Failure { r.getErrorMessage() };
}

// Relative paths are taken from the working folder the tool was started in.
juce::File fileArg (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

juce::String decibels (float gain)
{
    return gain > 0.0f ? juce::String (juce::Decibels::gainToDecibels (gain), 2) + " dBFS" : "-inf dBFS";
}

// A missing or unreadable file is a Failure (status 1), not a usage error.
juce::MemoryBlock readStateFile (const juce::String& path)
{
    juce::MemoryBlock state;
    const auto file = fileArg (path);
    if (! file.loadFileAsData (state))
        throw Failure { "cannot read state file " + file.getFullPathName() };
    return state;
}

// The parent folder is created first so that a path into a new folder can be written; returns the
// byte count for the state command to print.
size_t saveState (const halcyra_host::PluginHost& host, const juce::File& file)
{
    const auto state = host.getState();
    if (! file.getParentDirectory().createDirectory() || ! file.replaceWithData (state.getData(), state.getSize()))
        throw Failure { "cannot write state file " + file.getFullPathName() };
    return state.getSize();
}

// A source as typed: an id, or a file path relative to the working folder.
juce::String sourceArg (const juce::String& text)
{
    // The ids "none" and "builtin:..." stay as typed; anything else is a file path made absolute
    // before the host checks it.
    const auto t = text.trim();
    const bool isId = t == "none" || t.startsWith ("builtin:");
    const auto id = isId ? t : fileArg (t).getFullPathName();
    if (const auto r = halcyra_host::PluginHost::checkSource (id); r.failed())
    {
        // A bad id is a command-line mistake (status 2), while a file that cannot be played is a
        // Failure (status 1).
        if (isId)
            throw UsageError { "--source: " + r.getErrorMessage() };
        throw Failure { r.getErrorMessage() };
    }
    return id;
}

// Shared by setUp and runRender, so the render's length checks use the same rate the plug-in is
// loaded at.
double sampleRateOption (const Args& args) { return wholeOption (args, "--rate", 48000, 8000, 384000); }

// Loads the bundle, then applies the state, program, source and settings, as a host restoring a
// project would; the options that need no plug-in are checked first.
void setUp (halcyra_host::PluginHost& host, const Args& args)
{
    // A --plugin given on the command line wins over the bundle the build names.
    const auto bundle = args.get ("--plugin", HALCYRA_VST3_BUNDLE);
    if (bundle.isEmpty())
        throw UsageError { "no --plugin given and no default bundle built in" };

    // The numeric options are all read before the plug-in loads, so a malformed value fails
    // quickly and without loading anything.
    const double rate = sampleRateOption (args);
    const int block = wholeOption (args, "--block", 512, 1, 65536);
    // -1 stands for no --program; a given value must be a whole number from 0 to one million here,
    // and the plug-in's own count is checked once it has loaded.
    const double programNumber = numberOption (args, "--program", -1.0);
    if (args.has ("--program") && (programNumber < 0.0 || programNumber != std::floor (programNumber) || programNumber > 1.0e6))
        throw UsageError { "--program takes a program number (info lists them), got \"" + args.get ("--program") + "\"" };
    // -1 when --program is absent, which passes the count check below.
    const int program = (int) programNumber;

    // State, program, source and settings are gathered first and then handed to prepareWith in one
    // call.
    halcyra_host::Preparation preparation;
    if (args.has ("--source"))
        preparation.source = sourceArg (args.get ("--source"));
    if (args.has ("--load-state"))
        preparation.state = readStateFile (args.get ("--load-state"));

    // A bundle that fails to load ends the command as a Failure before any parameter text is
    // parsed.
    check (host.load (bundle, rate, block));
    host.learnParameterIds();

    // Needs the loaded plug-in for its program count; for 3 programs, --program 3 is refused with
    // "0 to 2".
    if (program >= host.numPrograms())
        throw UsageError { "--program takes 0 to " + juce::String (host.numPrograms() - 1) + " (info lists them), got "
                           + juce::String (program) };
    preparation.program = program;

    // Each assignment is parsed against the loaded plug-in's parameters, in the order given; the
    // first one it refuses stops the command with a usage error.
    for (const auto& assignment : args.all ("--set"))
    {
        halcyra_host::Setting setting;
        if (const auto r = host.parseSetting (assignment, setting); r.failed())
            throw UsageError { "--set " + assignment + ": " + r.getErrorMessage() };
        preparation.settings.push_back (setting);
    }

    // A setting the plug-in does not take turns into a Failure here.
    check (host.prepareWith (preparation));

    // Saved after every setting has been applied, and before the command itself runs.
    if (args.has ("--save-state"))
        saveState (host, fileArg (args.get ("--save-state")));
}

int runInfo (const Args& args)
{
    halcyra_host::PluginHost host;
    setUp (host, args);

    const auto& d = host.description();
    std::cout << "name: " << d.name << "\n"
              << "vendor: " << d.manufacturerName << "\n"
              << "category: " << d.category << "\n"
              << "version: " << d.version << "\n"
              << "format: " << d.pluginFormatName << "\n"
              << "instrument: " << (d.isInstrument ? "yes" : "no") << "\n";

    // Input buses are listed first, then output buses.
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

    // The current program is marked so that --program N can be checked against it.
    const auto names = host.programNames();
    for (int i = 0; i < names.size(); ++i)
        std::cout << "  " << i << ": " << names[i] << (i == host.currentProgram() ? " (current)" : "") << "\n";
    return exitDone;
}

int runParams (const Args& args)
{
    // "--at 0,0.5 --at 1" gives 0, 0.5 and 1; each value is checked before the plug-in loads.
    juce::Array<float> at;
    for (const auto& list : args.all ("--at"))
    {
        juce::StringArray values;
        values.addTokens (list, ",", {});
        for (const auto& v : values)
        {
            const auto number = halcyra_host::readShownNumber (v);
            if (! number || number->unit.isNotEmpty() || number->value < 0.0 || number->value > 1.0)
                throw UsageError { "--at takes normalised values in 0..1, got \"" + v.trim() + "\"" };
            at.add ((float) number->value);
        }
    }

    halcyra_host::PluginHost host;
    setUp (host, args);

    // Every --id must resolve before anything is printed, so a typo gives no partial table.
    const auto only = args.all ("--id");
    for (const auto& id : only)
        if (host.findParameter (id) == nullptr)
            throw UsageError { "unknown parameter \"" + id + "\"" };

    const auto params = host.parameters();
    // When no parameter has a known id, the filter below would hide every row, so all of them are
    // listed.
    bool anyKnownId = false;
    for (const auto& p : params)
        anyKnownId = anyKnownId || p.id.isNotEmpty();

    // Without --all, list only the plug-in's own parameters (those its state names).
    const bool everything = args.has ("--all") || ! anyKnownId;

    std::cout << "index\tid\tname\tdefault\ttext\n";
    for (const auto& p : params)
    {
        // Indexed by the parameter's index into the plug-in's own list, the same index that the
        // --id match compares against.
        auto* param = host.plugin().getParameters()[p.index];
        if (only.size() > 0)
        {
            // Kept when any --id resolves to this same parameter object.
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

        // Parameters without a known id show the host's id, so every row still has something in
        // its id column.
        std::cout << p.index << "\t" << (p.id.isNotEmpty() ? p.id : p.hostId) << "\t" << p.name << "\t"
                  << juce::String (p.defaultValue, 6) << "\t" << p.defaultText;
        for (auto v : at)
            std::cout << "\t@" << v << "=" << param->getText (v, 1024);
        for (const auto& text : args.all ("--parse"))
            std::cout << "\t\"" << text << "\"->" << juce::String (param->getValueForText (text), 6);
        std::cout << "\n";
    }
    return exitDone;
}

// Shows how far a long render has got, on a terminal only, once it has run for a second.
class Progress
{
public:
    // total is the planned length in seconds; atMost marks a render of default length, which may
    // stop early once it falls silent.
    Progress (double totalSeconds, bool atMost) : total (totalSeconds), upTo (atMost) {}

    void update (double doneSeconds)
    {
        if (! terminal)
            return;
        const double now = juce::Time::getMillisecondCounterHiRes();
        // Nothing shows during the first second, then at most five updates a second; a render that
        // ends within a second leaves stderr untouched.
        if (now - started < 1000.0 || now - lastShown < 200.0)
            return;
        lastShown = now;
        // The leading carriage return rewrites the same line; the jmax keeps a zero total from
        // dividing by zero.
        std::fprintf (stderr, "\rrendering: %.1f s of %s%.1f s (%d%%) ", doneSeconds, upTo ? "at most " : "", total,
                      (int) (100.0 * doneSeconds / juce::jmax (total, 1.0e-9)));
        std::fflush (stderr);
        shown = true;
    }

    void finish()
    {
        // Overwrites the progress line with blanks only when one was drawn, so the summary on
        // stdout starts on a clean line.
        if (shown)
            std::fprintf (stderr, "\r%60s\r", "");
    }

private:
    const double total;
    const bool upTo;
    // Checked once, so output piped into a file or another program never gets progress lines.
    const bool terminal = isatty (fileno (stderr)) != 0;
    const double started = juce::Time::getMillisecondCounterHiRes();
    double lastShown = 0.0;
    bool shown = false;
};

juce::String lengthLimit (double rate, bool floatSamples)
{
    // Whole seconds only, e.g. "... s at 48000 Hz in 24-bit stereo" for the message a too-long
    // render gets.
    const auto seconds = (double) halcyra_host::WavStream::maxSamples (floatSamples) / rate;
    return juce::String (std::floor (seconds)) + " s at " + juce::String (rate, 0) + " Hz in "
           + (floatSamples ? "32-bit float" : "24-bit") + " stereo";
}

int runRender (const Args& args)
{
    // --out and its extension are checked before any MIDI is read or the plug-in is loaded.
    if (! args.has ("--out"))
        throw UsageError { "render needs --out F.wav" };
    const auto out = fileArg (args.get ("--out"));
    if (! out.hasFileExtension ("wav"))
        throw UsageError { "render writes WAV files: the --out name must end in .wav, got " + out.getFileName() };
    // Both at once would leave it unclear which events to play.
    if (args.has ("--phrase") && args.has ("--midi"))
        throw UsageError { "give either --phrase or --midi, not both" };

    juce::MidiMessageSequence midi;
    if (args.has ("--phrase"))
    {
        if (const auto r = halcyra_host::parsePhrase (args.get ("--phrase"), midi); r.failed())
            throw UsageError { r.getErrorMessage() };
    }
    else if (args.has ("--midi"))
    {
        check (halcyra_host::readMidiFile (fileArg (args.get ("--midi")), midi));
    }

    const bool floatSamples = args.has ("--float");
    const double rate = sampleRateOption (args);
    const juce::int64 limit = halcyra_host::WavStream::maxSamples (floatSamples);
    // An empty sequence counts as ending at 0, so the silence watch starts at the first sample.
    const double lastEvent = juce::jmax (0.0, midi.getEndTime());
    const bool fixedLength = args.has ("--seconds");

    double seconds = 0.0;
    if (fixedLength)
    {
        seconds = numberOption (args, "--seconds", 0.0);
        if (! (seconds > 0.0))
            throw UsageError { "--seconds must be more than 0" };
        // 2.5 s at 48000 Hz needs ceil(120000) = 120000 samples, which must fit the WAV limit for
        // the chosen sample format.
        if (std::ceil (seconds * rate) > (double) limit)
            throw UsageError { "a WAV file holds at most " + lengthLimit (rate, floatSamples) + ", not "
                               + juce::String (seconds) + " s" };
    }
    else if (std::ceil (lastEvent * rate) > (double) limit)
    {
        throw UsageError { "the last event is at " + juce::String (lastEvent) + " s, and a WAV file holds at most "
                           + lengthLimit (rate, floatSamples) };
    }

    halcyra_host::PluginHost host;
    setUp (host, args);

    // A loaded state may name a file that is gone: the plug-in would quietly play its fallback.
    if (const auto source = host.sourceId(); juce::File::isAbsolutePath (source))
        if (const auto r = halcyra_host::PluginHost::checkSource (source); r.failed())
            throw Failure { "the state names a source that cannot be played: " + r.getErrorMessage() };

    // Last event at 2 s and a tail of 0.3 s give 2 + max(1, 0.3) = 3 s at most.
    if (! fixedLength)
        seconds = lastEvent + juce::jmax (1.0, host.tailSeconds());
    // The default-length render may exceed the limit after its tail is added, so it is clamped
    // here.
    const auto numSamples = juce::jmin (limit, (juce::int64) std::ceil (seconds * rate));
    // Silence only counts from the last event onwards: 2 s at 48000 Hz gives sample 96000.
    const auto quietFrom = (juce::int64) std::ceil (lastEvent * rate);
    const auto quietNeeded = (juce::int64) std::ceil (silenceSeconds * rate);

    halcyra_host::WavStream wav;
    check (wav.open (out, rate, 2, floatSamples));

    halcyra_host::LevelMeter meter;
    // A render of default length is shown as "at most", since silence may end it before its full
    // length.
    Progress progress (seconds, ! fixedLength);
    juce::int64 quiet = 0;
    bool written = true;

    const auto rendered = halcyra_host::renderInBlocks (
        host.plugin(), midi, numSamples, rate, host.getBlockSize(),
        [&] (const juce::AudioBuffer<float>& block, juce::int64 start)
        {
            // Wraps the block's first two channels without copying, so the file is stereo whatever
            // the plug-in's channel count.
            const juce::AudioBuffer<float> stereo (const_cast<float* const*> (block.getArrayOfReadPointers()), 2,
                                                   block.getNumSamples());
            written = wav.write (stereo);
            meter.add (stereo);
            const auto end = start + block.getNumSamples();
            progress.update ((double) end / rate);

            // Blocks starting before the last event never count; one block above the threshold
            // resets the count, and at 512 samples a block, ceil(24000 / 512) = 47 quiet blocks in
            // a row end the render.
            if (! fixedLength && start >= quietFrom)
            {
                quiet = stereo.getMagnitude (0, stereo.getNumSamples()) < silencePeak ? quiet + stereo.getNumSamples() : 0;
                if (quiet >= quietNeeded)
                    return false;
            }
            // A failed write returns false, so the render stops there in the same way as the
            // silence case.
            return written;
        });
    progress.finish();
    // The file is closed and checked before anything is printed, so a write failure prints no
    // levels.
    check (wav.close());

    const auto levels = meter.levels();
    std::cout << out.getFullPathName() << "\n"
              << "samples: " << rendered << " at " << rate << " Hz (" << juce::String ((double) rendered / rate, 3)
              << " s), " << midi.getNumEvents() << " MIDI events\n"
              << "peak: " << juce::String (levels.peak, 6) << " (" << decibels (levels.peak) << ")\n"
              << "rms: " << juce::String (levels.rms, 6) << " (" << decibels (levels.rms) << ")\n";

    // The levels are printed first and the failure follows, so the bad peak is still shown.
    if (! levels.finite)
        throw Failure { "the render holds non-finite samples" };
    return exitDone;
}

int runState (const Args& args)
{
    // The equality test catches both the case with both options and the case with neither.
    if (args.has ("--save") == args.has ("--load"))
        throw UsageError { "state needs exactly one of --save F or --load F" };

    halcyra_host::PluginHost host;
    setUp (host, args);

    if (args.has ("--save"))
    {
        const auto file = fileArg (args.get ("--save"));
        const auto size = saveState (host, file);
        std::cout << file.getFullPathName() << "\n" << size << " bytes\n";
        return exitDone;
    }

    // The file is loaded on top of whatever the common options already applied, then compared
    // against defaults.
    halcyra_host::Preparation loading;
    loading.state = readStateFile (args.get ("--load"));
    check (host.prepareWith (loading));

    std::cout << "loaded " << fileArg (args.get ("--load")).getFullPathName() << "\n"
              << "program: " << host.currentProgram() << "\n"
              << "source: " << host.sourceId() << "\n";
    // Only parameters with a known id are listed, and only those more than 1e-6 from their
    // default.
    for (const auto& p : host.parameters())
    {
        if (p.id.isEmpty())
            continue;
        auto* param = host.plugin().getParameters()[p.index];
        const float value = param->getValue();
        if (std::abs (value - p.defaultValue) > 1.0e-6f)
            std::cout << p.id << "\t" << juce::String (value, 6) << "\t" << param->getText (value, 1024) << "\n";
    }
    return exitDone;
}

int runEditor (const Args& args)
{
    const auto steps = args.all ("--step");
    // Every step is checked before the plug-in loads or any window opens.
    for (const auto& step : steps)
        if (const auto r = halcyra_host::checkEditorStep (step); r.failed())
            throw UsageError { "--step: " + r.getErrorMessage() };

    halcyra_host::PluginHost host;
    setUp (host, args);
    // A step that fails ends the command as a Failure, after the window has been closed.
    check (halcyra_host::runEditorSteps (host, steps, args.has ("--audio"), std::cout));
    return exitDone;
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
        // With no command at all the whole usage text follows; otherwise only the hint does.
        std::cerr << "halcyra-host: " << e.message << "\n" << (argc < 2 ? juce::String ("\n") + usageText : usageHint);
        return exitUsage;
    }

    // Help is answered before JUCE starts.
    if (isHelp (args.command))
    {
        std::cout << usageText;
        return exitDone;
    }

    // Xlib must be told about threads, and given an error handler, before JUCE opens the display.
    if (args.command == "editor" && ! halcyra_host::prepareX11())
    {
        std::cerr << "halcyra-host: editor needs an X display: set DISPLAY (for example to an Xvfb server)\n";
        return exitFailed;
    }

    // JUCE stays initialised until main returns, which covers the command's run and every exit
    // path below.
    juce::ScopedJuceInitialiser_GUI juce;
    try
    {
        // at() finds the command, since parseArgs already refused any name missing from the table.
        return commands().at (args.command).run (args);
    }
    catch (const UsageError& e)
    {
        std::cerr << "halcyra-host: " << e.message << "\n" << usageHint;
        return exitUsage;
    }
    catch (const Failure& e)
    {
        std::cerr << "halcyra-host: " << e.message << "\n";
        return exitFailed;
    }
}
