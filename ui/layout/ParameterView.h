#pragma once

// A widget that shows the values of parameters by id, whatever binds it to them.
// Message thread only.

#include <juce_core/juce_core.h>

#include <optional>

namespace qm::layout
{
class ParameterView
{
public:
    virtual ~ParameterView() = default;

    // The value the widget shows for the parameter, or nothing when it does not show it.
    virtual std::optional<int> getValue (const juce::String& parameterId) const = 0;
};
} // namespace qm::layout
