/*
 * Builds the factory presets. Each preset's six head rows expand into per-head parameter values,
 * and its other named values are appended after them. factoryPresetTable pairs each preset with an
 * integer source that the add helper stores as is, and makeFactoryPresets returns the presets in
 * table order without those integers.
 */
#include "processor/FactoryPresets.h"

#include "processor/ProductParameters.h"

namespace sampler_halcyra
{
namespace
{
// In the order of the suffixes below: off, position 0, loop 1, pitch 0, level 50, not reversed.
constexpr HeadRow offHead { 0, 0, 1, 0, 50, 0 };
} // namespace

std::vector<std::pair<juce::String, float>> expandHeadRows (const HeadRows& rows)
{
    // This order must match the columns of every HeadRow: on, pos, loop, pitch, level, rev.
    static constexpr const char* suffixes[] = { "on", "pos", "loop", "pitch", "level", "rev" };

    std::vector<std::pair<juce::String, float>> values;
    // Thirty-six is six heads by six fields, matching the six rows each preset lists; the reserve
    // only sizes the buffer.
    values.reserve (36);
    for (int head = 0; head < kNumHeads; ++head)
        for (int field = 0; field < 6; ++field)
            values.emplace_back (headParameterId (head + 1, suffixes[field]), (float) rows[(size_t) head][(size_t) field]);
    return values;
}

lumora::FactoryPreset makeFactoryPreset (const char* name, const HeadRows& rows, const PresetValues& furtherValues)
{
    lumora::FactoryPreset preset { name, expandHeadRows (rows) };
    // Further values keep their listed order and follow all the head values.
    for (const auto& [id, value] : furtherValues)
        preset.values.emplace_back (id, (float) value);
    return preset;
}

std::vector<FactoryPresetEntry> factoryPresetTable()
{
    std::vector<FactoryPresetEntry> table;
    // Twelve matches the number of add calls below.
    table.reserve (12);

    // The source integer is stored beside the preset without being read here.
    auto add = [&table] (const char* name, const HeadRows& rows, const PresetValues& further, int source)
    {
        table.push_back ({ makeFactoryPreset (name, rows, further), source });
    };

    add ("Airport Loops",
         { { { 1, 5, 6.3, 0, 80, 0 }, { 1, 30, 7.9, 0, 70, 0 }, { 1, 52, 8.6, 0, 65, 0 },
             { 1, 70, 5.1, 0, 60, 0 }, offHead, offHead } },
         { { "mode", 0 }, { "drift", 15 }, { "wow", 12 }, { "blend", 45 }, { "spread", 85 },
           { "space", 40 }, { "size", 75 }, { "attack", 2.5 }, { "release", 6 } },
         0);

    add ("Worn Cassette",
         { { { 1, 10, 3, 0, 80, 0 }, { 1, 40, 2.2, 0, 65, 1 }, { 1, 65, 4.1, -12, 55, 0 },
             { 1, 80, 1.3, 12, 40, 0 }, offHead, offHead } },
         { { "mode", 0 }, { "drift", 45 }, { "wow", 70 }, { "travel", 12 }, { "tone", 55 },
           { "blend", 30 }, { "space", 25 } },
         6);

    add ("Basin Drone",
         { { { 1, 20, 9, -12, 80, 0 }, { 1, 22, 11, 0, 70, 0 }, { 1, 25, 13, 7, 50, 1 },
             { 1, 60, 7, 12, 40, 0 }, { 1, 70, 15, -5, 35, 1 }, offHead } },
         { { "volume", 4 }, { "mode", 0 }, { "drift", 25 }, { "wow", 10 }, { "blend", 70 },
           { "attack", 4 }, { "release", 9 }, { "space", 55 }, { "size", 90 }, { "tone", 60 } },
         6);

    add ("Constellation",
         { { { 1, 15, 2.4, 0, 80, 0 }, { 1, 30, 3.3, 4, 65, 0 }, { 1, 45, 2.8, 7, 60, 0 },
             { 1, 60, 4.1, 11, 50, 0 }, { 1, 75, 1.7, 14, 40, 1 }, { 1, 85, 5.2, -12, 55, 0 } } },
         { { "mode", 1 }, { "wander", 35 }, { "drift", 15 }, { "blend", 50 }, { "scale", 3 },
           { "space", 45 }, { "size", 70 }, { "attack", 1.5 }, { "release", 5 } },
         1);

    add ("Glass Orbit",
         { { { 1, 12, 0.45, 0, 70, 0 }, { 1, 33, 0.62, 7, 60, 0 }, { 1, 51, 0.38, 12, 55, 1 },
             { 1, 68, 0.71, 16, 45, 0 }, { 1, 84, 0.53, 19, 40, 0 }, offHead } },
         { { "volume", 4 }, { "mode", 1 }, { "wander", 55 }, { "drift", 20 }, { "blend", 40 },
           { "scale", 5 }, { "space", 50 }, { "spread", 100 } },
         3);

    add ("Living Memory",
         { { { 1, 15, 4, 0, 80, 0 }, { 1, 25, 3.2, 0, 70, 0 }, { 1, 50, 5.5, -12, 60, 1 },
             { 1, 70, 2.1, 7, 50, 0 }, { 1, 90, 6.4, 12, 40, 0 }, offHead } },
         { { "mode", 2 }, { "feedback", 45 }, { "erode", 35 }, { "drift", 20 }, { "blend", 45 },
           { "space", 40 }, { "release", 6 } },
         0);

    add ("Disintegration",
         { { { 1, 30, 6, 0, 80, 0 }, { 1, 20, 6, 0, 75, 0 }, { 1, 45, 6, -12, 55, 0 },
             { 1, 70, 4, 0, 50, 1 }, offHead, offHead } },
         { { "mode", 2 }, { "feedback", 70 }, { "erode", 75 }, { "wow", 35 }, { "tone", 50 },
           { "space", 35 }, { "release", 10 } },
         6);

    add ("Rain Phasing",
         { { { 1, 5, 2.7, 0, 80, 0 }, { 1, 30, 3.4, -5, 70, 1 }, { 1, 55, 1.6, 7, 55, 0 },
             { 1, 80, 4.9, -12, 65, 0 }, offHead, offHead } },
         { { "mode", 0 }, { "drift", 55 }, { "travel", 25 }, { "wow", 15 }, { "blend", 35 },
           { "spread", 100 }, { "space", 45 } },
         2);

    add ("Iron Cathedral",
         { { { 1, 10, 5, -12, 75, 0 }, { 1, 35, 6.5, 0, 65, 1 }, { 1, 60, 4, 3, 55, 0 },
             { 1, 82, 7.5, 7, 50, 0 }, offHead, offHead } },
         { { "mode", 1 }, { "scale", 1 }, { "key", 0 }, { "wander", 25 }, { "travel", 8 },
           { "blend", 60 }, { "space", 65 }, { "size", 95 }, { "attack", 3 }, { "release", 10 } },
         4);

    add ("Micro Memory",
         { { { 1, 40, 0.8, 0, 75, 0 }, { 1, 10, 0.12, 12, 55, 0 }, { 1, 30, 0.21, -12, 55, 1 },
             { 1, 55, 0.08, 7, 45, 0 }, { 1, 75, 0.33, 19, 35, 1 }, { 1, 95, 0.15, -5, 40, 0 } } },
         { { "mode", 2 }, { "feedback", 60 }, { "erode", 50 }, { "drift", 40 }, { "blend", 25 },
           { "seed", 17 }, { "space", 30 } },
         7);

    add ("Varispeed Choir",
         { { { 1, 10, 4, 0, 75, 0 }, { 1, 30, 3, 0, 65, 0 }, { 1, 50, 5, 0, 55, 1 },
             { 1, 70, 2.5, 0, 50, 0 }, offHead, offHead } },
         { { "mode", 0 }, { "h1speed", 0.5 }, { "h2speed", 0.75 }, { "h3speed", 1 }, { "h4speed", 1.5 },
           { "h1travel", 10 }, { "h2travel", -15 }, { "h3travel", 30 }, { "h4travel", 0 },
           { "h1pan", -60 }, { "h2pan", 60 }, { "h3pan", -20 }, { "h4pan", 20 }, { "h4tone", 5000 },
           { "drift", 20 }, { "blend", 55 }, { "space", 50 }, { "size", 80 }, { "attack", 2 }, { "release", 7 } },
         1);

    add ("Scanning Heads",
         { { { 1, 10, 0.9, 0, 75, 0 }, { 1, 35, 0.9, -12, 65, 0 }, { 1, 60, 0.9, 7, 55, 1 },
             { 1, 85, 0.9, 12, 45, 0 }, offHead, offHead } },
         { { "mode", 0 }, { "h1travel", -40 }, { "h2travel", -10 }, { "h3travel", 20 }, { "h4travel", 50 },
           { "h1drift", 0 }, { "h2drift", 50 }, { "h3drift", 150 }, { "h4drift", 200 },
           { "h1tone", 2500 }, { "h2tone", 6000 }, { "h3tone", 12000 }, { "h1blend", 150 }, { "h4blend", 40 },
           { "drift", 30 }, { "blend", 40 }, { "spread", 100 }, { "space", 45 } },
         2);

    return table;
}

std::vector<lumora::FactoryPreset> makeFactoryPresets()
{
    std::vector<lumora::FactoryPreset> presets;
    // Each preset is moved out of the temporary table, and its source integer is dropped.
    for (auto& entry : factoryPresetTable())
        presets.push_back (std::move (entry.preset));
    return presets;
}

} // namespace sampler_halcyra
