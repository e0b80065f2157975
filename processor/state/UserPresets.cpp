/*
 * Lists, names, loads and saves preset files kept in a folder under the user's Documents. Listing
 * scans that folder for the preset extension, takes each file's folder as its category, and sorts
 * the results. Saving passes the name and category through plainPresetFileName, then checks in
 * userPresetFileFor that the file stays inside the preset folder. It then writes the processor's
 * state snapshot as XML. Loading reads a file within a size cap, parses it into a value tree and
 * applies it.
 */
#include "processor/state/UserPresets.h"

#include "processor/state/BaseProcessor.h"
#include "processor/state/FolderScan.h"
#include "processor/state/OutsideXml.h"

#include <algorithm>
#include <cstring>

namespace lumora
{
namespace
{
// Far above any real preset; keeps a stray huge file from being read whole.
constexpr juce::int64 maxPresetFileBytes = 4 * 1024 * 1024;

// Used to break ties that the natural compare finds equal, such as "Bass" and "bass", so that only
// identical texts compare equal.
int byteCompare (const juce::String& a, const juce::String& b) noexcept
{
    return std::strcmp (a.toRawUTF8(), b.toRawUTF8());
}

// Natural, case-insensitive order with byte-wise ties, so the sort gets a strict weak order.
int naturalCompare (const juce::String& a, const juce::String& b)
{
    if (const int c = a.compareNatural (b, false); c != 0)
        return c;
    return byteCompare (a, b);
}

} // namespace

juce::File getUserDataFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Quillmere");
}

juce::File getUserPresetFolder()
{
    return getUserDataFolder().getChildFile ("Presets").getChildFile ("Sampler Halcyra");
}

std::vector<UserPreset> listUserPresets()
{
    std::vector<UserPreset> presets;
    const auto root = getUserPresetFolder();
    if (! root.isDirectory())
        return presets;

    for (const auto& file : scanFolderForFiles (root, [] (const juce::File& f) { return f.hasFileExtension ("qmpreset"); }))
    {
        // A file directly in the root gets the category "User". A deeper file takes only its own
        // folder's name, so "A/B/x" lands in category "B".
        const auto parent = file.getParentDirectory();
        presets.push_back ({ file.getFileNameWithoutExtension(),
                             parent == root ? juce::String ("User") : parent.getFileName(),
                             file });
    }

    std::sort (presets.begin(), presets.end(), [] (const UserPreset& a, const UserPreset& b)
    {
        if (const int c = naturalCompare (a.category, b.category); c != 0)
            return c < 0;
        return naturalCompare (a.name, b.name) < 0;
    });
    return presets;
}

juce::String plainPresetFileName (const juce::String& text)
{
    // Any path step "." or ".." refuses the whole text, checked on the raw text before separators
    // are stripped. For example, "a/../b" returns empty.
    for (const auto& step : juce::StringArray::fromTokens (text, "/\\", ""))
        if (step.trim() == "." || step.trim() == "..")
            return {};

    auto legal = juce::File::createLegalFileName (text).trim();
    if (legal.isEmpty() || legal.containsOnly ("."))
        return {};
    if (legal.startsWithChar ('.') || legal.startsWithChar ('~'))
        legal = "_" + legal;
    return legal;
}

PresetSaveResult userPresetFileFor (const juce::String& name, const juce::String& category)
{
    const auto root = getUserPresetFolder();
    auto folder = root;

    // An empty category and "User" both mean the preset folder itself, which is the category that
    // listUserPresets gives files kept there.
    if (category.isNotEmpty() && category != "User")
    {
        const auto folderName = plainPresetFileName (category);
        if (folderName.isEmpty())
            return { {}, "\"" + category + "\" cannot be used as a category folder." };
        folder = root.getChildFile (folderName);
        // A category folder that links elsewhere would carry the file outside.
        if (folder.isSymbolicLink())
            return { {}, "The category folder \"" + folderName + "\" links outside the preset folder." };
    }

    const auto fileName = plainPresetFileName (name);
    if (fileName.isEmpty())
        return { {}, "\"" + name + "\" cannot be used as a preset file name." };

    const auto file = folder.getChildFile (fileName + ".qmpreset");
    // Even after both names pass, the resolved file must still lie under the preset folder.
    if (! file.isAChildOf (root))
        return { {}, "\"" + name + "\" would be saved outside the preset folder." };
    // The blocked file is returned along with the error.
    if (file.isDirectory())
        return { file, "A folder named \"" + file.getFileName() + "\" is in the way." };
    return { file, {} };
}

bool BaseProcessor::loadUserPreset (const juce::File& file)
{
    // Missing files and files over the 4 MiB cap are refused before anything is read.
    if (! file.existsAsFile() || file.getSize() > maxPresetFileBytes)
        return false;

    auto xml = parseOutsideXml (file.loadFileAsString());
    if (xml == nullptr)
        return false;

    const auto snapshot = juce::ValueTree::fromXml (*xml);
    if (! snapshot.isValid())
        return false;

    // The preset name comes from the file name, not from anything inside the file.
    const auto name = file.getFileNameWithoutExtension();
    performUndoable ([this, &snapshot, &name]
    {
        applyState (snapshot);
        setPresetName (name);
    });
    return true;
}

PresetSaveResult BaseProcessor::saveUserPreset (const juce::String& nameText, const juce::String& categoryText)
{
    const auto name = nameText.trim();
    if (name.isEmpty())
        return { {}, "The preset needs a name." };

    auto result = userPresetFileFor (name, categoryText.trim());
    if (result.error.isNotEmpty())
        return result;

    // The folder is created first, because a category folder may not exist yet. Each step runs
    // only when the one before it succeeded, and the first failure sets the error.
    const auto folder = result.file.getParentDirectory();
    if (! folder.createDirectory())
        result.error = "The folder " + folder.getFullPathName() + " could not be created.";
    else if (auto xml = makeStateSnapshot().createXml(); xml == nullptr)
        result.error = "The instrument's state could not be written as XML.";
    else if (! xml->writeTo (result.file)) // default format: XML header, 60-column wrap, CR LF
        result.error = "The file " + result.file.getFullPathName() + " could not be written.";

    setPresetName (name);
    sendChangeMessage();
    return result;
}

} // namespace lumora
