#pragma once

#include "processor/state/BaseProcessor.h"

#include <array>
#include <utility>
#include <vector>

namespace sampler_halcyra
{

// One head as a factory preset writes it: on, pos, loop, pitch, level, rev (switches 1 or 0).
using HeadRow = std::array<double, 6>;
using HeadRows = std::array<HeadRow, 6>;
using PresetValues = std::vector<std::pair<const char*, double>>;

// A factory preset and the built-in source the product selects with it.
struct FactoryPresetEntry
{
    lumora::FactoryPreset preset;
    int builtinSource = 0;
};

// Six head rows as the 36 pairs "h1on" … "h6rev" in head order.
std::vector<std::pair<juce::String, float>> expandHeadRows (const HeadRows& rows);

lumora::FactoryPreset makeFactoryPreset (const char* name, const HeadRows& rows, const PresetValues& furtherValues);

// The twelve factory presets in program order (program k is entry k - 1); built anew each call.
std::vector<FactoryPresetEntry> factoryPresetTable();

// The presets of factoryPresetTable() alone, for the processor base's program list.
std::vector<lumora::FactoryPreset> makeFactoryPresets();

} // namespace sampler_halcyra
