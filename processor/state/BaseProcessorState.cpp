#include "processor/state/BaseProcessor.h"
#include "processor/state/MessageThread.h"
#include "processor/state/OutsideXml.h"
#include "processor/state/StateTags.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace lumora
{
namespace
{
const juce::Identifier idKey (kIdKey);
const juce::Identifier valueKey (kValueKey);
const juce::Identifier presetKey (kPresetKey);
const juce::Identifier presetNameKey (kPresetNameKey);
const juce::Identifier randomAmountKey (kRandomAmountKey);

// A number from outside as a plain value of the parameter: anything that is not a finite
// number in range (NaN, infinities, 1e300) must never reach the parameter.
float plainValueFrom (const juce::RangedAudioParameter& parameter, const juce::var& v)
{
    const auto& range = parameter.getNormalisableRange();
    const double number = v.isVoid() ? 0.0 : (double) v;
    if (! std::isfinite (number))
        return range.convertFrom0to1 (parameter.getDefaultValue());
    return (float) juce::jlimit ((double) range.start, (double) range.end, number);
}

float normalisedFrom (const juce::RangedAudioParameter& parameter, float plain)
{
    const auto& range = parameter.getNormalisableRange();
    return range.convertTo0to1 (range.snapToLegalValue (plain));
}

// The loaded tree made ready to go live: the tree pushes listed values straight into the
// parameters, so every "PARAM" value is cleaned first, and later duplicates (of any child's
// id, of "EXTRA", of "VARY") are dropped so that the tree, the parameters and later
// snapshots agree.
// Fills unlisted with the parameters that the loaded tree does not list.
juce::ValueTree cleanLoadedState (juce::ValueTree loaded,
                                  const std::vector<juce::RangedAudioParameter*>& parameters,
                                  std::vector<juce::RangedAudioParameter*>& unlisted)
{
    std::unordered_map<juce::String, size_t> indexOfId;
    for (size_t p = 0; p < parameters.size(); ++p)
        indexOfId.emplace (parameters[p]->getParameterID(), p);

    std::vector<bool> listed (parameters.size(), false);
    std::unordered_set<juce::String> seenIds;
    bool haveExtra = false, haveVary = false;
    std::vector<juce::ValueTree> kept;
    kept.reserve ((size_t) loaded.getNumChildren());

    for (auto child : loaded)
    {
        // Only the first "EXTRA" and "VARY" are ever read; a later one would linger unread.
        if (child.hasType (kExtraTag) || child.hasType (kVaryTag))
        {
            auto& seen = child.hasType (kExtraTag) ? haveExtra : haveVary;
            if (seen)
                continue;
            seen = true;
        }

        if (child.hasProperty (idKey))
        {
            const auto id = child.getProperty (idKey).toString();
            if (! seenIds.insert (id).second)
                continue;

            // An id this version does not know (a later version's parameter) stays in the tree,
            // so saving again keeps its value.
            const auto found = indexOfId.find (id);
            if (found != indexOfId.end())
            {
                listed[found->second] = true;
                if (child.hasProperty (valueKey))
                    child.setProperty (valueKey, (double) plainValueFrom (*parameters[found->second], child.getProperty (valueKey)), nullptr);
            }
        }
        kept.push_back (child);
    }

    // The live tree keeps its own type whatever letter case the state used.
    juce::ValueTree state (kStateTag);
    state.copyPropertiesFrom (loaded, nullptr);
    loaded.removeAllChildren (nullptr);
    for (auto& child : kept)
        state.appendChild (child, nullptr);

    for (size_t p = 0; p < parameters.size(); ++p)
        if (! listed[p])
            unlisted.push_back (parameters[p]);
    return state;
}

void replaceExtra (juce::ValueTree& state, BaseProcessor& processor)
{
    auto old = state.getChildWithName (kExtraTag);
    if (old.isValid())
        state.removeChild (old, nullptr);

    juce::ValueTree extra (kExtraTag);
    processor.saveExtraState (extra);
    state.appendChild (extra, nullptr);
}
} // namespace

juce::ValueTree BaseProcessor::copyLiveState (juce::String* nameOut)
{
    const juce::ScopedLock lock (stateLock);
    if (nameOut != nullptr)
        *nameOut = presetName;
    return apvts.copyState();
}

void BaseProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    juce::String name;
    auto state = copyLiveState (&name);

    state.setProperty (presetKey, currentProgram.load(), nullptr);
    state.setProperty (presetNameKey, name, nullptr);
    replaceExtra (state, *this);
    vary.write (state);

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destination);
}

void BaseProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto xml = readStateBinary (data, sizeInBytes);
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (kStateTag))
        return;

    std::vector<juce::RangedAudioParameter*> unlisted;
    auto state = cleanLoadedState (juce::ValueTree::fromXml (*xml), rangedParameters(), unlisted);
    xml.reset();

    // An index outside the program list would make the host's program parameter (which
    // clamps) choose the last program over everything just loaded.
    const double presetNumber = (double) state.getProperty (presetKey, 0);
    const int program = (std::isfinite (presetNumber) && presetNumber >= 0.0 && presetNumber < (double) programs.size())
                            ? (int) presetNumber
                            : 0;
    if (state.hasProperty (presetKey))
        state.setProperty (presetKey, program, nullptr);

    const double amount = state.hasProperty (randomAmountKey) ? (double) state.getProperty (randomAmountKey)
                                                              : (double) 0.3f;
    state.setProperty (randomAmountKey, std::isfinite (amount) ? juce::jlimit (0.0, 1.0, amount) : (double) 0.3f, nullptr);

    const auto extra = state.getChildWithName (kExtraTag);
    const auto varyTree = state.getChildWithName (kVaryTag);
    const auto name = state.getProperty (presetNameKey, "Init").toString();

    // The tree leaves a parameter alone when its plain value already matches, so a switch the
    // host left at 0.2 would stay there although it reads off; each one is set to the exact value.
    // The targets are read while the tree is still private: once live, the message thread may
    // write into it.
    std::vector<std::pair<juce::RangedAudioParameter*, float>> targets;
    for (auto* parameter : rangedParameters())
    {
        float target = parameter->getDefaultValue();
        if (std::find (unlisted.begin(), unlisted.end(), parameter) == unlisted.end())
        {
            const auto child = state.getChildWithProperty (idKey, parameter->getParameterID());
            if (! child.hasProperty (valueKey))
                continue;
            target = normalisedFrom (*parameter, plainValueFrom (*parameter, child.getProperty (valueKey)));
        }
        targets.emplace_back (parameter, target);
    }

    // A program told on a host thread left the host with its values; those the load changes are
    // corrected the same way, since the host may keep its own record of them.
    const bool correctHost = hostEdits.canReport()
                          && std::any_of (toldByProgram.begin(), toldByProgram.end(), [] (const auto& told) { return told->load(); });
    const auto before = correctHost ? rangedValues() : std::vector<float>();

    {
        const juce::ScopedLock lock (stateLock);
        apvts.replaceState (state);
        presetName = name;
    }

    for (const auto& [parameter, target] : targets)
        if (parameter->getValue() != target)
            parameter->setValueNotifyingHost (target);
    if (correctHost)
        correctWhatAProgramTold (before);
    for (auto& told : toldByProgram)
        told->store (false);
    for (auto& changed : changedSinceLoad)
        changed->store (false, std::memory_order_relaxed);
    loadedValuesToReport.store (true, std::memory_order_release);

    currentProgram = program;

    loadExtraState (extra);
    vary.read (varyTree);

    postStateLoadFollowUp();
}

void BaseProcessor::postStateLoadFollowUp()
{
    // Made under the lock: the weak-reference master creates its shared pointer lazily.
    juce::WeakReference<BaseProcessor> weak;
    {
        const juce::ScopedLock lock (stateLock);
        weak = this;
    }

    const auto load = ++stateLoadCount;
    juce::MessageManager::callAsync ([weak, load]() mutable
    {
        if (auto* self = weak.get(); self != nullptr && self->stateLoadCount.load() == load)
        {
            self->undoHistory.clear();
            self->undoIndex = -1;
            self->pushUndoState();
            self->sendChangeMessage();
        }
    });
}

juce::ValueTree BaseProcessor::makeStateSnapshot()
{
    auto state = copyLiveState (nullptr);
    state.removeProperty (randomAmountKey, nullptr);
    state.removeProperty (presetNameKey, nullptr);
    replaceExtra (state, *this);
    vary.write (state);
    return state;
}

void BaseProcessor::applyState (const juce::ValueTree& snapshot)
{
    for (auto* parameter : rangedParameters())
    {
        const auto child = snapshot.getChildWithProperty (idKey, parameter->getParameterID());
        if (child.isValid())
            setParameterInGesture (*parameter, normalisedFrom (*parameter, plainValueFrom (*parameter, child.getProperty (valueKey))));
        else if (parameter->getValue() != parameter->getDefaultValue())
            setParameterInGesture (*parameter, parameter->getDefaultValue());
    }

    loadExtraState (snapshot.getChildWithName (kExtraTag));
    vary.read (snapshot.getChildWithName (kVaryTag));
}

void BaseProcessor::setCurrentProgram (int index)
{
    if ((unsigned) index >= (unsigned) programs.size())
        return;

    // On a host's own thread (the program-change parameter with no editor open) the host hears
    // the new values here, before its call returns. JUCE's wrapper would queue them and ask the
    // host for a refresh from the plug-in's own thread instead; a host reopening a session loads
    // its state right after choosing the program, and a refresh landing in that load made it hand
    // its older values back.
    const bool tellHostHere = ! onMessageThread() && hostEdits.canReport();
    const auto before = tellHostHere ? rangedValues() : std::vector<float>();

    performUndoable ([this, index] { changeProgram (index); });

    if (tellHostHere)
        tellHostOfProgram (before);
    else
        updateHostDisplay (juce::AudioProcessor::ChangeDetails().withProgramChanged (true));
}

std::vector<float> BaseProcessor::rangedValues() const
{
    std::vector<float> values;
    values.reserve (rangedList.size());
    for (auto* parameter : rangedList)
        values.push_back (parameter->getValue());
    return values;
}

void BaseProcessor::tellHostOfProgram (const std::vector<float>& before)
{
    for (size_t i = 0; i < rangedList.size(); ++i)
    {
        const float value = rangedList[i]->getValue();
        if (value != before[i])
        {
            hostEdits.report (*rangedList[i], value);
            toldByProgram[i]->store (true);
        }
    }
}

void BaseProcessor::correctWhatAProgramTold (const std::vector<float>& before)
{
    for (size_t i = 0; i < rangedList.size(); ++i)
    {
        const float value = rangedList[i]->getValue();
        if (toldByProgram[i]->load() && value != before[i])
            hostEdits.report (*rangedList[i], value);
    }
}

void BaseProcessor::changeProgram (int index)
{
    const auto& program = programs[(size_t) index];
    currentProgram = index;
    setPresetName (program.name);

    for (auto* parameter : rangedParameters())
    {
        float target = parameter->getDefaultValue();
        for (const auto& [id, value] : program.values)
            if (id == parameter->getParameterID())
                target = normalisedFrom (*parameter, plainValueFrom (*parameter, value));
        setParameterInGesture (*parameter, target);
    }

    applyProgramExtras (index);
    vary.read ({});
}

} // namespace lumora
