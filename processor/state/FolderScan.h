#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace lumora
{

// How far a scan of a user folder goes: it runs on the message thread, so a folder that links
// to a large tree must not freeze the menu.
struct FolderScanLimits
{
    int maxDepth = 8;        // folders below the scanned one
    int maxEntries = 10000;  // files and folders looked at in all
};

// The files below folder (hidden ones too) for which wanted is true, in no fixed order. A link
// is followed only when what it points to lies inside folder, no folder is walked twice, and
// the walk stops at the limits. Any thread.
std::vector<juce::File> scanFolderForFiles (const juce::File& folder,
                                            const std::function<bool (const juce::File&)>& wanted,
                                            FolderScanLimits limits = {});

} // namespace lumora
