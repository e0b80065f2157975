/*
 * Renders one fixed phrase through HeadEngine for each mode and compares an FNV-1a hash of every
 * output sample's bits with the value stored in the case table. The variants turn on travel,
 * reversed heads, full blend, per-head filters or a voice's own draw, and the plain phrase is also
 * run at three engine rates. renderPhrase builds the engine from a ReferenceCase and plays a
 * scripted run of note events over varying block lengths. Every case runs with wide lanes off and,
 * where processorHasWideLanes reports them, on, and both must reproduce the same hash.
 */
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

/*  The engine's output pinned bit for bit: a fixed phrase in every mode and in the corners that
    take their own code paths, hashed over the exact sample values. Restructuring the engine
    must keep every hash; a change that means to change the sound updates them and says why.
*/

namespace
{
using sampler_halcyra::HeadEngine;
using sampler_halcyra::kModeConstellation;
using sampler_halcyra::kModeMemory;
using sampler_halcyra::kModeTape;

// The group of settings renderPhrase applies on top of the shared ones.
enum class Variant
{
    plain,
    travel,
    reverse,
    fullBlend,
    headFilters,
    ownDraw
};

// One pinned render: its label for failure messages, the engine mode, the variant, the engine's
// sample rate and the expected hash.
struct ReferenceCase
{
    const char* name;
    int mode;
    Variant variant;
    double rate;
    uint64_t hash;
};

// FNV-1a over the bit patterns of the interleaved output.
uint64_t hashOf (const engine_test::Stereo& out)
{
    uint64_t h = 0xCBF29CE484222325ull;
    auto add = [&h] (float v)
    {
        // The float's raw bit pattern is hashed, so any change in the last bit, in the sign of a
        // zero or in a NaN payload alters the hash.
        uint32_t bits;
        std::memcpy (&bits, &v, sizeof bits);
        // Bytes are fed in from lowest to highest, with one multiply per byte.
        for (int b = 0; b < 4; ++b)
        {
            h ^= (bits >> (8 * b)) & 0xFFu;
            h *= 0x100000001B3ull;
        }
    };
    // Left and right are interleaved per frame, so swapping the channels changes the hash even
    // when each carries the same set of values.
    for (size_t i = 0; i < out.left.size(); ++i)
    {
        add (out.left[i]);
        add (out.right[i]);
    }
    return h;
}

const lumora::SampleData& phraseSource()
{
    // Two different channels, so that a swapped or merged channel shows.
    static const auto source = []
    {
        auto data = std::make_unique<lumora::SampleData>();
        data->sampleRate = 44100.0;
        // Two seconds at 44.1 kHz, which differs from the 48 and 96 kHz engine rates of most
        // cases, so playback there needs rate conversion.
        const int frames = 2 * 44100;
        data->audio.setSize (2, frames);
        for (int i = 0; i < frames; ++i)
        {
            const float t = (float) i;
            // The second term's phase is scaled by i % 89 (and by i % 61 on the right), which
            // scatters it and keeps the phrase from being a clean sine.
            data->audio.setSample (0, i, 0.45f * std::sin (0.0313f * t) + 0.1f * std::sin (0.0071f * t * (float) (i % 89)));
            data->audio.setSample (1, i, 0.4f * std::sin (0.0229f * t) - 0.12f * std::sin (0.0113f * t * (float) (i % 61)));
        }
        return data;
    }();
    return *source;
}

engine_test::Stereo renderPhrase (const ReferenceCase& c, bool wideLanes)
{
    HeadEngine engine;
    engine.prepare (c.rate, 512);
    // Set before any note, so every sample of the phrase renders with the chosen lane width.
    engine.wideLanes = wideLanes;
    engine.sample = &phraseSource();

    auto& s = engine.settings;
    s.mode = c.mode;
    s.activeHeads = 6;
    s.wow = 0.4f;
    s.drift = 0.5f;
    s.wander = 0.5f;
    s.feedback = 0.6f;
    s.erode = 0.4f;
    s.attack = 0.02f;
    s.release = 0.15f;
    s.blend = 0.4f;
    // Worked values: head pitches cycle -5, 0, +5 semitones, loop lengths run 0.04, 0.13, 0.22 s
    // and on, positions step by 0.13, and head 4 alone plays at half speed.
    for (int h = 0; h < sampler_halcyra::kNumHeads; ++h)
    {
        auto& head = s.heads[(size_t) h];
        head.level = 0.5f + 0.08f * (float) h;
        head.loopSeconds = 0.04f + 0.09f * (float) h;
        head.position = 0.13f * (float) h;
        head.pitch = (float) ((h % 3) * 5 - 5);
        head.speed = h == 4 ? 0.5f : 1.0f;
    }
    switch (c.variant)
    {
        case Variant::plain: break;
        case Variant::travel:
            s.travel = 0.7f;
            for (int h = 0; h < sampler_halcyra::kNumHeads; ++h)
                s.heads[(size_t) h].travel = 0.2f * (float) (h - 2);
            break;
        case Variant::reverse:
            // Every even-numbered head plays reversed.
            for (int h = 0; h < sampler_halcyra::kNumHeads; h += 2)
                s.heads[(size_t) h].reverse = true;
            break;
        case Variant::fullBlend:
            s.blend = 1.0f;
            for (auto& head : s.heads)
                head.blend = 2.0f;
            break;
        case Variant::headFilters:
            for (int h = 0; h < sampler_halcyra::kNumHeads; ++h)
                s.heads[(size_t) h].tone = 900.0f + 2500.0f * (float) h;
            break;
        case Variant::ownDraw: break;
    }

    // A voice with a draw of its own renders with its own settings and travel.
    qm::vary::Engine vary;
    if (c.variant == Variant::ownDraw)
    {
        s.travel = 0.4f;
        // With one active vary entry a new note takes a draw, and the callback then changes heads
        // 1 and 2 for that voice only.
        vary.activeCount = 1;
        engine.vary = &vary;
        engine.settingsCallback = [] (sampler_halcyra::Settings& own, const qm::vary::Draw&)
        {
            own.heads[1].pitch += 7.0f;
            own.heads[2].level *= 0.5f;
        };
    }
    engine.setOutputStage (85.0f, 30.0f, 45.0f, -2.0f);

    engine_test::Stereo all;
    // Block lengths cycle through 160, 283, 406 and 529 samples, so the 90 blocks render 30759
    // samples and each note event falls after a different amount of audio.
    for (int block = 0; block < 90; ++block)
    {
        if (block == 0)
            engine.noteOn (60, 100);
        if (block == 12)
            engine.noteOn (67, 70);
        if (block == 30)
            engine.noteOff (60);
        if (block == 41)
            engine.noteOn (64, 110);
        // Key 67 is still sounding from block 12, so this exercises the retrigger path.
        if (block == 48)
            engine.noteOn (67, 90);    // retriggers a sounding key
        // The last 28 blocks carry the release tails, which are hashed too.
        if (block == 62)
            engine.allNotesOff();
        const auto out = engine_test::render (engine, 160 + (block % 4) * 123, 512);
        all.left.insert (all.left.end(), out.left.begin(), out.left.end());
        all.right.insert (all.right.end(), out.right.begin(), out.right.end());
    }
    return all;
}

const ReferenceCase referenceCases[] {
    { "tape", kModeTape, Variant::plain, 48000.0, 0xC8FE36A8858EF5A3ull },
    { "tape travel", kModeTape, Variant::travel, 48000.0, 0xB27BC5173792A486ull },
    { "tape reverse", kModeTape, Variant::reverse, 48000.0, 0xE1A5AFAF6BB8E47Full },
    { "tape blend 2", kModeTape, Variant::fullBlend, 48000.0, 0x032FB4B4BCC5297Full },
    { "tape head filters", kModeTape, Variant::headFilters, 48000.0, 0x4E1C10E307832691ull },
    { "tape own draw", kModeTape, Variant::ownDraw, 48000.0, 0xA697B36AD1487094ull },
    { "tape 44.1k", kModeTape, Variant::plain, 44100.0, 0xBC2BCD1510EA6A86ull },
    { "tape 96k", kModeTape, Variant::plain, 96000.0, 0x1E1E63C20CF596B1ull },
    { "constellation", kModeConstellation, Variant::plain, 48000.0, 0x9CC696052D7ABEE5ull },
    { "constellation travel", kModeConstellation, Variant::travel, 48000.0, 0x243447032524C18Aull },
    { "constellation reverse", kModeConstellation, Variant::reverse, 48000.0, 0x0E0126BFB8C7C8F7ull },
    { "constellation blend 2", kModeConstellation, Variant::fullBlend, 48000.0, 0xCE1D1AC1C1ED47A5ull },
    { "constellation head filters", kModeConstellation, Variant::headFilters, 48000.0, 0x4B38D4B78385A7CDull },
    { "constellation 44.1k", kModeConstellation, Variant::plain, 44100.0, 0xFE493E5AFBE0885Dull },
    { "constellation 96k", kModeConstellation, Variant::plain, 96000.0, 0x92D8F80605E79910ull },
    { "memory", kModeMemory, Variant::plain, 48000.0, 0xBC1AB7A01D10533Aull },
    { "memory travel", kModeMemory, Variant::travel, 48000.0, 0x6CD13E8A226F8E5Full },
    { "memory reverse", kModeMemory, Variant::reverse, 48000.0, 0x943B178BAFEF2D06ull },
    { "memory blend 2", kModeMemory, Variant::fullBlend, 48000.0, 0x5BBB184434A31BD8ull },
    { "memory head filters", kModeMemory, Variant::headFilters, 48000.0, 0x63755127E058A561ull },
    { "memory own draw", kModeMemory, Variant::ownDraw, 48000.0, 0x780E576F9FF66847ull },
    { "memory 44.1k", kModeMemory, Variant::plain, 44100.0, 0xBA2562115F3962D4ull },
    { "memory 96k", kModeMemory, Variant::plain, 96000.0, 0x9428E518F8AB01D8ull },
};
} // namespace

TEST (EngineReference, EveryModeRendersItsPinnedOutput)
{
    // Flushing denormals changes results near zero, so it is fixed for every case.
    juce::ScopedNoDenormals noDenormals;
    // The copy for any x86-64 and, where the processor has them, the one with wide lanes.
    std::vector<bool> laneWidths { false };
    // The wide-lane path is checked only where the processor reports support, and it must give the
    // same hash as the plain path.
    if (sampler_halcyra::processorHasWideLanes())
        laneWidths.push_back (true);
    for (const bool wideLanes : laneWidths)
        for (const auto& c : referenceCases)
        {
            const auto out = renderPhrase (c, wideLanes);
            // Guards against a silent render, whose hash would not show the engine doing anything.
            ASSERT_GT (engine_test::rms (out.left), 0.001) << c.name;
            char printed[32];
            // The actual hash is printed in the table's literal form, so a deliberate change of
            // sound can copy it straight in.
            std::snprintf (printed, sizeof printed, "0x%016llXull", (unsigned long long) hashOf (out));
            EXPECT_EQ (hashOf (out), c.hash) << c.name << (wideLanes ? ", wide lanes: " : ": ") << printed;
        }
}
