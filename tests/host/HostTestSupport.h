#pragma once

// Shared helpers for the tests that drive the built VST3 through the project's own host code.
//
// Derive a fixture from HostedPluginTest: the bundle is loaded once per test suite (48 kHz, blocks
// of 512) and every test starts from the state the fresh instance had, so tests may change
// parameters, programs and state freely.

#include "tools/host/PluginHost.h"

#include <gtest/gtest.h>

#include <memory>

#ifndef HALCYRA_VST3_BUNDLE
 #error "HALCYRA_VST3_BUNDLE must name the built bundle"
#endif

namespace halcyra_test
{

/** JUCE's message manager for the whole test binary; the tests' main thread is the message thread. */
class JuceEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { juce.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
};

inline ::testing::Environment* const juceEnvironment = ::testing::AddGlobalTestEnvironment (new JuceEnvironment);

class HostedPluginTest : public ::testing::Test
{
public:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;

    static void SetUpTestSuite()
    {
        loaded = std::make_unique<halcyra_host::PluginHost>();
        const auto result = loaded->load (HALCYRA_VST3_BUNDLE, sampleRate, blockSize);
        loadError = result.getErrorMessage();

        if (result.wasOk())
        {
            loaded->learnParameterIds();
            freshState = loaded->getState();
        }
        else
        {
            loaded.reset();
        }
    }

    static void TearDownTestSuite()
    {
        loaded.reset();
        freshState.reset();
    }

protected:
    void SetUp() override
    {
        ASSERT_NE (loaded, nullptr) << "the bundle did not load: " << loadError;
        ASSERT_TRUE (loaded->prepare (sampleRate, blockSize).wasOk());
        ASSERT_TRUE (loaded->setState (freshState).wasOk());
    }

    static halcyra_host::PluginHost& host() { return *loaded; }

    /** The host parameter for a plug-in id; fails the test when there is none. */
    static juce::AudioProcessorParameter& param (const juce::String& id)
    {
        auto* p = loaded->findParameter (id);
        if (p == nullptr)
        {
            ADD_FAILURE() << "no parameter \"" << id << "\"";
            static juce::AudioParameterFloat placeholder ({ "missing", 1 }, "missing", 0.0f, 1.0f, 0.0f);
            return placeholder;
        }
        return *p;
    }

    static juce::MidiMessageSequence phrase (const juce::String& text)
    {
        juce::MidiMessageSequence seq;
        const auto r = halcyra_host::parsePhrase (text, seq);
        EXPECT_TRUE (r.wasOk()) << r.getErrorMessage();
        return seq;
    }

    static juce::AudioBuffer<float> renderPhrase (const juce::String& text, double seconds)
    {
        return loaded->renderSeconds (phrase (text), seconds).audio;
    }

    static int samplesAt (double seconds) { return (int) std::floor (seconds * sampleRate + 0.5); }

private:
    static inline std::unique_ptr<halcyra_host::PluginHost> loaded;
    static inline juce::MemoryBlock freshState;
    static inline juce::String loadError;
};

/** Expects every sample finite and within [-limit, limit]. */
inline ::testing::AssertionResult finiteAndBounded (const juce::AudioBuffer<float>& audio, float limit = 1.0f)
{
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            const float s = audio.getSample (ch, i);
            if (! std::isfinite (s) || std::abs (s) > limit)
                return ::testing::AssertionFailure() << "sample " << i << " of channel " << ch << " is " << s;
        }
    return ::testing::AssertionSuccess();
}

/** Expects [start, start + num) silent on every channel. */
inline ::testing::AssertionResult silent (const juce::AudioBuffer<float>& audio, int start, int num,
                                          float threshold = 1.0e-7f)
{
    const auto levels = halcyra_host::measure (audio, start, num);
    if (levels.finite && levels.peak <= threshold)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "peak " << levels.peak << " in samples " << start << " to "
                                         << start + num;
}

} // namespace halcyra_test
