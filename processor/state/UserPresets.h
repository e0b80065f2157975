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

// Every ".qmpreset" file under the preset folder (any letter case, hidden ones too), found
// within the bounds of scanFolderForFiles, sorted by category, then name. Message thread.
std::vector<UserPreset> listUserPresets();

// What a preset save did: the file it wrote, or why nothing was written.
struct PresetSaveResult
{
    juce::File file;    // the file written or meant; none when the name was refused
    juce::String error; // empty when the file was written
    bool wasWritten() const noexcept { return error.isEmpty(); }
    explicit operator bool() const noexcept { return wasWritten(); }
};

// A preset name or category as one plain file name: characters no file name can hold go, and
// a name that would start with "." (hidden) or "~" (the home folder) gets a leading "_". Empty
// when nothing is left, or when the text holds a path step ("." or "..") that could lead out
// of the preset folder. Any thread.
juce::String plainPresetFileName (const juce::String& text);

// The file a preset of this name and category would be saved to, or the reason it cannot
// be: a name or category that plainPresetFileName refuses, or a category folder that links
// outside the preset folder. Any thread.
PresetSaveResult userPresetFileFor (const juce::String& name, const juce::String& category);

} // namespace lumora
