/*
 * Helpers for engine tests: makeSample and makeSine build stereo SampleData from a per-frame
 * function, quietSettings puts a HeadEngine's settings into a still baseline, render pulls the
 * engine's output in blocks into a Stereo pair, and rms, mean, peak and estimateFrequency measure
 * those vectors.
 */
#pragma once

#include "processor/engine/HeadEngine.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <memory>
#include <vector>

namespace engine_test
{

// Holds the two rendered channels; render sizes both to the same length, and peak indexes right by
// left's size.
struct Stereo
{
    std::vector<float> left, right;
};

// A sample whose two channels both hold f(frame).
template <typename Function>
std::unique_ptr<lumora::SampleData> makeSample (double rate, int frames, Function f)
{
    auto data = std::make_unique<lumora::SampleData>();
    data->sampleRate = rate;
    data->audio.setSize (2, frames);
    for (int i = 0; i < frames; ++i)
    {
        const float v = f (i);
        data->audio.setSample (0, i, v);
        data->audio.setSample (1, i, v);
    }
    return data;
}

inline std::unique_ptr<lumora::SampleData> makeSine (double rate, double seconds, double hz, float amplitude)
{
    // The frame count truncates, e.g. 48000 Hz for 0.1 s gives 4800 frames; dividing by rate makes
    // hz full cycles per second of samples.
    return makeSample (rate, (int) (rate * seconds), [=] (int i)
                       { return amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / rate); });
}

// Renders n samples in host-sized blocks.
inline Stereo render (sampler_halcyra::HeadEngine& engine, int n, int block = 512)
{
    Stereo out;
    out.left.resize ((size_t) n);
    out.right.resize ((size_t) n);
    // The last block takes what is left: n = 1000, block = 512 renders 512 then 488 frames, each
    // written at its offset.
    for (int done = 0; done < n; done += block)
    {
        const int count = std::min (block, n - done);
        engine.render (out.left.data() + done, out.right.data() + done, count);
    }
    return out;
}

// The end is clamped to the vector's size, and an empty range returns 0 instead of dividing by
// zero.
inline double rms (const std::vector<float>& x, size_t from = 0, size_t to = SIZE_MAX)
{
    to = std::min (to, x.size());
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += (double) x[i] * x[i];
    return to > from ? std::sqrt (sum / (double) (to - from)) : 0.0;
}

// Unlike rms, nothing is clamped here: callers must keep from < to <= x.size().
inline double mean (const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += x[i];
    return sum / (double) (to - from);
}

inline float peak (const Stereo& s)
{
    float p = 0.0f;
    for (size_t i = 0; i < s.left.size(); ++i)
        p = std::max ({ p, std::abs (s.left[i]), std::abs (s.right[i]) });
    return p;
}

// Fundamental from rising zero crossings, interpolated between samples.
inline double estimateFrequency (const std::vector<float>& x, size_t from, size_t to, double rate)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i)
    {
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            // The crossing point is interpolated linearly: x[i-1] = -0.2, x[i] = 0.6 gives (i - 1)
            // + 0.25.
            const double t = (double) (i - 1) + x[i - 1] / (double) (x[i - 1] - x[i]);
            if (first < 0.0)
                first = t;
            last = t;
            ++crossings;
        }
    }
    // Between the first and last crossing lie crossings - 1 periods: 5 crossings spanning 400
    // samples at 48000 Hz give 4 * 48000 / 400 = 480 Hz; fewer than two crossings give 0.
    return crossings > 1 ? (crossings - 1) * rate / (last - first) : 0.0;
}

/*  A prepared engine with the motion turned off: no wow, no drift, short attack, no reverb,
    head 1 alone at full level, centred. Tests switch on what they measure.
*/
inline void quietSettings (sampler_halcyra::HeadEngine& engine)
{
    auto& s = engine.settings;
    // Resetting to a fresh Settings first means every field not set below comes from its defaults,
    // not from an earlier test.
    s = sampler_halcyra::Settings {};
    s.wow = 0.0f;
    s.drift = 0.0f;
    s.attack = 0.005f;
    s.release = 0.05f;
    s.velocitySensitivity = 0.0f;
    s.spread = 0.0f;
    s.activeHeads = 1;
    // Every head is silenced and given the same loop length before head 0 is raised, so only head
    // 0 sounds whatever the size of heads.
    for (auto& h : s.heads)
    {
        h.level = 0.0f;
        h.loopSeconds = 2.0f;
    }
    s.heads[0].level = 1.0f;
    engine.setOutputStage (100.0f, 0.0f, 50.0f, 0.0f);
}

} // namespace engine_test
