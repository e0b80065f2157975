/*
 * Tests for user presets saved as files under the preset folder: where a save puts a file for a
 * given name and category, which names are refused or prefixed, how listing walks the folder tree,
 * and how loading applies a file as a single undo step. Every test builds a fresh fixture whose
 * TempHome gives it a temporary home folder, so the preset folder starts absent. Files a test
 * writes stay under that folder. The helpers read the folder and the listing back through the same
 * library calls the processor uses.
 */
#include "processor/state/UserPresets.h"
#include "StateTestSupport.h"
#include "processor/state/StateTags.h"

#include <sys/stat.h>
#include <unistd.h>

namespace
{
using namespace halcyra_test;

struct PresetsTest : ::testing::Test
{
    // Declared first, so the temporary home exists before the JUCE initialiser and the processor
    // are built, and outlives both.
    TempHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    TestProcessor p;

    // Read again on every call instead of cached, so each check sees the folder the library
    // computes now.
    juce::File root() const { return lumora::getUserPresetFolder(); }

    // Flattens the listing into "category/name" strings in the order listUserPresets returns them,
    // so a single comparison checks both content and order.
    static juce::StringArray listing()
    {
        juce::StringArray result;
        for (const auto& preset : lumora::listUserPresets())
            result.add (preset.category + "/" + preset.name);
        return result;
    }

    // Writes text straight to disk, bypassing saveUserPreset, so tests can plant files saving
    // would never produce. Parent folders are made first. A failed ASSERT here returns only from
    // this helper.
    void writePreset (const juce::String& relativePath, const juce::String& text = "<PARAMS/>")
    {
        auto file = root().getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithText (text));
    }
};

TEST_F (PresetsTest, FoldersHangOffTheDocumentsFolder)
{
    // Both folders derive from the temporary home, and the preset folder is not created just by
    // asking for it. Listing an absent folder therefore gives nothing.
    EXPECT_EQ (lumora::getUserDataFolder(), home.folder.getChildFile ("Documents/Quillmere"));
    EXPECT_EQ (root(), home.folder.getChildFile ("Documents/Quillmere/Presets/Sampler Halcyra"));
    EXPECT_FALSE (root().exists());
    EXPECT_TRUE (lumora::listUserPresets().empty());
}

TEST_F (PresetsTest, SavedFileHasTheSnapshotFormat)
{
    // A non-default parameter and a vary depth make the snapshot differ from defaults. The name is
    // saved with its surrounding spaces trimmed.
    setPlain (p, "drift", 12.5f);
    p.vary.setDepth (indexOf (p, "wow"), 0.1f);
    ASSERT_TRUE (p.saveUserPreset ("  Dusty Loop  ", "User"));
    EXPECT_EQ (p.getPresetName(), "Dusty Loop");

    const auto file = root().getChildFile ("Dusty Loop.qmpreset");
    ASSERT_TRUE (file.existsAsFile());
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    const auto text = bytes.toString();

    // The file starts with the XML declaration and uses CRLF line ends throughout: once every CRLF
    // is removed, no bare LF may remain.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));
    // Neither the random amount key nor the preset name key goes into the file.
    EXPECT_FALSE (text.contains (lumora::kRandomAmountKey));
    EXPECT_FALSE (text.contains (lumora::kPresetNameKey));
    // Measures the longest line. Together with the line count of over 90, this shows the snapshot
    // is spread over many short lines.
    int longest = 0;
    for (const auto& line : juce::StringArray::fromLines (text))
        longest = juce::jmax (longest, line.length());
    EXPECT_LE (longest, 80); // attributes wrap at 60 columns; one attribute may run past
    EXPECT_GT (juce::StringArray::fromLines (text).size(), 90);

    // Parsing the text back must give a tree equivalent to a fresh snapshot, so the file carries
    // the whole state.
    auto tree = juce::ValueTree::fromXml (text);
    EXPECT_TRUE (lumora::statesEquivalent (tree, p.makeStateSnapshot()));
}

TEST_F (PresetsTest, CategoriesDecideTheFolderAndListing)
{
    // An empty category saves in the preset root and lists under "User", the same as "User"
    // itself. Any other category becomes a sub-folder.
    ASSERT_TRUE (p.saveUserPreset ("Plain", ""));
    ASSERT_TRUE (p.saveUserPreset ("Mine", "User"));
    ASSERT_TRUE (p.saveUserPreset ("Pad", "Pads"));
    ASSERT_TRUE (p.saveUserPreset ("Lower", "user")); // letter case counts: a sub-folder
    // Characters not allowed in file names are dropped from both name and category ("What?*"
    // becomes "What", "Odd:Cat" becomes "OddCat"), while the preset name keeps them as typed.
    ASSERT_TRUE (p.saveUserPreset ("What?*", "Odd:Cat"));

    EXPECT_TRUE (root().getChildFile ("Plain.qmpreset").existsAsFile());
    EXPECT_TRUE (root().getChildFile ("Mine.qmpreset").existsAsFile());
    EXPECT_TRUE (root().getChildFile ("Pads/Pad.qmpreset").existsAsFile());
    EXPECT_TRUE (root().getChildFile ("user/Lower.qmpreset").existsAsFile());
    EXPECT_TRUE (root().getChildFile ("OddCat/What.qmpreset").existsAsFile());
    EXPECT_EQ (p.getPresetName(), "What?*");

    // Sorted by category, then name. "User" comes before "user" because the tie is broken
    // byte-wise and 'U' sorts below 'u'.
    EXPECT_EQ (listing(), juce::StringArray ({ "OddCat/What", "Pads/Pad", "User/Mine", "User/Plain", "user/Lower" }));
}

TEST_F (PresetsTest, SavingTwiceKeepsOneNewerFile)
{
    setPlain (p, "drift", 10.0f);
    // Saving the same name and category again overwrites the file: the listing holds one entry,
    // and loading brings back the second value, 90, not the first.
    ASSERT_TRUE (p.saveUserPreset ("Same", "Keys"));
    setPlain (p, "drift", 90.0f);
    ASSERT_TRUE (p.saveUserPreset ("Same", "Keys"));
    EXPECT_EQ (listing(), juce::StringArray ({ "Keys/Same" }));

    setPlain (p, "drift", 0.0f);
    ASSERT_TRUE (p.loadUserPreset (root().getChildFile ("Keys/Same.qmpreset")));
    EXPECT_FLOAT_EQ (plain (p, "drift"), 90.0f);
}

TEST_F (PresetsTest, NamesThatWouldLeaveTheFolderAreRefusedWithAReason)
{
    p.setPresetName ("Before");
    const std::pair<const char*, const char*> cases[] {
        { "", "User" }, { "   ", "Pads" }, { "..", "User" }, { ".", "User" }, { "???", "User" },
        { "ok", ".." }, { "ok", "../../outside" }, { "ok", "///" }, { "ok", "x/../y" },
        { "../../../../x", "User" }, { "a\\..\\..\\b", "User" },
    };
    for (const auto& [name, category] : cases)
    {
        const auto result = p.saveUserPreset (name, category);
        EXPECT_FALSE (result.wasWritten()) << name << " in " << category;
        EXPECT_TRUE (result.error.isNotEmpty()) << name << " in " << category;
    }

    // A refused save keeps the earlier preset name and writes no file anywhere under the temporary
    // home. If a file is found anyway, its path is printed.
    EXPECT_EQ (p.getPresetName(), "Before");
    auto written = home.folder.findChildFiles (juce::File::findFiles, true, "*");
    EXPECT_TRUE (written.isEmpty()) << written[0].getFullPathName();
}

// A name or category that would only be hidden, or read as the home folder, gets a leading "_";
// the preset keeps its name as typed.
TEST_F (PresetsTest, NamesStartingWithADotOrTildeAreMadeLegal)
{
    // file is the path expected relative to the preset root.
    struct Case { const char* name; const char* category; const char* file; };
    const Case cases[] {
        { "~Drone", "User", "_~Drone.qmpreset" },     { ".5 Pad", "User", "_.5 Pad.qmpreset" },
        { "ok", "~", "_~/ok.qmpreset" },              { "ok", ".cat", "_.cat/ok.qmpreset" },
        { "...and more", "Pads", "Pads/_...and more.qmpreset" },
    };
    // "...and more" gets a single "_" in front and keeps all its dots. A count of 5 shows that
    // every prefixed file is listed.
    for (const auto& c : cases)
    {
        const auto result = p.saveUserPreset (c.name, c.category);
        EXPECT_TRUE (result.wasWritten()) << c.name << ": " << result.error;
        EXPECT_EQ (result.file, root().getChildFile (c.file));
        EXPECT_TRUE (root().getChildFile (c.file).existsAsFile()) << c.file;
        EXPECT_EQ (p.getPresetName(), c.name);
    }
    EXPECT_EQ (listing().size(), 5);
}

TEST_F (PresetsTest, AFileThatCannotBeWrittenIsReported)
{
    // A directory sitting where the preset file would go makes the write fail, and the error names
    // the file.
    root().getChildFile ("Blocked.qmpreset").createDirectory();
    const auto inTheWay = p.saveUserPreset ("Blocked", "User");
    EXPECT_FALSE (inTheWay.wasWritten());
    EXPECT_TRUE (inTheWay.error.contains ("Blocked.qmpreset"));

    root().getChildFile ("Locked").createDirectory();
    // Mode 0500 lets the category folder be read but not written. Write permission is restored
    // right after the save, before any expectation can end the test.
    ASSERT_EQ (chmod (root().getChildFile ("Locked").getFullPathName().toRawUTF8(), 0500), 0);
    const auto locked = p.saveUserPreset ("Pad", "Locked");
    chmod (root().getChildFile ("Locked").getFullPathName().toRawUTF8(), 0700);
    if (geteuid() != 0) // root writes anywhere
    {
        EXPECT_FALSE (locked.wasWritten());
        EXPECT_TRUE (locked.error.contains ("could not be written")) << locked.error;
        EXPECT_EQ (p.getPresetName(), "Pad"); // named as asked, even so
    }
}

TEST_F (PresetsTest, CategoryFolderThatLinksElsewhereIsRefused)
{
    // The category folder is a symbolic link to a directory outside the root. The save is refused,
    // and nothing lands in the link's target.
    root().createDirectory();
    auto outside = home.folder.getChildFile ("elsewhere");
    outside.createDirectory();
    ASSERT_EQ (symlink (outside.getFullPathName().toRawUTF8(), root().getChildFile ("Linked").getFullPathName().toRawUTF8()), 0);
    EXPECT_FALSE (p.saveUserPreset ("x", "Linked"));
    EXPECT_EQ (outside.getNumberOfChildFiles (juce::File::findFiles), 0);
}

TEST_F (PresetsTest, ListingFollowsNoLinkOutOfThePresetFolder)
{
    auto outside = home.folder.getChildFile ("elsewhere");
    outside.getChildFile ("Far").createDirectory();
    ASSERT_TRUE (outside.getChildFile ("Far/away.qmpreset").replaceWithText ("<PARAMS/>"));
    ASSERT_TRUE (outside.getChildFile ("lone.qmpreset").replaceWithText ("<PARAMS/>"));
    writePreset ("Pads/near.qmpreset");
    // Three links: a directory leading outside, a file link inside Pads pointing to a preset
    // outside, and a relative link Alias pointing to Pads inside the root. Only near is listed:
    // both outside links are skipped, and Alias does not list near a second time.
    ASSERT_EQ (symlink (outside.getFullPathName().toRawUTF8(), root().getChildFile ("Out").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (symlink (outside.getChildFile ("lone.qmpreset").getFullPathName().toRawUTF8(),
                        root().getChildFile ("Pads/lone.qmpreset").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (symlink ("Pads", root().getChildFile ("Alias").getFullPathName().toRawUTF8()), 0); // inside: walked once

    EXPECT_EQ (listing().size(), 1);
    // Only the name part is compared.
    EXPECT_EQ (listing()[0].fromLastOccurrenceOf ("/", false, false), "near");
}

TEST_F (PresetsTest, ListingIgnoresCaseKeepsHiddenFilesSortsNaturallyAndSurvivesCycles)
{
    // An upper-case extension still counts and notes.txt does not. Natural order puts "Cat 2"
    // before "Cat 10" and "a2" before "a10".
    writePreset ("Cat 10/b.qmpreset");
    writePreset ("Cat 2/b.qmpreset");
    writePreset ("Cat 2/a10.QMPRESET");
    writePreset ("Cat 2/a2.qmpreset");
    writePreset ("Cat 2/A2.qmpreset"); // ties under the natural order break byte-wise
    // A file name starting with a dot is listed like any other.
    writePreset ("Cat 2/.hidden.qmpreset");
    writePreset ("Deep/Inner/x.qmpreset");
    writePreset ("notes.txt");
    // The loop link points back to Deep, so listing must stop instead of walking forever.
    // Deep/Inner/x lists as "Inner/x": the category is the file's own parent folder.
    ASSERT_EQ (symlink ("..", root().getChildFile ("Deep/Inner/loop").getFullPathName().toRawUTF8()), 0);

    const auto list = listing();
    EXPECT_EQ (list, juce::StringArray ({ "Cat 2/.hidden", "Cat 2/A2", "Cat 2/a2", "Cat 2/a10", "Cat 2/b",
                                          "Cat 10/b", "Inner/x" }));
}

TEST_F (PresetsTest, LoadSetsTheNameAndIsOneUndoStep)
{
    setPlain (p, "drift", 20.0f);
    p.vary.setDepth (indexOf (p, "wow"), 0.3f);
    ASSERT_TRUE (p.saveUserPreset ("Keeper", "User"));
    // Program 3 is chosen after saving, so its state differs from the file and its index can be
    // seen to survive the load.
    p.setCurrentProgram (3);
    // The history size is recorded to show the load adds exactly one entry.
    const auto history = p.undoHistory.size();

    ASSERT_TRUE (p.loadUserPreset (root().getChildFile ("Keeper.qmpreset")));
    EXPECT_FLOAT_EQ (plain (p, "drift"), 20.0f);
    EXPECT_FLOAT_EQ (p.vary.getDepth (indexOf (p, "wow")), 0.3f);
    EXPECT_EQ (p.getPresetName(), "Keeper");
    // Loading a user preset does not change the current program index.
    EXPECT_EQ (p.getCurrentProgram(), 3);
    EXPECT_EQ (p.undoHistory.size(), history + 1);

    // One undo returns to the program-3 state, with drift back at 25. The program's name in the
    // list is unaffected.
    p.undo();
    EXPECT_EQ (p.getProgramName (3), "Basin Drone");
    EXPECT_FLOAT_EQ (plain (p, "drift"), 25.0f);
}

// Each malformed preset file is ignored (no undo step) or applied as a sane snapshot.
TEST_F (PresetsTest, MalformedFilesLeaveASaneState)
{
    // applied says whether loadUserPreset should return true and push an undo step.
    struct Case { const char* name; juce::String text; bool applied; };
    const Case cases[] {
        { "empty", "", false },
        { "not xml", "just words", false },
        { "truncated", R"(<?xml version="1.0"?><PARAMS><PARAM id="drift" val)", false },
        { "deep nesting", juce::String::repeatedString ("<a>", 100000), false },
        { "document type", R"(<!DOCTYPE x SYSTEM "/etc/passwd"><PARAMS/>)", false },
        { "entity loop", R"(<!DOCTYPE x [<!ENTITY a "&a;">]><PARAMS><PARAM id="drift" value="&a;"/></PARAMS>)", false },
        { "instruction before text", "<PARAMS>\r\n<?x?>\r\ntext</PARAMS>", false },
        { "other root applied", R"(<FOO><PARAM id="drift" value="42"/></FOO>)", true },
        { "non-finite values", R"(<PARAMS><PARAM id="drift" value="nan"/><PARAM id="wow" value="-inf"/><VARY space="inf"/></PARAMS>)", true },
        { "out of range and junk", R"(<PARAMS><PARAM id="drift" value="-400"/><PARAM id="mode" value="x"/><PARAM id="drift" value="9"/></PARAMS>)", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        writePreset ("bad.qmpreset", c.text);
        // Each case starts from drift 33 with an undo entry of its own, so a rejected file can be
        // seen to leave drift alone and add no step.
        setPlain (p, "drift", 33.0f);
        p.pushUndoState();
        const auto history = p.undoHistory.size();

        EXPECT_EQ (p.loadUserPreset (root().getChildFile ("bad.qmpreset")), c.applied);
        EXPECT_EQ (p.undoHistory.size() > history, c.applied);
        if (! c.applied)
        {
            EXPECT_FLOAT_EQ (plain (p, "drift"), 33.0f);
        }
        // Checked whether or not the file was applied.
        expectSane (p);
    }
    // The last case decides the final state: -400 ends at 0. wow is absent from that file, so
    // loading it reset wow to its default.
    EXPECT_FLOAT_EQ (plain (p, "drift"), 0.0f); // the first "drift" wins over the later 9
    EXPECT_FLOAT_EQ (plain (p, "wow"), defaultPlain (p, "wow"));
    // A file that does not exist is not applied and returns false.
    EXPECT_FALSE (p.loadUserPreset (root().getChildFile ("missing.qmpreset")));
}

} // namespace
