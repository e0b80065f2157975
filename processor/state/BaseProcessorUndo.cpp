/*
 * Keeps a list of state snapshots of up to 100 entries, with an index to the current one, and
 * records or steps through it only on the message thread. performUndoable records the state before
 * and after an action; undo and redo first record any change not yet held, then apply a
 * neighbouring entry. The randomize actions run through performUndoable with an amount read from
 * the state tree.
 */
#include "processor/state/BaseProcessor.h"
#include "processor/state/MessageThread.h"
#include "processor/state/StateSnapshot.h"
#include "processor/state/StateTags.h"

#include <cmath>

namespace lumora
{
namespace
{
constexpr size_t maxUndoEntries = 100;
const juce::Identifier randomAmountKey (kRandomAmountKey);

float cleanAmount (double amount)
{
    // Non-finite input falls back to 0.3; anything else is clamped, so 1.7 gives 1.0 and -0.2
    // gives 0.0.
    return std::isfinite (amount) ? (float) juce::jlimit (0.0, 1.0, amount) : 0.3f;
}
} // namespace

void BaseProcessor::performUndoable (const std::function<void()>& action)
{
    // The first snapshot records changes made since the last one, so undoing the action returns to
    // the state just before it rather than an older one.
    pushUndoState();
    action();
    pushUndoState();
    sendChangeMessage();
}

void BaseProcessor::postUndoHistoryStart()
{
    juce::WeakReference<BaseProcessor> weak;
    {
        const juce::ScopedLock lock (stateLock);
        weak = this;
    }
    juce::MessageManager::callAsync ([weak]() mutable
    {
        // The starting entry is recorded only if nothing was pushed before the message thread runs
        // this, and nothing happens once the processor is gone.
        if (auto* self = weak.get(); self != nullptr && self->undoHistory.empty())
        {
            self->pushUndoState();
            self->sendChangeMessage();
        }
    });
}

bool BaseProcessor::currentStateIsRecorded()
{
    return undoIndex >= 0 && undoIndex < (int) undoHistory.size()
        && statesEquivalent (undoHistory[(size_t) undoIndex], makeStateSnapshot());
}

void BaseProcessor::pushUndoState()
{
    if (! onMessageThread())
        return;

    auto snapshot = makeStateSnapshot();
    // An unchanged state is not pushed again, so repeated calls leave a single entry.
    if (undoIndex >= 0 && undoIndex < (int) undoHistory.size()
        && statesEquivalent (undoHistory[(size_t) undoIndex], snapshot))
        return;

    // Drops the redo branch: with 5 entries and undoIndex 2, entries 3 and 4 go and the new
    // snapshot becomes index 3; with undoIndex -1 the list is emptied first.
    undoHistory.resize ((size_t) (undoIndex + 1));
    undoHistory.push_back (std::move (snapshot));
    // Past 100 entries the oldest goes, and the index then lands on the newest.
    if (undoHistory.size() > maxUndoEntries)
        undoHistory.erase (undoHistory.begin());
    undoIndex = (int) undoHistory.size() - 1;
}

void BaseProcessor::undo()
{
    if (onMessageThread())
    {
        // An unrecorded change becomes the newest entry first, so redo can return to it.
        pushUndoState();
        if (undoIndex > 0)
            applyState (undoHistory[(size_t) --undoIndex]);
    }
    sendChangeMessage();
}

void BaseProcessor::redo()
{
    if (onMessageThread())
    {
        // A change that no snapshot holds yet is recorded first (ending the redo branch)
        // rather than thrown away by stepping forward.
        if (undoIndex >= 0 && ! currentStateIsRecorded())
            pushUndoState();
        else if (undoIndex >= 0 && undoIndex < (int) undoHistory.size() - 1)
            applyState (undoHistory[(size_t) ++undoIndex]);
    }
    sendChangeMessage();
}

float BaseProcessor::getRandomAmount() const
{
    const juce::ScopedLock lock (stateLock);
    const auto value = apvts.state.getProperty (randomAmountKey);
    return value.isVoid() ? 0.3f : cleanAmount ((double) value);
}

void BaseProcessor::setRandomAmount (float amount)
{
    const juce::ScopedLock lock (stateLock);
    apvts.state.setProperty (randomAmountKey, (double) cleanAmount ((double) amount), nullptr);
}

void BaseProcessor::addRandomExclusions (std::initializer_list<const char*> ids)
{
    for (auto* id : ids)
        randomExclusions.insert (juce::String (id));
}

bool BaseProcessor::isRandomizable (const juce::String& parameterId) const
{
    return randomExclusions.count (parameterId) == 0;
}

void BaseProcessor::randomize()
{
    const float amount = getRandomAmount();
    performUndoable ([this, amount]
    {
        for (auto* parameter : rangedParameters())
            if (isRandomizable (parameter->getParameterID()))
                randomizeParameter (*parameter, amount, random);
    });
}

void BaseProcessor::randomizeSection (const juce::StringArray& parameterIds)
{
    const float amount = getRandomAmount();
    // parameterIds is captured by reference, which holds because performUndoable runs the action
    // before returning.
    performUndoable ([this, amount, &parameterIds]
    {
        for (auto* parameter : rangedParameters())
        {
            const auto& id = parameter->getParameterID();
            if (parameterIds.contains (id) && isRandomizable (id))
                randomizeParameter (*parameter, amount, random);
        }
    });
}

void BaseProcessor::diceSource (int slot)
{
    performUndoable ([this, slot] { pickRandomSource (slot, random); });
}

void randomizeParameter (juce::RangedAudioParameter& parameter, float amount, juce::Random& random)
{
    const float r = random.nextFloat();
    if (! std::isfinite (amount))
        amount = 0.3f;
    const auto& range = parameter.getNormalisableRange();
    float target = 0.0f;

    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&parameter))
    {
        // A choice changes with probability amount, to an index drawn evenly from all choices;
        // jmax keeps nextInt's bound at least 1.
        if (! (r < amount))
            return;
        const int k = random.nextInt (juce::jmax (1, choice->choices.size()));
        target = range.convertTo0to1 (range.snapToLegalValue ((float) k));
    }
    else if (dynamic_cast<juce::AudioParameterBool*> (&parameter) != nullptr)
    {
        // A toggle flips with half the probability a choice changes.
        if (! (r < amount / 2.0f))
            return;
        target = parameter.getValue() > 0.5f ? 0.0f : 1.0f;
    }
    else
    {
        // Value 0.5, amount 0.3 and r 0.9 give 0.5 + 0.8 × 0.3 = 0.74; results are clamped to
        // 0..1.
        target = juce::jlimit (0.0f, 1.0f, parameter.getValue() + (2.0f * r - 1.0f) * amount);
    }

    // Begin and end around the set make the host see one edit.
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (target);
    parameter.endChangeGesture();
}

} // namespace lumora
