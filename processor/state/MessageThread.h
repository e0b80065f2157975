#pragma once

#include <juce_events/juce_events.h>

namespace lumora
{

// True on JUCE's message thread. In a VST3 on Linux that is the plug-in's own thread until a host
// attaches an editor and the host's UI thread after, so callers ask instead of assuming; false
// while no message manager exists, and callers then post or skip.
inline bool onMessageThread() noexcept
{
    return juce::MessageManager::existsAndIsCurrentThread();
}

} // namespace lumora
