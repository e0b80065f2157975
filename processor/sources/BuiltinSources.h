#pragma once

#include "processor/sources/SampleData.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace lumora
{

// One row of the built-in source table; "builtin:" n names row n.
struct BuiltinSourceInfo
{
    const char* name;
    const char* category;
    float seconds;
};

constexpr int kNumBuiltinSources = 8;
constexpr double kBuiltinSampleRate = 48000.0;

extern const BuiltinSourceInfo builtinSources[kNumBuiltinSources];

/*  The eight synthesised sources, shared by every instance in the process and freed only when
    the module unloads. Entries start empty and are filled on first use.

    Threads: any; guarded by builtinSourceCacheMutex(). Synthesis runs outside the lock.
*/
std::vector<std::shared_ptr<SampleData>>& builtinSourceCache();
std::mutex& builtinSourceCacheMutex();

// The cached source n (clamped to 0..7), synthesised first when it is not cached yet. Any thread;
// a first synthesis takes a tenth of a second, so not the message thread.
std::shared_ptr<SampleData> renderBuiltinSource (int n);

// The cached source n (clamped), or empty when it has not been synthesised yet. Any thread.
std::shared_ptr<SampleData> cachedBuiltinSource (int n);

// A fresh synthesis of source n (clamped), bypassing the cache. Any thread.
std::shared_ptr<SampleData> synthesiseBuiltinSource (int n);

// Adds one decaying note made of partials into the sample's buffer (48 kHz, two channels),
// drawing four numbers from rng per partial.
void addPartialSeries (SampleData& sample, double startSeconds, float frequency, float amplitude,
                       float pan, float decaySeconds, int partialCount, float inharmonicity,
                       float brightness, float attackMs, uint32_t& rng, float tailSeconds);

} // namespace lumora
