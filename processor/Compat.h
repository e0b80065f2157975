#pragma once

/*  Stand-ins for what the JUCE version we build against lacks or does differently on this
    platform. Each piece names what replaces it on a newer JUCE; delete it then.
*/

#include <juce_core/juce_core.h>

#include <deque>
#include <functional>

namespace lumora::compat
{

/*  A pool of one named thread that runs jobs one at a time in the order queued. JUCE 7's
    ThreadPool names every thread "Pool"; newer JUCE takes the name through ThreadPoolOptions.

    Threads: addJob from any thread; jobs run on the pool's own thread. stop() drops jobs that
    have not started and waits a bounded time for the running one; destroy the pool only once
    stop() has returned true (juce::Thread's own destructor would wait without limit).
*/
class NamedSerialPool : private juce::Thread
{
public:
    explicit NamedSerialPool (const juce::String& name) : juce::Thread (name)
    {
        startThread();
    }

    ~NamedSerialPool() override
    {
        jassert (! isThreadRunning());
    }

    // True once the thread has ended, after the job in flight; false when it still counts as
    // running after timeoutMs (a job that hangs, or a thread the platform ended at exit without
    // the pool hearing of it).
    bool stop (int timeoutMs)
    {
        {
            const juce::ScopedLock lock (queueLock);
            queue.clear();
        }
        signalThreadShouldExit();
        wakeUp.signal();
        return waitForThreadToExit (timeoutMs);
    }

    void addJob (std::function<void()> job)
    {
        {
            const juce::ScopedLock lock (queueLock);
            queue.push_back (std::move (job));
        }
        wakeUp.signal();
    }

    using juce::Thread::getThreadName;

private:
    void run() override
    {
        while (! threadShouldExit())
        {
            std::function<void()> job;
            {
                const juce::ScopedLock lock (queueLock);
                if (! queue.empty())
                {
                    job = std::move (queue.front());
                    queue.pop_front();
                }
            }
            if (job)
                job();
            else
                wakeUp.wait (-1);
        }
    }

    juce::CriticalSection queueLock;
    std::deque<std::function<void()>> queue;
    juce::WaitableEvent wakeUp;
};

// Opens a folder in the desktop's file browser. JUCE's startAsProcess hands the path to a shell
// quoted but not escaped on Linux, so xdg-open is started with an argument list instead.
inline void openFolderInFileBrowser (const juce::File& folder)
{
   #if JUCE_LINUX || JUCE_BSD
    juce::ChildProcess process;
    process.start (juce::StringArray { "xdg-open", folder.getFullPathName() }, 0);
   #else
    folder.startAsProcess();
   #endif
}

} // namespace lumora::compat
