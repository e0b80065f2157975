#pragma once

// A small VST3 host of the tests' own, built on the VST3 interfaces alone (not on JUCE's hosting),
// that treats the plug-in's editor as some Linux hosts with VST3 code of their own do:
// - every instance has its own frame, run loop and host context, which die with the instance
//   (the host's memory for them is kept, so that a late call is recorded instead of crashing);
// - the editor is shown in a window of the host's own, and a view may go without removed()
//   (released while still attached) or with its frame cleared before removed();
// - the host runs the run loops on whichever thread asks, one thread after another.
//
// Threads: one thread at a time drives the host; runLoops may be called from any thread.
// Run it on an X server of the test's own (host/FreshXDisplay.h).

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace halcyra_test
{

class LoopPerInstanceHost
{
public:
    enum class ViewGoes
    {
        releasedWhileAttached,   // the view is released while attached: no removed()
        frameClearedThenRemoved  // setFrame (nullptr), then removed(); the view is kept
    };

    // Loads the bundle's module; opens a connection of the host's own to the X display in DISPLAY.
    explicit LoopPerInstanceHost (const std::string& bundlePath);
    ~LoopPerInstanceHost();

    // Empty when the module loaded and the display opened; else what went wrong.
    const std::string& error() const { return failure; }

    // A new instance: the module entered, the factory given the instance's own host context,
    // the component and edit controller made, initialised and connected, and its view made (kept
    // until it goes, so a view lives while another instance comes and goes). Its index, or -1.
    int addInstance();

    // The instance's view (a new one when the last one went) attached, with the instance's frame,
    // to a window of the host's own.
    bool showEditor (int index);

    // The instance's attached view goes the given way, and its window with it.
    void hideEditor (int index, ViewGoes how);

    // Runs every live instance's run loop on the calling thread for the time given.
    void runLoops (double seconds);

    // Runs the run loops until the instance's window shows the editor painted; false when it did
    // not within the time given.
    bool runLoopsUntilPainted (int index, double seconds);

    // The instance goes as a host removes it: its view (when still there), controller, component,
    // factory references and module entry; then its frame, run loop and host context die.
    void releaseInstance (int index);

    void releaseAll();

    // Every call that reached a host object of an instance after the instance was released.
    std::vector<std::string> lateCalls() const;

    // The live instance whose run loop the plug-in's descriptors are registered with, or -1.
    int instanceWhoseLoopRunsThePlugIn() const;

    // How many times the plug-in registered or unregistered with the instance's run loop.
    int registrationChanges (int index) const;

    struct Instance;

private:
    Instance* live (int index) const;

    std::string failure;
    void* library = nullptr;
    void* display = nullptr;  // the host's own ::Display
    std::vector<std::unique_ptr<Instance>> instances;
    std::shared_ptr<struct LateCalls> late;
};

// Counts the X errors of every connection in the process, from when it is made: Xlib's error
// handler is the process's, so this replaces whatever handler was there (the plug-in's included).
class XErrorCounter
{
public:
    XErrorCounter();
    ~XErrorCounter();

    int count() const;
    std::string firstError() const;  // its request and error codes, empty when none
};

// Ends the process, failing the test, when the steps it watches have not finished in time: a
// hang in the plug-in cannot be returned from.
class Watchdog
{
public:
    Watchdog (double seconds, std::string whatHung);
    ~Watchdog();  // the steps finished

private:
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::thread thread;
};

} // namespace halcyra_test
