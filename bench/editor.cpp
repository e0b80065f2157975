// The instrument's window: one full repaint at 944 x 808 into an image at display scale 1, 1.5
// and 2 (target: at most 8 ms at scale 1), and the memory its picture caches keep after a
// resize sweep from the smallest window to the largest, with a repaint at every size.
// Run from the Release tree: build/bench/bench_editor

#include "BenchProcessor.h"

#include "editor/SamplerHalcyraEditor.h"

#include <benchmark/benchmark.h>

#include <fstream>

namespace
{
using namespace halcyra_bench;

juce::Image paintEditor (juce::Component& editor, float scale)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) editor.getWidth() * scale),
                       juce::roundToInt ((float) editor.getHeight() * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    editor.paintEntireComponent (g, false);
    return image;
}

void fullRepaint (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    sampler_halcyra::SamplerHalcyraProcessor p;
    sampler_halcyra::SamplerHalcyraEditor editor (p);
    const auto scale = (float) state.range (0) / 2.0f;
    paintEditor (editor, scale);  // the caches fill once, as on the first paint of a window

    for (auto _ : state)
    {
        // Every component repaints, as after a size or look change, but caches stay valid.
        editor.repaint();
        benchmark::DoNotOptimize (paintEditor (editor, scale));
    }
}

// Resident memory in kB, from the kernel's view of this process.
double residentKilobytes()
{
    std::ifstream statm ("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return (double) resident * (double) sysconf (_SC_PAGESIZE) / 1024.0;
}

void resizeSweepMemory (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    sampler_halcyra::SamplerHalcyraProcessor p;
    sampler_halcyra::SamplerHalcyraEditor editor (p);
    double grown = 0.0, largest = 0.0;

    for (auto _ : state)
    {
        editor.setSize (2360, 2020);
        paintEditor (editor, 1.0f);
        const auto before = residentKilobytes();
        for (int width = 566; width <= 2360; width += 46)
        {
            editor.setSize (width, juce::roundToInt ((float) width * 808.0f / 944.0f));
            paintEditor (editor, 1.0f);
        }
        editor.setSize (2360, 2020);
        paintEditor (editor, 1.0f);
        grown = residentKilobytes() - before;
        largest = before;
    }
    // What the sweep left behind beyond one paint at the largest size, and the total then.
    state.counters["grown_kB"] = grown;
    state.counters["resident_kB"] = largest;
}
} // namespace

BENCHMARK (fullRepaint)->Arg (2)->Arg (3)->Arg (4)->ArgName ("scale_x2")->Unit (benchmark::kMillisecond);
BENCHMARK (resizeSweepMemory)->Iterations (1)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
