/*
 * Tests scanFolderForFiles on a throwaway tree: the fixture turns a temporary file's path into a
 * directory and removes it afterwards, touch creates a file with its parent folders, and count
 * scans with a filter that accepts everything. The cases check the depth bound, the entry bound,
 * and how symbolic links leading out of the folder or back into it are handled.
 */
#include "processor/state/FolderScan.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{

struct FolderScanTest : ::testing::Test
{
    juce::TemporaryFile temp;
    // Declared after temp so it is initialised from temp's path only once temp exists.
    juce::File root = temp.getFile();

    FolderScanTest() { root.createDirectory(); }
    ~FolderScanTest() override { root.deleteRecursively(); }

    // ASSERT_TRUE inside this void helper ends only the helper on failure, not the test.
    void touch (const juce::String& relativePath) const
    {
        auto file = root.getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithText ("x"));
    }

    size_t count (lumora::FolderScanLimits limits = {}) const
    {
        return lumora::scanFolderForFiles (root, [] (const juce::File&) { return true; }, limits).size();
    }
};

TEST_F (FolderScanTest, DepthIsBoundedBelowTheScannedFolder)
{
    juce::String path;
    // Twelve files are made: f.txt in the root and one in each of d/, d/d/ and so on eleven levels
    // down; depth 8 reaches nine of them and depth 2 reaches three.
    for (int depth = 0; depth <= 11; ++depth)
    {
        touch (path + "f.txt");
        path += "d/";
    }
    EXPECT_EQ (lumora::FolderScanLimits().maxDepth, 8);
    EXPECT_EQ (count(), 9u); // the folder's own file and one in each of 8 levels below
    // The limits are given as { depth, entries }, the order the default checks here imply.
    EXPECT_EQ (count ({ 2, 10000 }), 3u);
}

TEST_F (FolderScanTest, StopsAfterTheEntryBound)
{
    for (int i = 0; i < 30; ++i)
        touch ("f" + juce::String (i) + ".txt");
    EXPECT_EQ (lumora::FolderScanLimits().maxEntries, 10000);
    // Thirty files exist, but an entry bound of 10 yields exactly ten.
    EXPECT_EQ (count ({ 8, 10 }), 10u);
    EXPECT_EQ (count(), 30u);
}

TEST_F (FolderScanTest, LinksOutAreSkippedAndCyclesWalkedOnce)
{
    touch ("a/one.txt");
    juce::TemporaryFile otherTemp;
    const auto other = otherTemp.getFile();
    other.createDirectory();
    ASSERT_TRUE (other.getChildFile ("far.txt").replaceWithText ("x"));

    // Four links: out to a folder outside root, far.txt to a file outside, a/up back to root (a
    // cycle), and a/same.txt to a file beside it; only the two files inside a/ are expected.
    ASSERT_EQ (symlink (other.getFullPathName().toRawUTF8(), root.getChildFile ("out").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (symlink (other.getChildFile ("far.txt").getFullPathName().toRawUTF8(),
                        root.getChildFile ("far.txt").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (symlink ("..", root.getChildFile ("a/up").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (symlink ("one.txt", root.getChildFile ("a/same.txt").getFullPathName().toRawUTF8()), 0);

    const auto files = lumora::scanFolderForFiles (root, [] (const juce::File&) { return true; });
    juce::StringArray names;
    for (const auto& f : files)
        names.add (f.getRelativePathFrom (root));
    // Sorting case-sensitively makes the comparison independent of the order the scan returns
    // files.
    names.sort (false);
    EXPECT_EQ (names, juce::StringArray ({ "a/one.txt", "a/same.txt" }));
    // other lies outside root, so the fixture's recursive delete never reaches it.
    other.deleteRecursively();
}

} // namespace
