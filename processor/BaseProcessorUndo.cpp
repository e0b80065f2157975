/*
 * Runs edits through performUndoable, which notifies change listeners afterwards, and keeps a set
 * of parameter IDs that randomisation must skip.
 */
#include "BaseProcessor.h"

// Placeholder until the undo history and randomiser land.
namespace lumora
{

void BaseProcessor::performUndoable (const std::function<void()>& action)
{
    // Listeners hear of the change only after the action has run, so they read the new values.
    action();
    sendChangeMessage();
}

void BaseProcessor::pushUndoState() {}
void BaseProcessor::undo() {}
void BaseProcessor::redo() {}
float BaseProcessor::getRandomAmount() const { return 0.3f; }
void BaseProcessor::setRandomAmount (float) {}

void BaseProcessor::addRandomExclusions (std::initializer_list<const char*> ids)
{
    for (auto* id : ids)
        randomExclusions.insert (juce::String (id));
}

bool BaseProcessor::isRandomizable (const juce::String& parameterId) const
{
    // An ID stays randomizable unless it was passed to addRandomExclusions; nothing here removes
    // an exclusion.
    return randomExclusions.count (parameterId) == 0;
}

void BaseProcessor::randomize() {}
void BaseProcessor::randomizeSection (const juce::StringArray&) {}
void BaseProcessor::diceSource (int) {}

} // namespace lumora
