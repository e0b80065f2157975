// Full-load cost of the whole processBlock: the processor base's effective values, the MIDI walk,
// eight voices of six heads from built-in source 0, reverb on, in each mode. Compare "rtf"
// (seconds of audio per second of CPU on one core) with bench_engine's. Run from the project root:
//   build-release/bench/bench_processor

#include "BenchProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace halcyra_bench;

void fullLoad (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    sampler_halcyra::SamplerHalcyraProcessor p;
    p.prepareToPlay (kRate, kBlock);

    set (p, "mode", (float) state.range (0));
    set (p, "space", 40.0f);
    set (p, "blend", 100.0f);
    for (int head = 1; head <= sampler_halcyra::kNumHeads; ++head)
    {
        set (p, sampler_halcyra::headParameterId (head, "on"), 1.0f);
        set (p, sampler_halcyra::headParameterId (head, "tone"), 6000.0f);
        set (p, sampler_halcyra::headParameterId (head, "loop"), 0.4f * (float) head);
    }

    juce::AudioBuffer<float> buffer (2, kBlock);
    juce::MidiBuffer notes = chordNoteOns(), empty;
    p.processBlock (buffer, notes);

    int block = 0;
    for (auto _ : state)
    {
        juce::MidiBuffer retrigger;
        if (++block % 10 == 0)
            retrigger.addEvent (juce::MidiMessage::noteOn (1, kChordKeys[(size_t) (block / 10 % 8)], (juce::uint8) 100), 100);
        p.processBlock (buffer, retrigger.isEmpty() ? empty : retrigger);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    const double audioSeconds = (double) state.iterations() * kBlock / kRate;
    state.counters["rtf"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK (fullLoad)->Arg (0)->Arg (1)->Arg (2)->ArgName ("mode")->Unit (benchmark::kMicrosecond)->MinTime (1.0);

BENCHMARK_MAIN();
