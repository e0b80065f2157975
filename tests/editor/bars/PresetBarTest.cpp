/*
 * Tests the preset bar over the small test processor, with a temporary home folder for user
 * presets. The bar builds one entry list, the processor's programs followed by user presets by
 * category, and that list drives stepping, the menu and menu choices alike. Menu ids are positions
 * in the list the menu was built from, so menuItemChosen is given that same list. Saving trims and
 * checks the name and category, reports refusals and failed writes through a hook, and sets the
 * processor's name. Layout, narrow widths and names in many scripts are checked as well.
 */
#include "editor/EditorTestSupport.h"
#include "TempHome.h"
#include "ui/GlyphRecorder.h"

#include "editor/bars/PresetBar.h"
#include "ui/lookandfeel/LumoraLookAndFeel.h"
#include "processor/state/UserPresets.h"

#include <gtest/gtest.h>

namespace
{

using editortest::SmallProcessor;

// Collects entry names in list order for a one-line comparison.
juce::StringArray names (const std::vector<lumora::PresetEntry>& entries)
{
    juce::StringArray result;
    for (const auto& e : entries)
        result.add (e.name);
    return result;
}

// One preset folder with user presets in three categories and one file that does not parse.
struct PresetFolder : ::testing::Test
{
    // Saving sets the processor's name, so SetUp sets it back to Init afterwards. The Pads file is
    // text that does not parse as a preset.
    void SetUp() override
    {
        ASSERT_TRUE (processor.saveUserPreset ("Warm", "User"));
        ASSERT_TRUE (processor.saveUserPreset ("Deep", "Bass"));
        ASSERT_TRUE (processor.saveUserPreset ("Zed", "Alpha"));
        auto broken = lumora::getUserPresetFolder().getChildFile ("Pads").getChildFile ("Broken.qmpreset");
        ASSERT_TRUE (broken.getParentDirectory().createDirectory());
        ASSERT_TRUE (broken.replaceWithText ("<not a preset"));
        processor.setPresetName ("Init");
    }

    // Members are built in declaration order, so the temporary home is in place before the
    // processor and bar are made, and it is removed after them.
    halcyra_test::TempHome home;
    SmallProcessor processor;
    lumora::PresetBar bar { processor };
};

TEST_F (PresetFolder, ListsProgramsThenUserPresetsByCategory)
{
    const auto entries = bar.collectEntries();
    // The programs come first. The user categories follow in folder order (Alpha, Bass, Pads,
    // User), and the broken file is still listed.
    EXPECT_EQ (names (entries).joinIntoString (","), "Init,Alpha,Beta,Zed,Deep,Broken,Warm");
    // Programs keep their index; user presets have -1 and carry their file.
    EXPECT_EQ (entries[1].programIndex, 1);
    EXPECT_EQ (entries[3].programIndex, -1);
    EXPECT_EQ (entries[3].file.getParentDirectory().getFileName(), "Alpha");
}

TEST_F (PresetFolder, StepsWrapAndPassOverPresetsThatFailToLoad)
{
    struct Case { const char* from; int delta; const char* to; };
    const Case cases[] = {
        { "Init", +1, "Alpha" },
        { "Init", -1, "Warm" },   // wraps backwards into the user presets
        { "Beta", +1, "Zed" },    // from the last program into the first category
        { "Warm", +1, "Init" },   // wraps forwards
        { "Deep", +1, "Warm" },   // "Broken" does not load: passed over
        { "Warm", -1, "Deep" },   // likewise backwards
        { "Gone", +1, "Alpha" },  // no entry has the name: start from the first
    };
    for (const auto& c : cases)
    {
        // Each case sets the name directly and steps once from there.
        processor.setPresetName (c.from);
        bar.step (c.delta);
        EXPECT_EQ (processor.getPresetName(), c.to) << c.from << " " << c.delta;
    }

    // Stepping onto a program loads it: Beta's level of 0.75 replaces the current one.
    processor.setPresetName ("Alpha");
    bar.step (+1);
    EXPECT_EQ (processor.getPresetName(), "Beta");
    EXPECT_FLOAT_EQ (processor.parameter ("level").convertFrom0to1 (processor.parameter ("level").getValue()), 0.75f);
}

struct MenuItem
{
    juce::String text;
    int id;
    bool ticked, header, separator;
    juce::String sub; // the submenu's items as "id:text[*]" joined
};

// Flattens each top-level item, with its submenu written as "id:text" entries and a star on the
// ticked one.
std::vector<MenuItem> topLevel (const juce::PopupMenu& menu)
{
    std::vector<MenuItem> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        juce::StringArray sub;
        if (item.subMenu != nullptr)
            for (juce::PopupMenu::MenuItemIterator s (*item.subMenu); s.next();)
                sub.add (juce::String (s.getItem().itemID) + ":" + s.getItem().text + (s.getItem().isTicked ? "*" : ""));
        items.push_back ({ item.text, item.itemID, item.isTicked, item.isSectionHeader, item.isSeparator,
                           sub.joinIntoString (",") });
    }
    return items;
}

TEST_F (PresetFolder, MenuIdsAreListPositionsInFactoryAndCategorySubmenus)
{
    // The current preset is ticked in its category's submenu.
    processor.setPresetName ("Deep");
    const auto entries = bar.collectEntries();
    const auto items = topLevel (bar.buildMenu (entries));

    struct Row { const char* text; int id; bool header, separator; const char* sub; };
    // Ids 1-7 are positions in the entry list plus one. Headers and submenus have id 0, and the
    // two actions take fixed high ids.
    const Row expected[] = {
        { "Factory", 0, true, false, "" },
        { "Factory", 0, false, false, "1:Init,2:Alpha,3:Beta" },
        { "User", 0, true, false, "" },
        { "Alpha", 0, false, false, "4:Zed" },
        { "Bass", 0, false, false, "5:Deep*" },
        { "Pads", 0, false, false, "6:Broken" },
        { "User", 0, false, false, "7:Warm" },
        { "", 0, false, true, "" },
        { "Save as...", 10000, false, false, "" },
        { "Open preset folder", 10001, false, false, "" },
    };
    ASSERT_EQ (items.size(), std::size (expected));
    for (size_t i = 0; i < items.size(); ++i)
    {
        EXPECT_EQ (items[i].text, expected[i].text) << i;
        EXPECT_EQ (items[i].id, expected[i].id) << i;
        EXPECT_EQ (items[i].header, expected[i].header) << i;
        EXPECT_EQ (items[i].separator, expected[i].separator) << i;
        EXPECT_EQ (items[i].sub, expected[i].sub) << i;
    }
}

TEST_F (PresetFolder, ChosenIdLoadsFromTheListTheMenuWasBuiltFrom)
{
    const auto entries = bar.collectEntries();
    // "Aaa" would come before "Zed" in a fresh list, but id 5 still means entries[4], Deep, in the
    // list taken before the save.
    ASSERT_TRUE (processor.saveUserPreset ("Aaa", "Alpha")); // shifts every later position
    processor.setPresetName ("Init");

    bar.menuItemChosen (5, entries);
    EXPECT_EQ (processor.getPresetName(), "Deep");
    bar.menuItemChosen (2, entries);
    EXPECT_EQ (processor.getPresetName(), "Alpha");
    // Id 0 and an id past the end change nothing.
    bar.menuItemChosen (0, entries);     // dismissed
    bar.menuItemChosen (99, entries);    // no such entry
    EXPECT_EQ (processor.getPresetName(), "Alpha");
}

TEST_F (PresetFolder, OpenFolderCreatesItAndHandsItOverAsOnePath)
{
    // The folder is removed first, so choosing the action must create it before handing it on.
    ASSERT_TRUE (lumora::getUserPresetFolder().deleteRecursively());
    juce::Array<juce::File> opened;
    bar.openFolder = [&opened] (const juce::File& f) { opened.add (f); };
    // Opening the folder needs no entries, so an empty list is enough.
    bar.menuItemChosen (lumora::PresetBar::openFolderId, {});
    ASSERT_EQ (opened.size(), 1);
    EXPECT_EQ (opened[0], lumora::getUserPresetFolder());
    EXPECT_TRUE (opened[0].isDirectory());
}

TEST (PresetBar, OnlyProgramsGiveNoUserSectionAndNextWrapsToInit)
{
    halcyra_test::TempHome home;
    SmallProcessor processor;
    lumora::PresetBar bar (processor);

    const auto items = topLevel (bar.buildMenu (bar.collectEntries()));
    for (const auto& item : items)
        EXPECT_NE (item.text, "User");
    // Factory header, Factory submenu, separator, Save as and Open preset folder.
    EXPECT_EQ (items.size(), 5u); // header, submenu, separator, two actions

    processor.setPresetName ("Beta");
    // With only programs, stepping on from the last one wraps to the first.
    bar.step (+1);
    EXPECT_EQ (processor.getPresetName(), "Init");
}

TEST (PresetBar, SavesIntoCategoryFoldersAndShowsTheTypedName)
{
    halcyra_test::TempHome home;
    SmallProcessor processor;
    lumora::PresetBar bar (processor);
    const auto root = lumora::getUserPresetFolder();

    // The name is trimmed, and the file name is made legal with createLegalFileName inside the
    // Keys folder.
    EXPECT_TRUE (bar.savePreset ("  Soft: Pad  ", "Keys"));
    EXPECT_EQ (processor.getPresetName(), "Soft: Pad");
    EXPECT_TRUE (root.getChildFile ("Keys").getChildFile (juce::File::createLegalFileName ("Soft: Pad") + ".qmpreset").existsAsFile());

    // An empty category saves at the folder's root.
    EXPECT_TRUE (bar.savePreset ("Plain", ""));
    EXPECT_TRUE (root.getChildFile ("Plain.qmpreset").existsAsFile());

    const auto before = root.findChildFiles (juce::File::findFiles, true).size();
    // A blank name counts as success yet writes nothing and keeps the current name.
    EXPECT_TRUE (bar.savePreset ("   ", "User")); // blank: nothing written, nothing changed
    EXPECT_EQ (root.findChildFiles (juce::File::findFiles, true).size(), before);
    EXPECT_EQ (processor.getPresetName(), "Plain");

    // The shown name follows the processor's change message.
    editortest::runMessages();
    // The change message is delivered asynchronously, so the button text updates only once
    // messages run.
    EXPECT_EQ (bar.nameButton.getButtonText(), "Plain");
}

TEST (PresetBar, AFailedWriteIsReported)
{
    halcyra_test::TempHome home;
    SmallProcessor processor;
    lumora::PresetBar bar (processor);

    // A plain file where the preset folder's parent should be: nothing can be written.
    const auto blocker = lumora::getUserPresetFolder().getParentDirectory();
    // Creating the preset folder fails because a plain file stands where its parent folder would
    // be.
    ASSERT_TRUE (blocker.getParentDirectory().createDirectory());
    ASSERT_TRUE (blocker.replaceWithText ("in the way"));

    juce::StringArray reports;
    bar.reportSaveFailure = [&reports] (const juce::String& reason) { reports.add (reason); };
    EXPECT_FALSE (bar.savePreset ("Lost", "User"));
    EXPECT_EQ (processor.getPresetName(), "Lost"); // the name is set whatever the outcome
    // One report, which quotes the folder that could not be made.
    EXPECT_EQ (reports, juce::StringArray ("The folder " + lumora::getUserPresetFolder().getFullPathName() + " could not be created."));
}

TEST (PresetBar, ARefusedNameIsReportedWithItsReason)
{
    halcyra_test::TempHome home;
    SmallProcessor processor;
    lumora::PresetBar bar (processor);
    juce::StringArray reports;
    bar.reportSaveFailure = [&reports] (const juce::String& reason) { reports.add (reason); };

    // Names of only illegal characters or dots, or with path separators, are refused, as are
    // categories that climb out of the folder. The name in each reason is the trimmed one.
    const struct { const char* name; const char* category; const char* reason; } cases[] = {
        { "::", "User", "\"::\" cannot be used as a preset file name." },
        { " ... ", "User", "\"...\" cannot be used as a preset file name." },
        { "Pads/../../Out", "", "\"Pads/../../Out\" cannot be used as a preset file name." },
        { "Pad", "../Elsewhere", "\"../Elsewhere\" cannot be used as a category folder." },
        { "Pad", "Keys/..", "\"Keys/..\" cannot be used as a category folder." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name + juce::String (" in ") + c.category);
        reports.clear();
        EXPECT_FALSE (bar.savePreset (c.name, c.category));
        EXPECT_EQ (reports, juce::StringArray (c.reason));
    }
    EXPECT_FALSE (lumora::getUserPresetFolder().exists()) << "nothing was written";
}

TEST (PresetBar, LayoutLookCentresTheGroupAroundTheName)
{
    halcyra_test::TempHome home;
    SmallProcessor processor;
    lumora::PresetBar bar (processor);

    // With height 22: save is 22 wide at the right edge, next and previous are 14 each, the gap
    // before save is 7, and the gap after the name is 5.
    bar.setSize (300, 22);
    // Plain look: right-aligned, save h wide, next and previous 2h/3 each, gaps h/3 and h/4.
    EXPECT_EQ (bar.saveButton.getBounds(), juce::Rectangle<int> (278, 0, 22, 22));
    EXPECT_EQ (bar.nextButton.getBounds(), juce::Rectangle<int> (257, 0, 14, 22));
    EXPECT_EQ (bar.prevButton.getBounds(), juce::Rectangle<int> (243, 0, 14, 22));
    EXPECT_EQ (bar.nameButton.getBounds(), juce::Rectangle<int> (0, 0, 238, 22));

    // In the layout look, previous and next are 22 wide and touch the name on either side, save
    // follows after 22 / 4 = 5, and the group is centred.
    bar.useLayout();
    const auto name = bar.nameButton.getBounds();
    const int group = bar.saveButton.getRight() - bar.prevButton.getX();
    EXPECT_EQ (bar.prevButton.getWidth(), 22);
    EXPECT_EQ (bar.prevButton.getRight(), name.getX());
    EXPECT_EQ (bar.nextButton.getX(), name.getRight());
    EXPECT_EQ (bar.saveButton.getX(), bar.nextButton.getRight() + 22 / 4);
    EXPECT_EQ (bar.prevButton.getX(), (300 - group) / 2);

    // A longer name widens the group.
    processor.setPresetName ("A much longer preset name");
    // Calls the change callback directly to refresh the bar without running the message loop.
    bar.changeListenerCallback (nullptr);
    EXPECT_GT (bar.nameButton.getWidth(), name.getWidth());
}

TEST (PresetBar, NarrowPlainBarSqueezesTheNameFirst)
{
    halcyra_test::TempHome home;
    SmallProcessor processor;
    lumora::PresetBar bar (processor);
    // At 40 wide, save and its gap keep their size, and the width left over goes to next before
    // previous and the name get any.
    bar.setSize (40, 22);
    EXPECT_EQ (bar.saveButton.getWidth(), 22);
    EXPECT_EQ (bar.nextButton.getWidth(), 11);   // 40 - 22 - 7 = 11 left for it
    EXPECT_EQ (bar.prevButton.getWidth(), 0);
    EXPECT_EQ (bar.nameButton.getWidth(), 0);
}

// A preset named in each language, in a category named likewise: its name on the bar, its
// category and its name in the menu, and its name in the save dialog's text entry.
TEST (PresetBar, NamesAndCategoriesInTheirOwnScriptsDrawWithoutBoxes)
{
    halcyra_test::TempHome home;
    SmallProcessor processor;
    lumora::LookAndFeel look (juce::Colour (0xffffc24a));
    lumora::PresetBar bar (processor);
    bar.setSize (600, 28);
    const juce::PopupMenu::Options options;

    for (const auto& user : qm::test::userNames())
    {
        // Languages whose text cannot be checked for glyphs are skipped.
        if (! user.checkable())
            continue;
        SCOPED_TRACE (user.language);
        const auto name = user.text();
        // The preset is saved in a category of the same name, so the name appears twice in the
        // menu.
        ASSERT_TRUE (processor.saveUserPreset (name, name));
        bar.changeListenerCallback (nullptr);

        auto glyphs = qm::test::recordGlyphs (600, 28, [&] (juce::Graphics& g) { bar.nameButton.paintEntireComponent (g, true); });
        int menuTexts = 0;
        const auto menu = bar.buildMenu (bar.collectEntries());
        // Only items whose text is the name are drawn, with the look's own popup item drawing.
        const auto drawItem = [&] (const juce::PopupMenu::Item& item)
        {
            if (item.text != name)
                return;
            ++menuTexts;
            const auto drawn = qm::test::recordGlyphs (600, 24, [&] (juce::Graphics& g)
            {
                look.drawPopupMenuItemWithOptions (g, { 0, 0, 600, 24 }, false, item, options);
            });
            glyphs.insert (glyphs.end(), drawn.begin(), drawn.end());
        };
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            drawItem (it.getItem());
            if (it.getItem().subMenu != nullptr)
                for (juce::PopupMenu::MenuItemIterator sub (*it.getItem().subMenu); sub.next();)
                    drawItem (sub.getItem());
        }
        EXPECT_EQ (menuTexts, 2) << "the category and the preset";

        // The save dialog's name entry, in the font the dialog gives its entries, not shown: a
        // dialog on a bare display ends a console program at its first X error.
        juce::TextEditor entry;
        // The entry uses the font the dialog gives its text, so the same glyphs are tested.
        entry.setFont (look.getAlertWindowMessageFont());
        entry.setSize (300, 24);
        entry.setText (processor.getPresetName());
        const auto typed = qm::test::recordGlyphs (300, 24, [&] (juce::Graphics& g) { entry.paintEntireComponent (g, true); });
        glyphs.insert (glyphs.end(), typed.begin(), typed.end());

        // Four drawings: the bar button, the category item, the preset item and the text entry.
        // Spaces are left out of the count because no glyph is recorded for them.
        EXPECT_EQ ((int) glyphs.size(), 4 * name.removeCharacters (" ").length()) << "every letter drawn, four times";
        // An empty result means every character drew as a real glyph, with no box in its place.
        EXPECT_EQ (qm::test::boxedCharacters (glyphs), juce::String());
    }
}

} // namespace
