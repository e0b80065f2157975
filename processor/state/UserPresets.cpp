#include "processor/state/UserPresets.h"

#include "processor/state/BaseProcessor.h"
#include "processor/state/StateSnapshot.h"

#include <algorithm>
#include <cstring>

namespace lumora
{
namespace
{
// Far above any real preset; keeps a stray huge file from being read whole.
constexpr juce::int64 maxPresetFileBytes = 4 * 1024 * 1024;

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

// A legalised name that stays one plain child of its folder: getChildFile would read "~"
// as the home folder and "." / ".." as path steps, and dot-names are hidden.
bool isPlainChildName (const juce::String& legalName)
{
    return legalName.isNotEmpty() && ! legalName.startsWithChar ('.') && ! legalName.startsWithChar ('~');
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

    for (const auto& file : root.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::noCycles))
    {
        if (! file.hasFileExtension ("qmpreset"))
            continue;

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

juce::File userPresetFileFor (const juce::String& name, const juce::String& category)
{
    const auto root = getUserPresetFolder();
    auto folder = root;

    if (category.isNotEmpty() && category != "User")
    {
        const auto legalCategory = juce::File::createLegalFileName (category);
        if (! isPlainChildName (legalCategory))
            return {};
        folder = root.getChildFile (legalCategory);
        // A category folder that links elsewhere would carry the file outside.
        if (folder.isSymbolicLink())
            return {};
    }

    const auto legalName = juce::File::createLegalFileName (name);
    if (! isPlainChildName (legalName))
        return {};

    const auto file = folder.getChildFile (legalName + ".qmpreset");
    if (! file.isAChildOf (root) || file.isDirectory())
        return {};
    return file;
}

bool BaseProcessor::loadUserPreset (const juce::File& file)
{
    if (! file.existsAsFile() || file.getSize() > maxPresetFileBytes)
        return false;

    auto xml = parseOutsideXml (file.loadFileAsString());
    if (xml == nullptr)
        return false;

    const auto snapshot = juce::ValueTree::fromXml (*xml);
    if (! snapshot.isValid())
        return false;

    const auto name = file.getFileNameWithoutExtension();
    performUndoable ([this, &snapshot, &name]
    {
        applyState (snapshot);
        setPresetName (name);
    });
    return true;
}

bool BaseProcessor::saveUserPreset (const juce::String& nameText, const juce::String& categoryText)
{
    const auto name = nameText.trim();
    if (name.isEmpty())
        return false;

    const auto file = userPresetFileFor (name, categoryText.trim());
    if (file == juce::File())
        return false;

    bool written = false;
    if (file.getParentDirectory().createDirectory())
        if (auto xml = makeStateSnapshot().createXml())
            written = xml->writeTo (file); // default format: XML header, 60-column wrap, CR LF

    setPresetName (name);
    sendChangeMessage();
    return written;
}

} // namespace lumora
