/*
 * Tests qm::SourceBar, a card that builds one widget per layout item and lays the widgets out in a
 * row. Each item's kind picks the widget: labels, combo boxes, text buttons, choice rows, toggle
 * rows or icon buttons; spacers take room but get no widget. Sizes scale with the bar's height,
 * fixed widths are placed first and flexible items split what is left. Clicks and choices come
 * back through onClick and onChoice by item id, and file drops through onFilesDropped with the id
 * of the widget under the point. The last tests check the drag outline and that names in many
 * scripts draw without missing-glyph boxes.
 */
#include "ui/GlyphRecorder.h"
#include "ui/WidgetTestSupport.h"

#include "ui/buttons/ChoiceButtons.h"
#include "ui/foundation/ComponentProperties.h"
#include "ui/buttons/IconButton.h"
#include "ui/lookandfeel/LookAndFeel.h"
#include "ui/bars/SourceBar.h"
#include "ui/foundation/Theme.h"

#include <gtest/gtest.h>

namespace
{
using uitest::sourceItem;

// The source bar of the instrument, roughly: a label, two flexible buttons, a choice row,
// a spacer, toggles and icons.
std::vector<qm::layout::SourceItem> typicalItems()
{
    // Ten items, nine widgets: the spacer "gap" gets none. The arguments read as id, kind, width,
    // text, choices and minWidth, plus a seventh that the coloured-label items set; width 0 makes
    // an item flexible, as "name" is.
    return {
        sourceItem ("title", 7, 60, "SOURCE", {}, 0, 0),
        sourceItem ("name", 4, 0, "Built-in 1", {}, 120),
        sourceItem ("pick", 1, 0, "Library", { "One", "Two", "Three" }, 80),
        sourceItem ("mode", 5, 90, "", { "A", "B", "C" }),
        sourceItem ("gap", 11, 10),
        sourceItem ("flags", 6, 60, "", { "Loop", "Rev" }),
        sourceItem ("load", 0, 40, "Load"),
        sourceItem ("folder", 13, 24, "folder"),
        sourceItem ("dice", 13, 24, "dice"),
        sourceItem ("close", 13, 24, "close"),
    };
}
} // namespace

TEST (SourceBar, FixedAndFlexibleWidthsInsideTheCard)
{
    struct Case
    {
        const char* what;
        std::vector<qm::layout::SourceItem> items;
        int width, height;
        std::vector<juce::Rectangle<int>> bounds;  // widgets only, in item order
    };
    // The unit is the height over 40: 80 gives 2, so padding, gaps and widths double. In the
    // second case, the 400-wide bar loses 8 of padding on each side, 24 and 60 for the fixed items
    // and three gaps of 4, which leaves 288, so each flexible button gets 144. In the last case
    // the unit is 1.5: the first item spans 12 to 49.5 and the second 55.5 to 93, and rounding
    // ties to even gives 12..50 and 56..93.
    const Case cases[] = {
        { "unit 2: a 24-unit item at design x 8",
          { sourceItem ("a", 13, 24, "dice") }, 200, 80, { { 16, 16, 48, 48 } } },
        { "flexible items share what the fixed ones leave",
          { sourceItem ("i", 13, 24, "x"), sourceItem ("b", 0, 0, "B"), sourceItem ("c", 0, 0, "C"), sourceItem ("l", 4, 60, "L") }, 400, 40,
          { { 8, 8, 24, 24 }, { 36, 8, 144, 24 }, { 184, 8, 144, 24 }, { 332, 8, 60, 24 } } },
        { "minWidth plays no part",
          { sourceItem ("f", 0, 40, "F"), sourceItem ("p", 0, 0, "P", {}, 300), sourceItem ("q", 0, 0, "Q", {}, 10) }, 164, 40,
          { { 8, 8, 40, 24 }, { 52, 8, 50, 24 }, { 106, 8, 50, 24 } } },
        { "a spacer takes its width and the gap",
          { sourceItem ("a", 0, 50, "A"), sourceItem ("s", 11, 20), sourceItem ("b", 0, 50, "B") }, 200, 40,
          { { 8, 8, 50, 24 }, { 86, 8, 50, 24 } } },
        { "coloured labels are 16 high",
          { sourceItem ("t", 7, 60, "T", {}, 0, 2) }, 100, 40, { { 8, 12, 60, 16 } } },
        { "edges round to the nearest pixel, ties to even",
          { sourceItem ("a", 0, 25, "A"), sourceItem ("b", 0, 25, "B") }, 200, 60, { { 12, 12, 38, 36 }, { 56, 12, 37, 36 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        qm::SourceBar bar (c.items);
        bar.setSize (c.width, c.height);
        std::vector<juce::Rectangle<int>> placed;
        // Items without a widget, such as spacers, are skipped, so the expected bounds list
        // widgets only.
        for (const auto& i : c.items)
            if (auto* widget = bar.getComponent (i.id))
                placed.push_back (widget->getBounds());
        EXPECT_EQ (placed, c.bounds);
    }

    qm::SourceBar flat (typicalItems());
    flat.setSize (600, 0);  // nothing to lay out, nothing breaks
}

TEST (SourceBar, EachKindGetsItsWidgetNameAndHelp)
{
    qm::SourceBar bar (typicalItems());
    EXPECT_EQ (bar.getNumChildComponents(), 9) << "everything but the spacer";
    EXPECT_EQ (bar.getComponent ("gap"), nullptr);

    EXPECT_NE (dynamic_cast<juce::Label*> (bar.getComponent ("title")), nullptr);
    EXPECT_NE (dynamic_cast<juce::Label*> (bar.getComponent ("name")), nullptr);
    auto* box = dynamic_cast<juce::ComboBox*> (bar.getComponent ("pick"));
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getNumItems(), 3);
    // Item ids are the choice index plus one, so the third choice has id 3; with nothing selected,
    // the box shows the item's text.
    EXPECT_EQ (box->getItemId (2), 3);
    EXPECT_EQ (box->getTextWhenNothingSelected(), "Library");
    EXPECT_TRUE ((bool) box->getProperties()[qm::props::boxed]);
    auto* mode = dynamic_cast<qm::ChoiceButtons*> (bar.getComponent ("mode"));
    ASSERT_NE (mode, nullptr);
    // Kind 5 gives a row with one choice on at a time; kind 6 gives toggles that switch
    // independently.
    EXPECT_FALSE (mode->hasIndependentToggles());
    EXPECT_TRUE (dynamic_cast<qm::ChoiceButtons*> (bar.getComponent ("flags"))->hasIndependentToggles());
    EXPECT_EQ (dynamic_cast<juce::TextButton*> (bar.getComponent ("load"))->getButtonText(), "Load");

    // Each icon item's text picks the icon and its help: "folder" keeps its own name as the help
    // title with no text, while dice and close get their own titles and explanations.
    const std::tuple<const char*, int, const char*, const char*> icons[] = {
        { "folder", qm::IconButton::folder, "folder", "" },
        { "dice", qm::IconButton::dice, "Random source", "A random sample for this slot; the parameters stay" },
        { "close", qm::IconButton::cross, "Empty", "Empty this slot: no sample, silence" },
    };
    for (const auto& [id, icon, name, text] : icons)
    {
        auto* button = dynamic_cast<qm::IconButton*> (bar.getComponent (id));
        ASSERT_NE (button, nullptr) << id;
        EXPECT_EQ (button->icon, icon) << id;
        EXPECT_EQ (button->getProperties()[qm::props::helpName].toString(), juce::String (name));
        EXPECT_EQ (button->getProperties()[qm::props::helpText].toString(), juce::String (text));
    }
    // An unknown icon name falls back to the plus icon.
    EXPECT_EQ (qm::SourceBar::iconFor ("anything"), qm::IconButton::plus);

    // Every widget is named after its item id and carries a help title, so the help bar has
    // something to show for each.
    for (const auto& i : typicalItems())
        if (auto* widget = bar.getComponent (i.id))
        {
            EXPECT_EQ (widget->getName(), i.id);
            EXPECT_TRUE (widget->getProperties().contains (qm::props::helpName)) << i.id;
        }
    // A text button's help title is its text.
    EXPECT_EQ (bar.getComponent ("load")->getProperties()[qm::props::helpName].toString(), "Load");

    // Labels let clicks through; a coloured label reads dark on the light palette.
    bool self = true, children = true;
    bar.getComponent ("name")->getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self || children);
    auto* title = dynamic_cast<juce::Label*> (bar.getComponent ("title"));
    EXPECT_EQ (title->findColour (juce::Label::backgroundColourId), qm::sectionColour (0));
    // The title's background is section colour 0, and its text is 0xff111215. labelTextColour()
    // picks between theme text and that colour by the background it is given, and the two calls
    // check one of each.
    EXPECT_EQ (title->findColour (juce::Label::textColourId), juce::Colour (0xff111215));
    EXPECT_EQ (qm::SourceBar::labelTextColour (juce::Colour (0xff3a4a5a)), qm::theme::text);
    EXPECT_EQ (qm::SourceBar::labelTextColour (juce::Colour (0xffeaa964)), juce::Colour (0xff111215));
}

TEST (SourceBar, ReportsClicksAndChoicesByItemId)
{
    qm::SourceBar bar (typicalItems());
    std::vector<juce::String> events;
    // Both callbacks record into one list, so the order of events is checked as well as their
    // contents.
    bar.onClick = [&] (const juce::String& id) { events.push_back ("click " + id); };
    bar.onChoice = [&] (const juce::String& id, int index) { events.push_back (id + " " + juce::String (index)); };

    uitest::click (*dynamic_cast<juce::Button*> (bar.getComponent ("load")));
    uitest::click (*dynamic_cast<juce::Button*> (bar.getComponent ("dice")));
    // sendNotificationSync makes the change report before the next line; id 3 is reported as index
    // 2, so choices come back zero-based.
    dynamic_cast<juce::ComboBox*> (bar.getComponent ("pick"))->setSelectedId (3, juce::sendNotificationSync);
    uitest::click (*dynamic_cast<qm::ChoiceButtons*> (bar.getComponent ("mode"))->getButton (1));
    auto* flags = dynamic_cast<qm::ChoiceButtons*> (bar.getComponent ("flags"));
    // Clicking the same independent toggle twice reports it both times and leaves it off.
    uitest::click (*flags->getButton (1));
    uitest::click (*flags->getButton (1));

    EXPECT_EQ (events, (std::vector<juce::String> { "click load", "click dice", "pick 2", "mode 1", "flags 1", "flags 1" }));
    EXPECT_FALSE (flags->getButton (1)->getToggleState());
}

TEST (SourceBar, DropReportsTheItemUnderThePoint)
{
    qm::SourceBar bar ({ sourceItem ("a", 0, 50, "A"), sourceItem ("s", 11, 20), sourceItem ("name", 4, 0, "Name") });
    bar.setSize (300, 40);  // a: 8..58, spacer 62..82, name: 86..292, all 8..32 high
    const juce::StringArray files { "/tmp/one.wav" };

    EXPECT_FALSE (bar.isInterestedInFileDrag (files)) << "nobody listens";
    std::vector<juce::String> targets;
    bar.onFilesDropped = [&] (const juce::StringArray& dropped, const juce::String& id)
    {
        EXPECT_EQ (dropped, files);
        targets.push_back (id);
    };
    // Setting onFilesDropped alone makes the bar accept any files; isInterestedInFiles then
    // narrows that, here to names ending in .wav.
    EXPECT_TRUE (bar.isInterestedInFileDrag (files));
    bar.isInterestedInFiles = [] (const juce::StringArray& f) { return f[0].endsWith (".wav"); };
    EXPECT_TRUE (bar.isInterestedInFileDrag (files));
    EXPECT_FALSE (bar.isInterestedInFileDrag ({ "/tmp/notes.txt" }));

    // Entering sets the drag-over state that paints the outline; leaving clears it.
    bar.fileDragEnter (files, 10, 10);
    EXPECT_TRUE (bar.isDragOver());
    bar.fileDragExit (files);
    EXPECT_FALSE (bar.isDragOver());

    const std::pair<juce::Point<int>, const char*> drops[] = {
        { { 8, 8 }, "a" },       // left and top edges belong to the item
        { { 57, 31 }, "a" },
        { { 58, 20 }, "" },      // right edge does not
        { { 70, 20 }, "" },      // the spacer has no widget
        { { 150, 20 }, "name" }, // a label under the drop counts, though it takes no clicks
        { { 150, 35 }, "" },     // below the widgets, still on the bar
    };
    // Each drop enters first, so filesDropped has to clear the drag-over state itself. Every drop
    // reports exactly once, with an empty id when no widget is under the point.
    for (const auto& [point, id] : drops)
    {
        bar.fileDragEnter (files, point.x, point.y);
        bar.filesDropped (files, point.x, point.y);
        EXPECT_FALSE (bar.isDragOver());
        EXPECT_EQ (targets.back(), juce::String (id)) << point.toString();
    }
    EXPECT_EQ (targets.size(), std::size (drops));
}

TEST (SourceBar, OutlinesItselfWhileFilesAreDraggedOver)
{
    qm::SourceBar bar ({ sourceItem ("a", 0, 50, "A") });
    bar.setSize (300, 80);  // unit 2: the outline's left line covers x 0.5 to 3.5
    // Samples x 2 at mid height, inside the outline's left line.
    const auto leftEdge = [&bar] { return bar.createComponentSnapshot (bar.getLocalBounds(), false).getPixelAt (2, 40); };

    const auto idle = leftEdge();
    bar.fileDragEnter ({ "/tmp/a.wav" }, 100, 40);
    const auto over = leftEdge();
    // While dragging, that pixel takes the section colour to within 24 per channel and differs
    // from the idle pixel.
    EXPECT_NEAR (over.getRed(), qm::sectionColour (0).getRed(), 24);
    EXPECT_NEAR (over.getBlue(), qm::sectionColour (0).getBlue(), 24);
    EXPECT_NE (idle, over);
}

TEST (SourceBar, NamesInTheirOwnScriptsDrawWithoutBoxes)
{
    qm::LookAndFeel look (juce::Colours::orange);
    // The source's name as the instrument shows it (a wide button) and as a plain label.
    qm::SourceBar bar ({ sourceItem ("src-name", 1, 220, "Source", {}, 60), sourceItem ("label", 4, 220, "Source") });
    bar.setSize (1000, 40);
    auto* button = dynamic_cast<juce::Button*> (bar.getComponent ("src-name"));
    auto* label = dynamic_cast<juce::Label*> (bar.getComponent ("label"));
    ASSERT_TRUE (button != nullptr && label != nullptr);

    for (const auto& name : qm::test::userNames())
    {
        if (! name.checkable())
            continue;
        SCOPED_TRACE (name.language);
        button->setButtonText (name.text());
        label->setText (name.text(), juce::dontSendNotification);
        const auto glyphs = qm::test::recordGlyphs (1000, 40, [&] (juce::Graphics& g) { bar.paintEntireComponent (g, true); });
        // Both widgets show the name, so each non-space character appears as two glyphs.
        EXPECT_EQ ((int) glyphs.size(), 2 * name.text().removeCharacters (" ").length()) << "every letter drawn, in both";
        EXPECT_EQ (qm::test::boxedCharacters (glyphs), juce::String());
    }
}
