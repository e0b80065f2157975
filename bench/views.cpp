// One display frame of the two head views: the orbit takes a new view frame, then both views
// paint into an image at the size the editor gives them (work area 200 units high) at editor
// scale 1, 1.5 and 2. The frame comes from the processor playing eight notes in Memory mode.
// Target: at most 2 ms per frame. Run from the project root: build-release/bench/bench_views

#include "BenchProcessor.h"

#include "editor/views/HeadsView.h"
#include "editor/views/PhaseOrbit.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace halcyra_bench;

void viewsFrame (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    sampler_halcyra::SamplerHalcyraProcessor p;
    const auto frame = playedFrame (p);

    const auto scale = (float) state.range (0) / 2.0f;
    sampler_halcyra::ViewState viewState { &p, {}, 0 };
    sampler_halcyra::PhaseOrbit orbit (viewState, p);
    sampler_halcyra::HeadsView heads (p, viewState);
    const auto side = (int) std::lround (200.0f * scale);
    orbit.setSize (side, side);
    heads.setSize ((int) std::lround (712.0f * scale), side);
    orbit.unit = heads.unit = scale;

    juce::Image orbitImage (juce::Image::ARGB, orbit.getWidth(), orbit.getHeight(), true);
    juce::Image headsImage (juce::Image::ARGB, heads.getWidth(), heads.getHeight(), true);
    int64_t sequence = 0;

    for (auto _ : state)
    {
        publishFrame (p, frame, ++sequence);

        orbit.update (1.0 / 60.0);
        {
            juce::Graphics g (orbitImage);
            orbit.paintEntireComponent (g, false);
        }
        {
            juce::Graphics g (headsImage);
            heads.paintEntireComponent (g, false);
        }
    }
    state.counters["markers"] = (double) frame.markerCount;
}
} // namespace

BENCHMARK (viewsFrame)->Arg (2)->Arg (3)->Arg (4)->ArgName ("scale_x2")->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
