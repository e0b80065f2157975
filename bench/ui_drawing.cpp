// Cost of the interface foundation on every paint: the backdrop fetched from the sized-copy cache
// at the largest window's pixel size (a hit after the first paint), the first copy at a new size
// (what each step of a live resize pays), and one frame of painters at twice the pixel density.
//   build-release/bench/bench_ui_drawing

#include "ui/foundation/CacheProbes.h"
#include "ui/foundation/EmbeddedResources.h"
#include "ui/foundation/Fonts.h"
#include "ui/foundation/Painters.h"
#include "ui/foundation/Theme.h"

#include <benchmark/benchmark.h>

namespace
{

void backdropCacheHit (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    qm::loadImage ("backdrop_jpg", 4720, 4040);
    for (auto _ : state)
        benchmark::DoNotOptimize (qm::loadImage ("backdrop_jpg", 4720, 4040).getWidth());
}
BENCHMARK (backdropCacheHit);

void backdropNewSize (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const int width = (int) state.range (0);
    int step = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize (qm::loadImage ("backdrop_jpg", width + (step++ % 50), width * 2 / 3).getWidth());
    state.counters["cachedMB"] = (double) qm::imageLoaderStats().sizedCopyBytes / (1 << 20);
}
BENCHMARK (backdropNewSize)->Arg (1180)->Arg (4720)->Unit (benchmark::kMillisecond);

void paintersFrame (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const float s = 2.0f;
    juce::Image image (juce::Image::ARGB, 1200, 800, true);
    juce::Graphics g (image);
    const auto pillFont = qm::makeFont (qm::mediumTypeface(), 12.0f * s);
    for (auto _ : state)
    {
        qm::drawCard (g, { 20.0f, 20.0f, 1100.0f, 700.0f }, "Tape heads", s);
        qm::drawScreen (g, { 60.0f, 120.0f, 1000.0f, 300.0f }, s);
        for (int i = 0; i < 6; ++i)
            qm::drawPill (g, { 60.0f + 160.0f * (float) i, 460.0f, 140.0f, 48.0f }, 16.0f, qm::sectionColour (i),
                          i % 2 == 0, false, "HEAD " + juce::String (i + 1), pillFont, s);
        qm::drawBrand (g, { 60.0f, 560.0f, 600.0f, 36.0f }, qm::theme::text, juce::Justification::left);
    }
}
BENCHMARK (paintersFrame)->Unit (benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
