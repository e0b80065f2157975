/*
 * Helpers shared by the state and undo tests. They read and write parameters in plain units
 * through the processor's parameter tree, and pump the JUCE message loop so posted calls run. They
 * also build raw state blobs with any header values and check that a processor is left sane.
 * Values are set through setValueNotifyingHost, so a change behaves like one from a host or the
 * UI.
 */
#pragma once

#include "processor/FactoryPresets.h"
#include "processor/SamplerHalcyraProcessor.h"
#include "processor/state/OutsideXml.h"
#include "processor/state/StateSnapshot.h"
#include "TempHome.h"
#include "ParameterTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <optional>

namespace halcyra_test
{

inline void pump (int ms = 30)
{
    // Runs the message loop for ms milliseconds; needed wherever a test waits on work the
    // processor posts.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

inline float plain (lumora::BaseProcessor& p, const juce::String& id)
{
    // The raw atomic holds the plain value, e.g. 61.5 for drift, not a 0..1 value.
    return p.apvts.getRawParameterValue (id)->load();
}

inline void setPlain (lumora::BaseProcessor& p, const juce::String& id, float value)
{
    auto& param = parameter (p, id);
    // Converts to 0..1 first: for a parameter ranging 0 to 100, 61.5 becomes 0.615.
    param.setValueNotifyingHost (param.convertTo0to1 (value));
}

inline float defaultPlain (lumora::BaseProcessor& p, const juce::String& id)
{
    auto& param = parameter (p, id);
    return param.convertFrom0to1 (param.getDefaultValue());
}

// True when every parameter sits at its default.
inline bool allAtDefaults (lumora::BaseProcessor& p)
{
    for (auto* param : p.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param))
            if (std::abs (ranged->getValue() - ranged->getDefaultValue()) > 1.0e-6f)
                return false;
    return true;
}

// Every parameter finite and in range, the amount finite and in range, and the state saves.
inline void expectSane (lumora::BaseProcessor& p)
{
    for (auto* param : p.getParameters())
    {
        const float v = param->getValue();
        // getValue is normalised, so every parameter must read within 0..1.
        EXPECT_TRUE (std::isfinite (v) && v >= 0.0f && v <= 1.0f) << param->getName (64) << " = " << v;
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param))
        {
            const float raw = p.apvts.getRawParameterValue (ranged->getParameterID())->load();
            EXPECT_TRUE (std::isfinite (raw)) << ranged->getParameterID();
        }
    }
    const float amount = p.getRandomAmount();
    EXPECT_TRUE (std::isfinite (amount) && amount >= 0.0f && amount <= 1.0f);
    // The unsigned cast turns -1 into a huge value, so a negative program fails the same bound as
    // one past the end.
    EXPECT_TRUE ((unsigned) p.getCurrentProgram() < (unsigned) p.getNumPrograms());

    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    // The saved blob must parse back.
    EXPECT_NE (lumora::readStateBinary (saved.getData(), (int) saved.getSize()), nullptr);
}

// A plug-in state blob around any text, with the length field given or the text's own.
inline juce::MemoryBlock blobOf (const juce::String& text, std::optional<int> length = {}, juce::uint32 magic = 0x21324356)
{
    juce::MemoryOutputStream out;
    // Writes the magic and then the length as four-byte little-endian ints, followed by the UTF-8
    // text and a closing zero byte, in the layout the processor saves. Passing length lets a test
    // write a field that disagrees with the text.
    out.writeInt ((int) magic);
    out.writeInt (length.value_or ((int) text.getNumBytesAsUTF8()));
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte (0);
    return out.getMemoryBlock();
}

inline void load (lumora::BaseProcessor& p, const juce::MemoryBlock& blob)
{
    p.setStateInformation (blob.getData(), (int) blob.getSize());
}

} // namespace halcyra_test
