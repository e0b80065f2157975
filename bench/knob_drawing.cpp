// Drawing one dial of each size role into an image at scale 1 and 2, with the body picture
// already cached at that size: the window holds about 60 dials, so a medium one must draw in
// well under 100 microseconds. Run from the project root:
//   build-release/bench/bench_knob_drawing

#include "ui/knobs/KnobMetrics.h"
#include "ui/knobs/KnobRenderer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <benchmark/benchmark.h>

static void knob (benchmark::State& state)
{
    const int role = (int) state.range (0);
    const auto scale = (float) state.range (1);
    const float side = qm::knobMetrics (role).diameter;
    const int pixels = (int) std::ceil (side * scale);

    qm::KnobPaintState paint;
    paint.sliderPos = 0.62f;
    paint.startAngle = 1.2f * juce::MathConstants<float>::pi;
    paint.endAngle = 2.8f * juce::MathConstants<float>::pi;
    paint.defaultPos = 0.5f;
    paint.varyRange = 0.2f;
    paint.varyLive = 0.4f;

    juce::Image image (juce::Image::ARGB, pixels, pixels, true);
    const auto draw = [&]
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        qm::drawKnob (g, { 0.0f, 0.0f, side, side }, paint, role);
    };
    draw();  // warms the body cache for this pixel size

    for (auto _ : state)
    {
        image.clear (image.getBounds());
        draw();
        benchmark::ClobberMemory();
    }

    state.SetLabel ("role " + std::to_string (role) + ", " + std::to_string (pixels) + " px");
}

BENCHMARK (knob)->ArgsProduct ({ { 0, 1, 2 }, { 1, 2 } })->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
