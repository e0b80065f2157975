// Full-load cost of the sound engine: 8 voices x 6 heads sounding, overlapping grains, head
// filters, wow, drift and reverb on, one voice retriggered every 100 ms so that three grain
// slots are busy on its heads; the cost of one note with one head; and the reverb alone. Run
// from the project root:
//   build-release/bench/bench_engine
// "rtf" is seconds of audio per second of CPU on one core; "head_sample_time" the cost of one
// head for one sample.

#include "processor/engine/FdnReverb.h"
#include "processor/engine/HeadEngine.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
using sampler_halcyra::HeadEngine;

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr int kHeadsSounding = HeadEngine::kVoices * sampler_halcyra::kNumHeads;

std::unique_ptr<lumora::SampleData> makeSource()
{
    auto data = std::make_unique<lumora::SampleData>();
    data->sampleRate = kRate;
    const int frames = (int) (kRate * 10.0);
    data->audio.setSize (2, frames);
    juce::Random random (3);
    for (int i = 0; i < frames; ++i)
    {
        const float tone = 0.3f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * i / kRate);
        data->audio.setSample (0, i, tone + 0.05f * (random.nextFloat() - 0.5f));
        data->audio.setSample (1, i, tone + 0.05f * (random.nextFloat() - 0.5f));
    }
    return data;
}

std::unique_ptr<HeadEngine> makeEngine (int mode, int heads)
{
    static const auto source = makeSource();
    auto engine = std::make_unique<HeadEngine>();
    engine->prepare (kRate, kBlock);
    engine->sample = source.get();

    auto& s = engine->settings;
    s.mode = mode;
    s.activeHeads = heads;
    s.blend = 1.0f;         // crossfades as long as half a grain: two grains always overlap
    s.wow = 0.5f;
    s.drift = 0.5f;
    s.wander = 0.5f;
    s.travel = 0.3f;
    s.attack = 0.01f;
    for (int h = 0; h < sampler_halcyra::kNumHeads; ++h)
    {
        auto& head = s.heads[(size_t) h];
        head.level = 0.8f;
        head.blend = 1.0f;
        head.tone = 6000.0f + 1000.0f * (float) h;
        head.loopSeconds = 0.3f + 0.4f * (float) h;
        head.position = 0.15f * (float) h;
        head.pitch = (float) ((h % 3) * 7 - 7);
    }
    engine->setOutputStage (80.0f, 40.0f, 60.0f, -6.0f);
    return engine;
}

// Renders blocks while the state runs, after two seconds to settle; between blocks, step
// changes what plays.
template <typename Step>
void renderWhileRunning (benchmark::State& state, HeadEngine& engine, int headsSounding, Step&& step)
{
    std::vector<float> left (kBlock), right (kBlock);
    auto block = [&]
    {
        step();
        engine.render (left.data(), right.data(), kBlock);
    };
    for (int i = 0; i < (int) (2.0 * kRate / kBlock); ++i)
        block();

    int64_t samples = 0;
    for (auto _ : state)
    {
        block();
        benchmark::DoNotOptimize (left.data());
        benchmark::ClobberMemory();
        samples += kBlock;
    }

    state.counters["rtf"] = benchmark::Counter ((double) samples / kRate, benchmark::Counter::kIsRate);
    state.counters["head_sample_time"] = benchmark::Counter ((double) samples * headsSounding,
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void fullLoad (benchmark::State& state)
{
    juce::ScopedNoDenormals noDenormals;
    const auto engine = makeEngine ((int) state.range (0), sampler_halcyra::kNumHeads);
    const int keys[HeadEngine::kVoices] { 48, 52, 55, 59, 60, 64, 67, 71 };
    for (const int key : keys)
        engine->noteOn (key, 100);

    const int retriggerBlocks = (int) (0.1 * kRate / kBlock);
    int block = 0, next = 0;
    renderWhileRunning (state, *engine, kHeadsSounding, [&]
    {
        if (++block % retriggerBlocks == 0)
        {
            const int key = keys[next++ % HeadEngine::kVoices];
            engine->noteOff (key);
            engine->noteOn (key, 100);
        }
    });
}

// What one held note with one head costs, output stage and reverb included: 1 / rtf is the
// part of one core it takes at 48 kHz.
void oneHead (benchmark::State& state)
{
    juce::ScopedNoDenormals noDenormals;
    const auto engine = makeEngine ((int) state.range (0), 1);
    engine->noteOn (60, 100);
    renderWhileRunning (state, *engine, 1, [] {});
}

// The reverb alone, as the output stage runs it: 512-sample chunks of noise at the settings
// the engine gives "size" 60 %.
void reverb (benchmark::State& state)
{
    juce::ScopedNoDenormals noDenormals;
    sampler_halcyra::FdnReverb reverb;
    reverb.prepare (kRate);
    reverb.setParameters (2.4f * 0.6f + 0.4f, 9.0f * 0.6f + 1.5f, 6500.0f, 0.4f, 0.75f, 60.0f, 20.0f);
    std::vector<float> inLeft (kBlock), inRight (kBlock), left (kBlock), right (kBlock);
    juce::Random random (5);
    for (int i = 0; i < kBlock; ++i)
    {
        inLeft[(size_t) i] = random.nextFloat() - 0.5f;
        inRight[(size_t) i] = random.nextFloat() - 0.5f;
    }

    int64_t samples = 0;
    for (auto _ : state)
    {
        reverb.processBlock (inLeft.data(), inRight.data(), left.data(), right.data(), kBlock);
        benchmark::DoNotOptimize (left.data());
        benchmark::ClobberMemory();
        samples += kBlock;
    }
    state.counters["rtf"] = benchmark::Counter ((double) samples / kRate, benchmark::Counter::kIsRate);
}

BENCHMARK (fullLoad)->ArgName ("mode")->Arg (0)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (oneHead)->ArgName ("mode")->Arg (0)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (reverb)->Unit (benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
