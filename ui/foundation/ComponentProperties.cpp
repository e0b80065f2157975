/*
 * Writes and reads the help and dark-ground tags kept in a component's properties.
 */
#include "ui/foundation/ComponentProperties.h"

namespace qm
{

void setHelp (juce::Component& component, const juce::String& name, const juce::String& text)
{
    auto& properties = component.getProperties();
    properties.set (props::helpName, name);
    properties.set (props::helpText, text);
}

void markOnDark (juce::Component& component)
{
    component.getProperties().set (props::onDark, true);
    // Repaints so the new ground takes effect at once.
    component.repaint();
}

bool isOnDark (const juce::Component* component)
{
    if (component == nullptr)
        return false;

    int offset = 0;  // the component's top inside the one being looked at
    for (auto* a = component; a != nullptr; a = a->getParentComponent())
    {
        const auto& properties = a->getProperties();
        if (const auto* value = properties.getVarPointer (props::onDark))
            return (bool) *value;
        if (a != component)
            if (const auto* top = properties.getVarPointer (props::darkTop))
                return offset + component->getHeight() <= (int) *top + 1;
        // offset adds each level's y, which gives the component's top inside the next ancestor
        // checked.
        offset += a->getY();
    }
    return false;
}

} // namespace qm
