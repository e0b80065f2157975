#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace lumora
{

// One preset file found in the preset folder.
struct UserPreset
{
    juce::String name;     // the file name without its extension
    juce::String category; // the folder holding it, or "User" for the preset folder itself
    juce::File file;
};

// Documents / "Quillmere". Created by nobody but a save. Any thread.
juce::File getUserDataFolder();
// getUserDataFolder() / "Presets" / "Sampler Halcyra". Any thread.
juce::File getUserPresetFolder();

// Every ".qmpreset" file under the preset folder (any letter case, hidden ones too, symlink
// cycles not followed), sorted by category, then name. Message thread.
std::vector<UserPreset> listUserPresets();

// The file a preset of this name and category would be saved to, or a non-existent File
// when the name or category is not a safe file name inside the preset folder ("..", a name
// starting with "." or "~", one that is empty once made legal). Any thread.
juce::File userPresetFileFor (const juce::String& name, const juce::String& category);

} // namespace lumora
