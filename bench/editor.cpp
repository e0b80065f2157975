// The instrument's window: one full repaint at 944 x 808 into an image at display scale 1, 1.5
// and 2 (target: at most 8 ms at scale 1), and the memory its picture caches keep after a
// resize sweep from the smallest window to the largest, with a repaint at every size: the
// shared caches' bytes after one paint at the largest size and after the sweep (bounded: the
// same), and the growth of resident memory over the sweep; and one frame of the two head views
// as the window repaints it, the views opaque (as built) or painted over the layers beneath.
// Run from the project root: build-release/bench/bench_editor

#include "BenchProcessor.h"

#include "editor/SamplerHalcyraEditor.h"
#include "editor/views/PhaseOrbit.h"
#include "ui/foundation/ImageCaches.h"

#include <benchmark/benchmark.h>

#include <fstream>

#include <malloc.h>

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

// One frame of the two head views as the display repaints it: a new view frame, the image
// cleared within the views' bounds as the window's peer clears it, then the window painted
// within them under a parent that fills black as the host's wrapper does. layered 0: the views
// opaque, as built, painting the window's picture beneath themselves; 1: the views transparent,
// the wrapper and the editor painted under them.
void viewsFrameInWindow (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    sampler_halcyra::SamplerHalcyraProcessor p;
    const auto frame = playedFrame (p);

    struct Wrapper : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
    } wrapper;
    sampler_halcyra::SamplerHalcyraEditor editor (p);
    wrapper.addAndMakeVisible (editor);
    wrapper.setSize (editor.getWidth(), editor.getHeight());

    qm::AnimatedComponent* orbit = nullptr;
    juce::Rectangle<int> area;
    for (auto* child : editor.getChildren())
        if (auto* view = dynamic_cast<qm::AnimatedComponent*> (child))
        {
            if (state.range (1) != 0)
            {
                view->setOpaque (false);
                view->paintBeneath = nullptr;
            }
            if (dynamic_cast<sampler_halcyra::PhaseOrbit*> (view) != nullptr)
                orbit = view;
            area = area.isEmpty() ? view->getBounds() : area.getUnion (view->getBounds());
        }

    const auto scale = (float) state.range (0) / 2.0f;
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) wrapper.getWidth() * scale),
                       juce::roundToInt ((float) wrapper.getHeight() * scale), true);
    const auto physicalArea = area.toFloat().transformedBy (juce::AffineTransform::scale (scale)).getSmallestIntegerContainer();
    const auto paintFrame = [&]
    {
        image.clear (physicalArea);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.reduceClipRegion (area);
        wrapper.paintEntireComponent (g, false);
    };
    paintFrame();  // the caches fill once

    int64_t sequence = 0;
    for (auto _ : state)
    {
        publishFrame (p, frame, ++sequence);
        if (orbit != nullptr)
            orbit->update (1.0 / 60.0);
        paintFrame();
    }
}

// Resident memory in kB, from the kernel's view of this process, once the allocator has handed
// back what it holds free, so that the figure counts what is still in use.
double residentKilobytes()
{
    malloc_trim (0);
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
    double grown = 0.0, largest = 0.0, oneSize = 0.0, afterSweep = 0.0;

    for (auto _ : state)
    {
        editor.setSize (2360, 2020);
        paintEditor (editor, 1.0f);
        const auto before = residentKilobytes();
        oneSize = (double) qm::imageCacheBytes() / 1024.0;
        for (int width = 566; width <= 2360; width += 46)
        {
            editor.setSize (width, juce::roundToInt ((float) width * 808.0f / 944.0f));
            paintEditor (editor, 1.0f);
        }
        editor.setSize (2360, 2020);
        paintEditor (editor, 1.0f);
        grown = residentKilobytes() - before;
        afterSweep = (double) qm::imageCacheBytes() / 1024.0;
        largest = before;
    }
    // What the sweep left behind beyond one paint at the largest size, and the total then.
    state.counters["grown_kB"] = grown;
    state.counters["resident_kB"] = largest;
    state.counters["caches_kB"] = oneSize;
    state.counters["caches_after_sweep_kB"] = afterSweep;
}
} // namespace

BENCHMARK (fullRepaint)->Arg (2)->Arg (3)->Arg (4)->ArgName ("scale_x2")->Unit (benchmark::kMillisecond);
BENCHMARK (viewsFrameInWindow)
    ->ArgsProduct ({ { 2, 3, 4 }, { 0, 1 } })
    ->ArgNames ({ "scale_x2", "layered" })
    ->Unit (benchmark::kMillisecond);
BENCHMARK (resizeSweepMemory)->Iterations (1)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
