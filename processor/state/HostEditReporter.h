#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace Steinberg
{
class FUnknown;
namespace Vst
{
class IComponentHandler;
}
} // namespace Steinberg

namespace lumora
{

/*  Tells a VST3 host about parameter values through the component handler it gave the edit
    controller, on the calling thread and before that thread's call returns.

    JUCE's wrapper tells the host only from the plug-in's message thread. A change made on a host's
    own thread (a program chosen through the program-change parameter with no editor open) waits
    in the wrapper's queue instead, and the refresh it asks for reaches the host later, from the
    plug-in's own thread: possibly in the middle of the state load that a host reopening a session
    does next, when the host then hands its older record back.

    Threads: setHandler where the wrapper installs the processor; report on any host thread.
*/
class HostEditReporter
{
public:
    HostEditReporter() = default;
    ~HostEditReporter();

    // Keeps a reference to the host's handler; null or a handler of another kind clears it.
    void setHandler (Steinberg::FUnknown* handler);
    bool canReport() const noexcept;

    // One edit, begun, performed and ended, of the parameter to normalisedValue.
    void report (const juce::AudioProcessorParameter& parameter, float normalisedValue) const;

    // The VST3 id that JUCE's wrapper gives the parameter with this id: the id's hash with the top
    // bit cleared, as the wrapper's default settings have it.
    static juce::uint32 vst3ParameterId (const juce::String& parameterId) noexcept;

private:
    std::atomic<Steinberg::Vst::IComponentHandler*> handler { nullptr };

    JUCE_DECLARE_NON_COPYABLE (HostEditReporter)
};

} // namespace lumora
