#include "tools/host/EditorCommand.h"

#include <juce_gui_basics/juce_gui_basics.h>
// JUCE's own declaration of its Linux run loop's descriptors, which the VST3 wrapper hands to hosts.
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <thread>
#include <vector>

namespace halcyra_host
{

namespace
{
std::atomic<int> xErrors { 0 };

// A bare X server without a window manager answers JUCE's window-manager property queries with
// BadAtom; those are expected and only counted. Anything else is reported once per kind.
int reportXError (Display* display, XErrorEvent* event)
{
    static std::atomic<unsigned> reported { 0 };
    ++xErrors;
    if (event->error_code == BadAtom)
        return 0;

    const unsigned bit = 1u << (event->error_code & 31);
    if ((reported.fetch_or (bit) & bit) == 0)
    {
        char text[256] = {};
        XGetErrorText (display, event->error_code, text, (int) sizeof (text));
        std::cerr << "halcyra-host: X error " << (int) event->error_code << " (" << text << ") in request "
                  << (int) event->request_code << ", ignored\n";
    }
    return 0;
}

/*  Runs the message loop for the given time. JUCE 7.0.5's runDispatchLoopUntil looks for
    messages every millisecond, a thousand wake-ups a second that a DAW's loop does not have and
    that would be counted as the window's work; this one sleeps in poll() on the loop's own file
    descriptors (the X connection, the message queue, the plug-in's) until one of them is ready,
    then lets JUCE dispatch what is pending.
*/
void pump (int milliseconds)
{
    auto& messages = *juce::MessageManager::getInstance();
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    std::vector<pollfd> descriptors;
    for (;;)
    {
        const auto remaining = end - juce::Time::getMillisecondCounterHiRes();
        if (remaining <= 0.0)
            return;

        descriptors.clear();
        for (const int fd : juce::LinuxEventLoopInternal::getRegisteredFds())
            descriptors.push_back ({ fd, POLLIN, 0 });
        if (poll (descriptors.data(), (nfds_t) descriptors.size(), (int) std::ceil (remaining)) > 0)
            messages.runDispatchLoopUntil (0);
    }
}

// The editor in a window of its own, placed at the screen's top left (a bare X server has no
// window manager to place it).
class EditorWindow
{
public:
    explicit EditorWindow (juce::AudioProcessor& processor)
    {
        editor.reset (processor.createEditorIfNeeded());
        if (editor == nullptr)
            return;
        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (0);
        editor->setVisible (true);
        editor->toFront (false);
        pump (600);
    }

    ~EditorWindow()
    {
        // JUCE's X embedding queues a call holding a bare pointer to itself when the plug-in's
        // window reports a new size; such a call left in the queue would run on a deleted
        // component. Hide the window and let the queue drain while the editor still exists.
        if (editor != nullptr)
        {
            editor->setVisible (false);
            pump (100);
        }
        editor.reset();
        pump (100);
    }

    juce::AudioProcessorEditor* get() const { return editor.get(); }

private:
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

struct XConnection
{
    XConnection() : display (XOpenDisplay (nullptr)) {}
    ~XConnection()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }
    Display* display;
};

juce::Result screenshot (Display* display, juce::Rectangle<int> area, const juce::File& file)
{
    XSync (display, False);
    const auto root = DefaultRootWindow (display);
    const int screen = DefaultScreen (display);
    area = area.getIntersection ({ DisplayWidth (display, screen), DisplayHeight (display, screen) });
    if (area.isEmpty())
        return juce::Result::fail ("the window lies outside the screen");
    auto* image = XGetImage (display, root, area.getX(), area.getY(), (unsigned) area.getWidth(),
                             (unsigned) area.getHeight(), AllPlanes, ZPixmap);
    if (image == nullptr)
        return juce::Result::fail ("cannot read the window's pixels");

    juce::Image picture (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
    {
        juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
            {
                const auto p = XGetPixel (image, x, y);
                pixels.setPixelColour (x, y, juce::Colour ((juce::uint8) ((p >> 16) & 0xff), (juce::uint8) ((p >> 8) & 0xff),
                                                           (juce::uint8) (p & 0xff)));
            }
    }
    XDestroyImage (image);

    file.getParentDirectory().createDirectory();
    juce::FileOutputStream stream (file);
    if (! stream.openedOk() || ! stream.setPosition (0) || ! stream.truncate().wasOk())
        return juce::Result::fail ("cannot write " + file.getFullPathName());
    juce::PNGImageFormat png;
    if (! png.writeImageToStream (picture, stream))
        return juce::Result::fail ("cannot write " + file.getFullPathName());
    return juce::Result::ok();
}

void moveTo (Display* display, juce::Point<int> screen)
{
    XTestFakeMotionEvent (display, -1, screen.x, screen.y, CurrentTime);
    XFlush (display);
    pump (30);
}

void button (Display* display, bool down)
{
    XTestFakeButtonEvent (display, 1, down ? True : False, CurrentTime);
    XFlush (display);
    pump (40);
}

juce::Array<int> numbers (const juce::String& text, int count)
{
    juce::StringArray parts;
    parts.addTokens (text, ",x", {});
    juce::Array<int> values;
    for (auto& part : parts)
        if (part.trim().containsOnly ("-0123456789") && part.trim().isNotEmpty())
            values.add (part.trim().getIntValue());
    return values.size() == count && parts.size() == count ? values : juce::Array<int>();
}

// Seconds of CPU time a clock has counted; 0 when it cannot be read.
double cpuSeconds (clockid_t clock)
{
    timespec t {};
    return clock_gettime (clock, &t) == 0 ? (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec : 0.0;
}

// A held chord of eight notes, the instrument's whole polyphony, rendered at the real-time pace
// as a host's audio thread would: each block is due one block's length after the one before.
class AudioThread
{
public:
    AudioThread (PluginHost& host) : processor (host.plugin()), rate (host.getSampleRate()), block (host.getBlockSize())
    {
        worker = std::thread ([this] { run(); });
    }

    ~AudioThread()
    {
        stop = true;
        worker.join();
    }

    // CPU seconds the audio thread has used so far.
    double cpuTime()
    {
        clockid_t clock {};
        return pthread_getcpuclockid (worker.native_handle(), &clock) == 0 ? cpuSeconds (clock) : 0.0;
    }

private:
    void run()
    {
        using Clock = std::chrono::steady_clock;
        juce::AudioBuffer<float> buffer (juce::jmax (2, processor.getTotalNumOutputChannels()), block);
        juce::MidiBuffer midi;
        bool first = true;
        const auto blockTime = std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (block / rate));
        auto due = Clock::now();
        while (! stop)
        {
            midi.clear();
            if (first)
                for (int note : { 36, 43, 48, 55, 60, 64, 67, 72 })
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
            first = false;
            buffer.clear();
            processor.processBlock (buffer, midi);

            // A block that ran late does not make the next ones hurry to catch up.
            due = std::max (due + blockTime, Clock::now() - 4 * blockTime);
            std::this_thread::sleep_until (due);
        }
    }

    juce::AudioProcessor& processor;
    double rate;
    int block;
    std::atomic<bool> stop { false };
    std::thread worker;
};

// CPU seconds the X server has used so far, read through the peer of the display's local socket;
// below 0 when the server is not a local process this user may read.
double xServerCpuTime (Display* display)
{
    ucred peer {};
    socklen_t length = sizeof (peer);
    if (getsockopt (ConnectionNumber (display), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.pid <= 0)
        return -1.0;

    // Fields 14 and 15 of /proc/PID/stat, counted after the command name's closing parenthesis.
    const auto stat = juce::File ("/proc/" + juce::String ((int) peer.pid) + "/stat").loadFileAsString();
    juce::StringArray fields;
    fields.addTokens (stat.fromLastOccurrenceOf (")", false, false), " ", {});
    fields.removeEmptyStrings();
    if (fields.size() < 13)
        return -1.0;
    const auto ticks = (double) (fields[11].getLargeIntValue() + fields[12].getLargeIntValue());
    return ticks / (double) sysconf (_SC_CLK_TCK);
}

// CPU seconds used so far by the process's threads named "JUCE Timer": the host's and the
// plug-in's JUCE each run one, which wakes the message thread for every timer that falls due.
double timerThreadsCpuTime()
{
    double seconds = 0.0;
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        if (task.getChildFile ("comm").loadFileAsString().trim() == "JUCE Timer")
            seconds += 1.0e-9 * (double) task.getChildFile ("schedstat").loadFileAsString().getLargeIntValue();
    return seconds;
}

// Runs the message loop for the given time and reports what share of one core each part took:
// the window (the message thread, where the window paints, its timers run and it takes the audio
// thread's snapshots, plus the timer threads that wake it), the audio thread, the process's
// other threads and the X server.
void measureCpu (Display* display, AudioThread* audio, int milliseconds, std::ostream& out)
{
    using Clock = std::chrono::steady_clock;
    const auto audioTime = [audio] { return audio != nullptr ? audio->cpuTime() : 0.0; };

    const auto wallStart = Clock::now();
    const auto messageStart = cpuSeconds (CLOCK_THREAD_CPUTIME_ID);
    const auto audioStart = audioTime();
    const auto processStart = cpuSeconds (CLOCK_PROCESS_CPUTIME_ID);
    const auto timersStart = timerThreadsCpuTime();
    const auto serverStart = xServerCpuTime (display);

    pump (milliseconds);

    const auto serverEnd = xServerCpuTime (display);
    const auto timers = timerThreadsCpuTime() - timersStart;
    const auto process = cpuSeconds (CLOCK_PROCESS_CPUTIME_ID) - processStart;
    const auto audioUsed = audioTime() - audioStart;
    const auto message = cpuSeconds (CLOCK_THREAD_CPUTIME_ID) - messageStart;
    const auto wall = std::chrono::duration<double> (Clock::now() - wallStart).count();

    const auto percent = [wall] (double seconds) { return juce::String (100.0 * juce::jmax (0.0, seconds) / wall, 2); };
    out << "cpu ms=" << juce::roundToInt (1000.0 * wall) << " window=" << percent (message + timers)
        << " message=" << percent (message) << " timers=" << percent (timers) << " audio=" << percent (audioUsed)
        << " other=" << percent (process - message - timers - audioUsed)
        << " xserver=" << (serverStart >= 0.0 && serverEnd >= 0.0 ? percent (serverEnd - serverStart) : juce::String ("unknown"))
        << "\n";
}
} // namespace

bool prepareX11()
{
    if (std::getenv ("DISPLAY") == nullptr)
        return false;
    XInitThreads();
    XSetErrorHandler (reportXError);
    return true;
}

juce::Result checkEditorStep (const juce::String& step)
{
    const auto name = step.upToFirstOccurrenceOf ("=", false, false).trim();
    const auto value = step.fromFirstOccurrenceOf ("=", false, false).trim();
    if ((name == "close" || name == "open") && ! step.containsChar ('='))
        return juce::Result::ok();
    if (name == "shot" && value.endsWithIgnoreCase (".png"))
        return juce::Result::ok();
    if ((name == "wait" || name == "cycle") && numbers (value, 1).size() == 1 && value.getIntValue() >= 0)
        return juce::Result::ok();
    if (name == "cpu" && numbers (value, 1).size() == 1 && value.getIntValue() > 0)
        return juce::Result::ok();
    if ((name == "size" || name == "click") && numbers (value, 2).size() == 2)
        return juce::Result::ok();
    if (name == "drag" && numbers (value, 4).size() == 4)
        return juce::Result::ok();
    return juce::Result::fail ("not an editor step: \"" + step + "\" (shot=F.png, size=WxH, click=X,Y, "
                               "drag=X,Y,X2,Y2, wait=MS, cpu=MS, close, open, cycle=N)");
}

juce::Result runEditorSteps (PluginHost& host, const juce::StringArray& steps, bool withAudio, std::ostream& out)
{
    XConnection x;
    if (x.display == nullptr)
        return juce::Result::fail ("no X display (set DISPLAY, e.g. to an Xvfb server)");

    std::unique_ptr<AudioThread> audio;
    if (withAudio)
        audio = std::make_unique<AudioThread> (host);

    auto window = std::make_unique<EditorWindow> (host.plugin());
    const auto size = [&window] { return window->get()->getBounds(); };
    if (window->get() == nullptr)
        return juce::Result::fail ("the plug-in has no editor");
    out << "opened " << size().getWidth() << " x " << size().getHeight() << "\n";

    auto result = juce::Result::ok();
    for (const auto& step : steps)
    {
        const auto name = step.upToFirstOccurrenceOf ("=", false, false).trim();
        const auto value = step.fromFirstOccurrenceOf ("=", false, false).trim();

        if (name == "open" || name == "close" || name == "cycle")
        {
            const int times = name == "cycle" ? value.getIntValue() : 1;
            for (int i = 0; i < times; ++i)
            {
                if (name != "open")
                    window.reset();
                if (name != "close")
                    window = std::make_unique<EditorWindow> (host.plugin());
            }
            if (window != nullptr && window->get() != nullptr)
                out << (name == "cycle" ? "cycled " + juce::String (times) + ", " : juce::String ("opened "))
                    << size().getWidth() << " x " << size().getHeight() << "\n";
            else
                out << "closed\n";
            continue;
        }

        if (name == "wait")
        {
            pump (value.getIntValue());
            out << "waited " << value << " ms\n";
            continue;
        }

        if (window == nullptr || window->get() == nullptr)
        {
            result = juce::Result::fail (step + ": the editor is closed");
            break;
        }
        auto* editor = window->get();
        const auto origin = editor->getScreenPosition();

        if (name == "shot")
        {
            const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (value);
            result = screenshot (x.display, editor->getScreenBounds(), file);
            if (result.failed())
                break;
            out << "shot " << file.getFullPathName() << " of the window at " << editor->getWidth() << " x "
                << editor->getHeight() << "\n";
        }
        else if (name == "cpu")
        {
            measureCpu (x.display, audio.get(), value.getIntValue(), out);
        }
        else if (name == "size")
        {
            const auto wh = numbers (value, 2);
            editor->setSize (wh[0], wh[1]);
            pump (300);
            out << "size " << wh[0] << " x " << wh[1] << " -> " << editor->getWidth() << " x " << editor->getHeight() << "\n";
        }
        else if (name == "click" || name == "drag")
        {
            const auto v = numbers (value, name == "click" ? 2 : 4);
            const juce::Point<int> from (v[0], v[1]);
            const auto to = name == "click" ? from : juce::Point<int> (v[2], v[3]);
            moveTo (x.display, origin + from);
            button (x.display, true);
            for (int i = 1; i <= 8; ++i)
                moveTo (x.display, origin + from + (to - from) * i / 8);
            button (x.display, false);
            pump (100);
            out << name << " " << value << "\n";
        }
    }

    window.reset();
    audio.reset();
    out << "closed\n";
    return result;
}

} // namespace halcyra_host
