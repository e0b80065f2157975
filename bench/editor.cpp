// The instrument's window, painted as its peer paints it: one full repaint at 944 x 808 into an
// image at display scale 1, 1.5 and 2 (target: at most 8 ms at scale 1), and the memory its
// picture caches keep after a resize sweep from the smallest window to the largest, with a
// repaint at every size: the shared caches' bytes after one paint at the largest size and after
// the sweep (bounded: the same), and the growth of resident memory over the sweep; one frame of
// the two head views as the window repaints it, the views opaque (as built) or painted over the
// layers beneath; and the views' frames in each of the three demo programs.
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

// The whole editor painted into an image through the renderer its window's peer paints with.
juce::Image paintEditor (juce::Component& editor, float scale)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) editor.getWidth() * scale),
                       juce::roundToInt ((float) editor.getHeight() * scale), true);
    const auto context = editor.getLookAndFeel().createGraphicsContext (image, {}, juce::RectangleList<int> (image.getBounds()));
    juce::Graphics g (*context);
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
// The editor under a parent that fills black as the host's wrapper does, and one display frame
// of its two head views: the image cleared within the views' bounds as the window's peer clears
// it, then the window painted within them through the peer's renderer.
struct ViewsInWindow
{
    ViewsInWindow (sampler_halcyra::SamplerHalcyraProcessor& p, float scaleIn, bool layered) : editor (p), scale (scaleIn)
    {
        wrapper.addAndMakeVisible (editor);
        wrapper.setSize (editor.getWidth(), editor.getHeight());
        for (auto* child : editor.getChildren())
            if (auto* view = dynamic_cast<qm::AnimatedComponent*> (child))
            {
                if (layered)
                {
                    view->setOpaque (false);
                    view->paintBeneath = nullptr;
                }
                if (dynamic_cast<sampler_halcyra::PhaseOrbit*> (view) != nullptr)
                    orbit = view;
                area = area.isEmpty() ? view->getBounds() : area.getUnion (view->getBounds());
            }
        image = juce::Image (juce::Image::ARGB, juce::roundToInt ((float) wrapper.getWidth() * scale),
                             juce::roundToInt ((float) wrapper.getHeight() * scale), true);
        physicalArea = area.toFloat().transformedBy (juce::AffineTransform::scale (scale)).getSmallestIntegerContainer();
        paint();  // the caches fill once
    }

    // The orbit takes the newest view frame, then the views repaint.
    void frame()
    {
        if (orbit != nullptr)
            orbit->update (1.0 / 60.0);
        paint();
    }

    // Through the renderer the look-and-feel gives the window's peer, as the peer paints.
    void paint()
    {
        image.clear (physicalArea);
        const auto context = wrapper.getLookAndFeel().createGraphicsContext (image, {}, juce::RectangleList<int> (physicalArea));
        juce::Graphics g (*context);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.reduceClipRegion (area);
        wrapper.paintEntireComponent (g, false);
    }

    struct Wrapper : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
    } wrapper;
    sampler_halcyra::SamplerHalcyraEditor editor;
    float scale;
    qm::AnimatedComponent* orbit = nullptr;
    juce::Rectangle<int> area, physicalArea;
    juce::Image image;
};

// layered 0: the views opaque, as built, painting the window's picture beneath themselves; 1: the
// views transparent, the wrapper and the editor painted under them.
void viewsFrameInWindow (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    sampler_halcyra::SamplerHalcyraProcessor p;
    const auto frame = playedFrame (p);
    ViewsInWindow window (p, (float) state.range (0) / 2.0f, state.range (1) != 0);

    int64_t sequence = 0;
    for (auto _ : state)
    {
        publishFrame (p, frame, ++sequence);
        window.frame();
    }
}

// The head views' frames in a demo program (1 "Airport Loops", Tape; 4 "Constellation"; 7
// "Disintegration", Memory) at scale 1: the program and its built-in source, eight notes held
// for two seconds, then the 60 view frames of the next two seconds, painted in turn as the
// window repaints them. A frame's time times 3 is the views' share of one core in percent at
// the 30 frames a second the audio thread publishes.
void demoProgramFrames (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    sampler_halcyra::SamplerHalcyraProcessor p;
    p.setCurrentProgram ((int) state.range (0));
    for (int waited = 0; waited < 5000 && (p.sourcePicker.isLoading() || waited < 50); waited += 10)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    p.prepareToPlay (kRate, kBlock);
    p.openEditorCount = 1;
    juce::AudioBuffer<float> buffer (2, kBlock);
    juce::MidiBuffer notes = chordNoteOns(), empty;
    p.processBlock (buffer, notes);
    for (int block = 0; block < 2 * (int) kRate / kBlock; ++block)
        p.processBlock (buffer, empty);
    std::vector<sampler_halcyra::ViewSnapshot> frames;
    for (int block = 0; frames.size() < 60; ++block)
    {
        p.processBlock (buffer, empty);
        if (block % 3 == 2)  // 1536 samples: about one frame each 1/30 s
            frames.push_back (p.takeNewestViewSnapshot());
    }
    p.openEditorCount = 0;

    ViewsInWindow window (p, 1.0f, false);
    int64_t sequence = 0;
    for (auto _ : state)
    {
        publishFrame (p, frames[(size_t) (sequence % (int64_t) frames.size())], sequence + 1);
        ++sequence;
        window.frame();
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
BENCHMARK (demoProgramFrames)->Arg (1)->Arg (4)->Arg (7)->ArgName ("program")->Unit (benchmark::kMillisecond);
BENCHMARK (resizeSweepMemory)->Iterations (1)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
