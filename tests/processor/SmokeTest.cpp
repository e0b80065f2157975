/*
 * Builds the processor under a JUCE GUI initialiser and checks that it exposes exactly 93
 * parameters.
 */
#include "processor/SamplerHalcyraProcessor.h"

#include <gtest/gtest.h>

TEST (Smoke, ProcessorHas93Parameters)
{
    juce::ScopedJuceInitialiser_GUI juce;
    sampler_halcyra::SamplerHalcyraProcessor processor;
    EXPECT_EQ (processor.getParameters().size(), 93);
}
