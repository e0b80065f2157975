/*
 * Holds one counted reference to the host's component handler in an atomic pointer, swapped in by
 * setHandler and released on replacement or destruction. Each value is reported as one begin,
 * perform and end edit under the id the wrapper uses.
 */
#include "processor/state/HostEditReporter.h"

#include <pluginterfaces/vst/ivsteditcontroller.h>

namespace lumora
{

HostEditReporter::~HostEditReporter()
{
    setHandler (nullptr);
}

void HostEditReporter::setHandler (Steinberg::FUnknown* newHandler)
{
    Steinberg::Vst::IComponentHandler* queried = nullptr;
    // A successful query hands back an added reference, which this object then owns.
    if (newHandler != nullptr
        && newHandler->queryInterface (Steinberg::Vst::IComponentHandler::iid, reinterpret_cast<void**> (&queried)) != Steinberg::kResultOk)
        queried = nullptr;

    if (auto* old = handler.exchange (queried))
        old->release();
}

bool HostEditReporter::canReport() const noexcept
{
    return handler.load() != nullptr;
}

void HostEditReporter::report (const juce::AudioProcessorParameter& parameter, float normalisedValue) const
{
    auto* host = handler.load();
    const auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (&parameter);
    if (host == nullptr || withId == nullptr)
        return;

    const auto id = (Steinberg::Vst::ParamID) vst3ParameterId (withId->getParameterID());
    host->beginEdit (id);
    host->performEdit (id, (Steinberg::Vst::ParamValue) normalisedValue);
    host->endEdit (id);
}

juce::uint32 HostEditReporter::vst3ParameterId (const juce::String& parameterId) noexcept
{
    // Masking clears the top bit of the 32-bit hash, keeping the id between 0 and 0x7fffffff.
    return (juce::uint32) parameterId.hashCode() & 0x7fffffffu;
}

} // namespace lumora
