/*
 * Hosts a VST3 module loaded with dlopen, giving each instance its own run loop, host context and
 * frame, and driving the plug-in's editor in X windows on a display connection of the host's own.
 * Each instance's host objects share one Liveness. While the instance is alive their calls are
 * served; once releaseInstance marks it dead, any further call still finds the objects in memory
 * and is written to the shared LateCalls record. The expected order is: construct, addInstance,
 * showEditor, runLoops or runLoopsUntilPainted, hideEditor, releaseInstance. XErrorCounter swaps
 * in a process-wide Xlib error handler that counts errors, and Watchdog ends the process if it is
 * not destroyed in time.
 */
#include "host/LoopPerInstanceHost.h"

#include <juce_core/juce_core.h>

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>

// Xlib's macros (None, Bool, Status) after the VST3 headers, which use some of those names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <poll.h>
#include <thread>
#include <unistd.h>

using namespace Steinberg;

namespace halcyra_test
{

// Shared by the host and every instance through a shared_ptr. The mutex is there because plug-in
// threads may make late calls while the test thread reads the record.
struct LateCalls
{
    void record (const std::string& call)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        calls.push_back (call);
    }

    // Returns a copy taken under the lock, so the caller can read it while recording goes on.
    std::vector<std::string> get() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return calls;
    }

    mutable std::mutex mutex;
    std::vector<std::string> calls;
};

namespace
{

// Compares the raw TUID a caller passed with the interface's own iid.
template <typename Interface>
bool isInterface (const TUID iid)
{
    return FUnknownPrivate::iidEqual (iid, Interface::iid.toTUID());
}

// What each of an instance's host objects shares: the instance's life and the record of late calls.
// The host owns these objects (their reference counts are kept only to be honest about them), so a
// call after the instance went finds them still in memory, and is recorded instead of crashing.
struct Liveness
{
    // Only used to name the instance in late-call messages; it equals the instance's position in
    // the host's vector.
    int index = 0;
    // Set to false only at the end of releaseInstance, and never set back.
    std::atomic<bool> alive { true };
    // Points at the host's LateCalls, which outlives every instance.
    LateCalls* late = nullptr;

    // Returns true while alive. After release it records a line such as "the run loop of instance
    // 2: addRef" and returns false.
    bool check (const char* what, const char* call) const
    {
        if (alive)
            return true;
        late->record ("the " + std::string (what) + " of instance " + std::to_string (index) + ": " + call);
        return false;
    }
};

// One host object of an instance, offering one interface.
template <typename Interface>
class HostObject : public Interface
{
public:
    // Keeps a reference to the Liveness. Instance declares liveness before the objects that use
    // it, so it is built first and destroyed last.
    HostObject (const Liveness& l, const char* whatIn) : liveness (l), what (whatIn) {}

    // The late call is recorded, but the answer is the same as while alive. Only FUnknown and the
    // one interface are offered; Frame adds the run loop.
    tresult PLUGIN_API queryInterface (const TUID wanted, void** obj) override
    {
        liveness.check (what, "queryInterface");
        if (isInterface<FUnknown> (wanted) || isInterface<Interface> (wanted))
        {
            addRef();
            *obj = static_cast<Interface*> (this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }

    // The count is reported but never frees anything: the object's memory belongs to its Instance.
    uint32 PLUGIN_API addRef() override { liveness.check (what, "addRef"); return (uint32) ++refs; }
    uint32 PLUGIN_API release() override { liveness.check (what, "release"); return (uint32) --refs; }

protected:
    bool check (const char* call) const { return liveness.check (what, call); }

    const Liveness& liveness;

private:
    const char* what;
    // Starts at 1, for the host's own reference.
    std::atomic<int> refs { 1 };
};

class RunLoop final : public HostObject<Linux::IRunLoop>
{
public:
    explicit RunLoop (const Liveness& l) : HostObject (l, "run loop") {}

    // A null handler is refused. The same handler may be registered once per descriptor. Each
    // successful registration counts as a change.
    tresult PLUGIN_API registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        if (! check ("registerEventHandler") || handler == nullptr)
            return kResultFalse;
        const std::lock_guard<std::mutex> lock (mutex);
        handlers.push_back ({ handler, fd });
        ++changes;
        return kResultOk;
    }

    // The change count goes up even when nothing matches. Every entry of the handler is removed,
    // whatever its descriptor. kInvalidArgument means none was registered.
    tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler* handler) override
    {
        if (! check ("unregisterEventHandler"))
            return kResultFalse;
        const std::lock_guard<std::mutex> lock (mutex);
        ++changes;
        const auto before = handlers.size();
        handlers.erase (std::remove_if (handlers.begin(), handlers.end(), [handler] (const auto& h) { return h.handler == handler; }),
                        handlers.end());
        return handlers.size() < before ? kResultOk : kInvalidArgument;
    }

    // The last-fired time starts at registration, so the first call comes one interval later.
    tresult PLUGIN_API registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds) override
    {
        if (! check ("registerTimer") || handler == nullptr)
            return kResultFalse;
        const std::lock_guard<std::mutex> lock (mutex);
        timers.push_back ({ handler, std::chrono::milliseconds (milliseconds), std::chrono::steady_clock::now() });
        return kResultOk;
    }

    // Removes every entry for the handler, and reports success even when there was none.
    tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler* handler) override
    {
        if (! check ("unregisterTimer"))
            return kResultFalse;
        const std::lock_guard<std::mutex> lock (mutex);
        timers.erase (std::remove_if (timers.begin(), timers.end(), [handler] (const auto& t) { return t.handler == handler; }),
                      timers.end());
        return kResultOk;
    }

    // Read by instanceWhoseLoopRunsThePlugIn.
    bool hasHandlers() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return ! handlers.empty();
    }

    int registrationChanges() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return changes;
    }

    // One round: every registered descriptor that is readable, then every timer that is due. The
    // plug-in may change its registrations from inside a callback, so each round works on a copy.
    void runOnce()
    {
        std::vector<Handler> handlersNow;
        std::vector<Linux::ITimerHandler*> due;
        {
            const std::lock_guard<std::mutex> lock (mutex);
            // Callbacks run after the lock is dropped. The mutex is not recursive, so a callback
            // that re-registers would otherwise deadlock.
            handlersNow = handlers;
            const auto now = std::chrono::steady_clock::now();
            // A timer is due once at least one interval has passed. last becomes now, not last
            // plus interval, so a late round fires it only once. For example, with 50 ms, a round
            // at 57 ms fires it and the next is due at 107 ms.
            for (auto& t : timers)
                if (now - t.last >= t.interval)
                {
                    t.last = now;
                    due.push_back (t.handler);
                }
        }

        for (const auto& h : handlersNow)
        {
            // A timeout of 0 makes poll only test the descriptor, never wait.
            pollfd p { h.fd, POLLIN, 0 };
            // Only readability triggers a callback; an error or hang-up alone does not.
            if (::poll (&p, 1, 0) > 0 && (p.revents & POLLIN) != 0)
                h.handler->onFDIsSet (h.fd);
        }

        for (auto* timer : due)
            timer->onTimer();
    }

private:
    struct Handler
    {
        Linux::IEventHandler* handler;
        Linux::FileDescriptor fd;
    };

    struct Timer
    {
        Linux::ITimerHandler* handler;
        std::chrono::milliseconds interval;
        std::chrono::steady_clock::time_point last;
    };

    mutable std::mutex mutex;
    std::vector<Handler> handlers;
    // Counts register and unregister calls, not the handlers currently held.
    int changes = 0;
    std::vector<Timer> timers;
};

class HostApplication final : public HostObject<Vst::IHostApplication>
{
public:
    explicit HostApplication (const Liveness& l) : HostObject (l, "host context") {}

    // The loop runs to i == strlen, so the terminating zero is copied too. Each ASCII byte becomes
    // one TChar, well within 128.
    tresult PLUGIN_API getName (Vst::String128 name) override
    {
        check ("getName");
        const char* text = "loop-per-instance host";
        for (size_t i = 0; i <= std::strlen (text); ++i)
            name[i] = (Vst::TChar) text[i];
        return kResultOk;
    }

    // The host makes no objects for the plug-in, so the out pointer is cleared.
    tresult PLUGIN_API createInstance (TUID, TUID, void** obj) override
    {
        check ("createInstance");
        *obj = nullptr;
        return kNotImplemented;
    }
};

} // namespace

// Member order matters: liveness must be constructed before runLoop, application and frame, which
// all hold a reference to it.
struct LoopPerInstanceHost::Instance
{
    Instance (int index, LateCalls& late)
    {
        liveness.index = index;
        liveness.late = &late;
    }

    Liveness liveness;
    RunLoop runLoop { liveness };
    HostApplication application { liveness };

    // The frame hands out the run loop, which lives inside it, as the instance's own.
    class Frame final : public HostObject<IPlugFrame>
    {
    public:
        // The frame shares its owner's Liveness, so it dies with the instance like the other host
        // objects.
        explicit Frame (Instance& o) : HostObject (o.liveness, "frame"), owner (o) {}

        tresult PLUGIN_API queryInterface (const TUID wanted, void** obj) override
        {
            // Delegated, so the run loop's own count and "run loop" label get the call rather than
            // the frame's.
            if (isInterface<Linux::IRunLoop> (wanted))
                return owner.runLoop.queryInterface (wanted, obj);
            return HostObject::queryInterface (wanted, obj);
        }

        tresult PLUGIN_API resizeView (IPlugView* view, ViewRect* newSize) override
        {
            if (! check ("resizeView") || view == nullptr || newSize == nullptr)
                return kResultFalse;
            // While the editor is hidden there is no window, and only the view is told. When
            // shown, the window is resized and synced first, so the view lays out into a window
            // already at the new size.
            if (owner.window != 0)
            {
                XResizeWindow (owner.display, owner.window, (unsigned) newSize->getWidth(), (unsigned) newSize->getHeight());
                XSync (owner.display, False);
            }
            return view->onSize (newSize);
        }

    private:
        Instance& owner;
    };

    Frame frame { *this };

    // Each non-null pointer holds one reference, released in releaseInstance.
    IPluginFactory* factory = nullptr;
    IPluginFactory2* factory2 = nullptr;
    IPluginFactory3* factory3 = nullptr;
    Vst::IComponent* component = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;
    // Kept from addInstance, or recreated by showEditor, until released.
    IPlugView* view = nullptr;
    ::Display* display = nullptr;
    ::Window window = 0;
};

namespace
{
using ModuleEntryFunction = bool (*) (void*);
using ModuleExitFunction = bool (*)();
using GetFactoryFunction = IPluginFactory* (PLUGIN_API*) ();

constexpr unsigned long windowBackground = 0xff00ff;  // magenta: what shows where nothing painted

// A non-null result carries the reference queryInterface added, which the caller must release.
template <typename Interface>
Interface* queryFrom (FUnknown* object)
{
    void* result = nullptr;
    if (object == nullptr || object->queryInterface (Interface::iid.toTUID(), &result) != kResultOk)
        return nullptr;
    return static_cast<Interface*> (result);
}

// Clearing the pointer makes a second call harmless. releaseInstance relies on this after
// hideEditor may already have dropped the view.
template <typename Interface>
void releaseAndClear (Interface*& object)
{
    if (object != nullptr)
        object->release();
    object = nullptr;
}
} // namespace

LoopPerInstanceHost::LoopPerInstanceHost (const std::string& bundlePath)
    : late (std::make_shared<LateCalls>())
{
    // Before any Xlib call in the process: the plug-in's message thread and the host's both use Xlib.
    XInitThreads();

    // The binary's path is built from the bundle's name. For example, "/x/Foo.vst3" gives
    // "/x/Foo.vst3/Contents/x86_64-linux/Foo.so".
    const auto name = juce::File (bundlePath).getFileNameWithoutExtension();
    const auto binary = juce::File (bundlePath).getChildFile ("Contents/x86_64-linux").getChildFile (name + ".so");
    // RTLD_NOW resolves every symbol at load, so an unresolved one fails here rather than in
    // mid-test.
    library = ::dlopen (binary.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
    {
        failure = "cannot load " + binary.getFullPathName().toStdString() + ": " + ::dlerror();
        return;
    }

    // A null name makes Xlib use the DISPLAY environment variable. Any failure text set here makes
    // addInstance return -1.
    display = XOpenDisplay (nullptr);
    if (display == nullptr)
        failure = "no X display";
}

LoopPerInstanceHost::~LoopPerInstanceHost()
{
    // Must come before XCloseDisplay, since releasing an instance with a shown editor destroys its
    // window on this display.
    releaseAll();
    if (display != nullptr)
        XCloseDisplay (static_cast<::Display*> (display));
    // The module stays loaded: JUCE's threads may still be finishing.
}

LoopPerInstanceHost::Instance* LoopPerInstanceHost::live (int index) const
{
    // Released instances stay in the vector, so indices never shift. live() returns null for them
    // and for out-of-range indices.
    if (index < 0 || index >= (int) instances.size() || ! instances[(size_t) index]->liveness.alive)
        return nullptr;
    return instances[(size_t) index].get();
}

int LoopPerInstanceHost::addInstance()
{
    // Checked first, so nothing is attempted when the module failed to load or the display failed
    // to open.
    if (! failure.empty())
        return -1;

    const auto entry = reinterpret_cast<ModuleEntryFunction> (::dlsym (library, "ModuleEntry"));
    const auto getFactory = reinterpret_cast<GetFactoryFunction> (::dlsym (library, "GetPluginFactory"));
    // ModuleEntry runs once per instance; releaseInstance pairs it with one ModuleExit.
    if (entry == nullptr || getFactory == nullptr || ! entry (library))
        return -1;

    auto instance = std::make_unique<Instance> ((int) instances.size(), *late);
    auto& in = *instance;
    in.display = static_cast<::Display*> (display);
    // The instance is stored before the factory steps. A failure below still leaves it at its
    // index, so releaseAll tears down whatever was made.
    instances.push_back (std::move (instance));

    in.factory = getFactory();
    if (in.factory == nullptr)
        return -1;
    in.factory2 = queryFrom<IPluginFactory2> (in.factory);
    in.factory3 = queryFrom<IPluginFactory3> (in.factory);
    // Each instance's factory gets that instance's own host context.
    if (in.factory3 != nullptr)
        in.factory3->setHostContext (&in.application);

    // Takes the first audio-effect class that yields a component. A failed createInstance leaves
    // component null, and the search continues.
    for (int32 i = 0; i < in.factory->countClasses() && in.component == nullptr; ++i)
    {
        PClassInfo info;
        if (in.factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
            in.factory->createInstance (info.cid, Vst::IComponent::iid, reinterpret_cast<void**> (&in.component));
    }
    if (in.component == nullptr || in.component->initialize (&in.application) != kResultOk)
        return -1;

    TUID controllerId;
    // The checks run in order and stop at the first failure. The controller gets the same host
    // context as the component.
    if (in.component->getControllerClassId (controllerId) != kResultOk
        || in.factory->createInstance (controllerId, Vst::IEditController::iid,
                                       reinterpret_cast<void**> (&in.controller)) != kResultOk
        || in.controller == nullptr || in.controller->initialize (&in.application) != kResultOk)
        return -1;

    in.componentPoint = queryFrom<Vst::IConnectionPoint> (in.component);
    in.controllerPoint = queryFrom<Vst::IConnectionPoint> (in.controller);
    // Both sides must offer a connection point before either is connected.
    if (in.componentPoint == nullptr || in.controllerPoint == nullptr)
        return -1;
    // Connected both ways, so messages can flow in each direction.
    in.componentPoint->connect (in.controllerPoint);
    in.controllerPoint->connect (in.componentPoint);

    // The view is made with the instance and kept until it goes, shown or not.
    in.view = in.controller->createView (Vst::ViewType::kEditor);

    return in.liveness.index;
}

bool LoopPerInstanceHost::showEditor (int index)
{
    // Refuses when the editor is already shown (a window exists).
    auto* in = live (index);
    if (in == nullptr || in->window != 0)
        return false;

    // Remakes the view when hideEditor released it, or when creating it in addInstance gave
    // nothing.
    if (in->view == nullptr)
        in->view = in->controller->createView (Vst::ViewType::kEditor);
    if (in->view == nullptr)
        return false;

    auto* d = in->display;
    // The window is 1200 by 1000 at the origin, filled with windowBackground. Any area the plug-in
    // leaves unpainted therefore shows up in runLoopsUntilPainted.
    in->window = XCreateSimpleWindow (d, DefaultRootWindow (d), 0, 0, 1200, 1000, 0, 0, windowBackground);
    XMapWindow (d, in->window);
    // Synced so the window exists on the server before the plug-in embeds into it.
    XSync (d, False);

    // The frame is set before attached(), so the plug-in can reach the run loop and resize while
    // attaching.
    in->view->setFrame (&in->frame);
    return in->view->attached (reinterpret_cast<void*> (in->window), kPlatformTypeX11EmbedWindowID) == kResultTrue;
}

void LoopPerInstanceHost::hideEditor (int index, ViewGoes how)
{
    auto* in = live (index);
    if (in == nullptr || in->window == 0)
        return;

    // This way keeps the view, so the next showEditor reattaches it. The other way drops the
    // host's reference with no removed().
    if (how == ViewGoes::frameClearedThenRemoved)
    {
        in->view->setFrame (nullptr);
        in->view->removed();
    }
    else
    {
        releaseAndClear (in->view);
    }

    // The window goes only after the view was let go. Clearing window afterwards lets showEditor
    // run again.
    XDestroyWindow (in->display, in->window);
    XSync (in->display, False);
    in->window = 0;
}

void LoopPerInstanceHost::runLoops (double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double> (seconds);
    // A do-while, so at least one round runs even for zero seconds. The 5 ms sleep sets the
    // timers' effective resolution.
    do
    {
        for (auto& in : instances)
            if (in->liveness.alive)
                in->runLoop.runOnce();
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    } while (std::chrono::steady_clock::now() < end);
}

bool LoopPerInstanceHost::runLoopsUntilPainted (int index, double seconds)
{
    auto* in = live (index);
    if (in == nullptr || in->view == nullptr)
        return false;

    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double> (seconds);
    while (std::chrono::steady_clock::now() < end)
    {
        // Each pass gives the plug-in 0.1 s of run-loop rounds before the window is read.
        runLoops (0.1);

        ViewRect size;
        // A zero or failed size skips the check and runs the loops again.
        if (in->view->getSize (&size) != kResultOk || size.getWidth() <= 0 || size.getHeight() <= 0)
            continue;

        auto* image = XGetImage (in->display, in->window, 0, 0, (unsigned) size.getWidth(), (unsigned) size.getHeight(),
                                 AllPlanes, ZPixmap);
        if (image == nullptr)
            continue;

        long unpainted = 0;
        for (int y = 0; y < size.getHeight(); y += 4)
            for (int x = 0; x < size.getWidth(); x += 4)
                unpainted += (XGetPixel (image, x, y) & 0xffffff) == windowBackground ? 1 : 0;
        XDestroyImage (image);

        // Rounding up matches the loops' sample count; a width of 801 gives 201 columns (x = 0, 4,
        // ..., 800). The window counts as painted under 1 %: an 800 by 600 view gives 30000
        // samples, so fewer than 300 may still match.
        const long samples = ((size.getWidth() + 3) / 4) * ((size.getHeight() + 3) / 4);
        if (unpainted * 100 < samples)
            return true;
    }
    return false;
}

void LoopPerInstanceHost::releaseInstance (int index)
{
    auto* in = live (index);
    if (in == nullptr)
        return;

    // A shown editor goes without removed(). The next line then releases a view that was never
    // shown, or one kept by frameClearedThenRemoved.
    hideEditor (index, ViewGoes::releasedWhileAttached);
    releaseAndClear (in->view);

    // Disconnected both ways before either point is released.
    if (in->componentPoint != nullptr && in->controllerPoint != nullptr)
    {
        in->componentPoint->disconnect (in->controllerPoint);
        in->controllerPoint->disconnect (in->componentPoint);
    }
    releaseAndClear (in->componentPoint);
    releaseAndClear (in->controllerPoint);

    // Each object is terminated before its reference goes: controller first, then component.
    if (in->controller != nullptr)
        in->controller->terminate();
    releaseAndClear (in->controller);
    if (in->component != nullptr)
        in->component->terminate();
    releaseAndClear (in->component);

    releaseAndClear (in->factory3);
    releaseAndClear (in->factory2);
    // ModuleExit is called only when the factory was reached, pairing it with the ModuleEntry that
    // addInstance succeeded in before then.
    const bool entered = in->factory != nullptr;
    releaseAndClear (in->factory);
    if (entered)
        if (const auto exit = reinterpret_cast<ModuleExitFunction> (::dlsym (library, "ModuleExit")))
            exit();

    // The instance's frame, run loop and host context die with it.
    in->liveness.alive = false;
}

void LoopPerInstanceHost::releaseAll()
{
    // Newest first. Instances already released are skipped by live().
    for (int i = (int) instances.size(); --i >= 0;)
        releaseInstance (i);
}

std::vector<std::string> LoopPerInstanceHost::lateCalls() const
{
    return late->get();
}

int LoopPerInstanceHost::instanceWhoseLoopRunsThePlugIn() const
{
    // Returns the lowest-indexed live instance with any descriptor registered.
    for (const auto& in : instances)
        if (in->liveness.alive && in->runLoop.hasHandlers())
            return in->liveness.index;
    return -1;
}

int LoopPerInstanceHost::registrationChanges (int index) const
{
    const auto* in = live (index);
    // Gives 0 for a released or unknown index.
    return in != nullptr ? in->runLoop.registrationChanges() : 0;
}

//==============================================================================
namespace
{
// Globals because an Xlib error handler is a plain function with no user data, shared by the whole
// process.
std::atomic<int> xErrors { 0 };
std::mutex xErrorMutex;
std::string xFirstError;
XErrorHandler xPreviousHandler = nullptr;

int countXError (::Display* display, XErrorEvent* event)
{
    // Every error is counted; only the text of the first is kept. The lock guards the string
    // against a reader in firstError.
    if (xErrors++ == 0)
    {
        char text[256] = {};
        XGetErrorText (display, event->error_code, text, (int) sizeof (text));
        const std::lock_guard<std::mutex> lock (xErrorMutex);
        xFirstError = std::string (text) + " from request " + std::to_string ((int) event->request_code)
                    + ", resource " + std::to_string ((unsigned long) event->resourceid);
    }
    // Returns instead of exiting, so the process goes on after an X error.
    return 0;
}
} // namespace

XErrorCounter::XErrorCounter()
{
    // Reset for each new counter. The previous handler is saved so the destructor can put it back.
    xErrors = 0;
    xPreviousHandler = XSetErrorHandler (countXError);
}

XErrorCounter::~XErrorCounter()
{
    XSetErrorHandler (xPreviousHandler);
}

int XErrorCounter::count() const { return xErrors; }

std::string XErrorCounter::firstError() const
{
    const std::lock_guard<std::mutex> lock (xErrorMutex);
    // Gated on the count, so text left by an earlier counter is not returned when this one saw no
    // errors.
    return xErrors > 0 ? xFirstError : std::string();
}

//==============================================================================
Watchdog::Watchdog (double seconds, std::string whatHung)
    : thread ([this, seconds, what = std::move (whatHung)]
              {
                  std::unique_lock<std::mutex> lock (mutex);
                  // The predicate covers spurious wakeups and a destructor that finished before
                  // the wait began. If the time ends with done still false, _Exit stops the
                  // process without running destructors, which a hung plug-in thread could block.
                  if (! finished.wait_for (lock, std::chrono::duration<double> (seconds), [this] { return done; }))
                  {
                      std::fprintf (stderr, "FAILED: %s within %.0f s\n", what.c_str(), seconds);
                      std::fflush (stderr);
                      std::_Exit (1);
                  }
              })
{
}

Watchdog::~Watchdog()
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        // Set under the lock so the waiting thread sees it, then woken and joined.
        done = true;
    }
    finished.notify_all();
    thread.join();
}

} // namespace halcyra_test
