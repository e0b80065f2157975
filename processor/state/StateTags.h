#pragma once

namespace lumora
{

// The names a saved state is written with. Stored states and presets depend on every one of
// them, so they never change.
inline constexpr const char* kStateTag = "PARAMS";          // the root element
inline constexpr const char* kParameterTag = "PARAM";       // one child per parameter
inline constexpr const char* kExtraTag = "EXTRA";           // the product's own values
inline constexpr const char* kVaryTag = "VARY";             // the vary depths and rate
inline constexpr const char* kIdKey = "id";
inline constexpr const char* kValueKey = "value";
inline constexpr const char* kPresetKey = "preset";
inline constexpr const char* kPresetNameKey = "presetName";
inline constexpr const char* kRandomAmountKey = "randomAmount";

} // namespace lumora
