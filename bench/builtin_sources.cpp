// Synthesis time of each built-in source, bypassing the process-wide cache. Source 0 is made
// while a host scans the plug-in, so every source must stay well under a second.
#include "processor/sources/BuiltinSources.h"

#include <benchmark/benchmark.h>

static void synthesis (benchmark::State& state)
{
    const int n = (int) state.range (0);
    for (auto _ : state)
        benchmark::DoNotOptimize (lumora::synthesiseBuiltinSource (n));
    state.SetLabel (lumora::builtinSources[n].name);
}

BENCHMARK (synthesis)->DenseRange (0, lumora::kNumBuiltinSources - 1)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
