/*
 * Walks a folder tree depth-first with an explicit stack of directory and depth pairs, collecting
 * the files the predicate accepts. Canonical paths serve twice: a set of walked directories keeps
 * any folder from being entered twice, and a link is followed only when its target resolves under
 * the scanned root.
 */
#include "processor/state/FolderScan.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <utility>

namespace lumora
{
namespace
{
namespace fs = std::filesystem;

// The path with every link and "." / ".." resolved; empty when it cannot be resolved.
fs::path realPath (const juce::File& file)
{
    std::error_code error;
    auto path = fs::canonical (fs::u8path (file.getFullPathName().toRawUTF8()), error);
    return error ? fs::path() : path;
}

bool isInside (const fs::path& path, const fs::path& root)
{
    // Inside means the root's path components are a prefix of the path's; an unresolved, empty
    // path is never inside.
    return ! path.empty()
        && std::mismatch (root.begin(), root.end(), path.begin(), path.end()).first == root.end();
}
} // namespace

std::vector<juce::File> scanFolderForFiles (const juce::File& folder,
                                            const std::function<bool (const juce::File&)>& wanted,
                                            FolderScanLimits limits)
{
    std::vector<juce::File> found;
    const auto root = realPath (folder);
    if (root.empty() || ! folder.isDirectory())
        return found;

    // Seeding with the root stops a link back to the top from walking it again.
    std::set<fs::path> walked { root };
    std::vector<std::pair<juce::File, int>> toWalk { { folder, 0 } };
    int entries = 0;

    while (! toWalk.empty())
    {
        const auto [directory, depth] = toWalk.back();
        toWalk.pop_back();

        for (const auto& entry : juce::RangedDirectoryIterator (directory, false, "*",
                                                                juce::File::findFilesAndDirectories))
        {
            // The count spans all directories; past the limit the files found so far are returned.
            if (++entries > limits.maxEntries)
                return found;

            const auto file = entry.getFile();
            const auto real = file.isSymbolicLink() ? realPath (file) : fs::path();
            if (file.isSymbolicLink() && ! isInside (real, root))
                continue;

            if (entry.isDirectory())
            {
                // With maxDepth 8, folders up to eight levels below are listed, but their
                // subfolders are not entered.
                if (depth < limits.maxDepth && walked.insert (real.empty() ? realPath (file) : real).second)
                    toWalk.emplace_back (file, depth + 1);
            }
            else if (wanted (file))
            {
                found.push_back (file);
            }
        }
    }
    return found;
}

} // namespace lumora
