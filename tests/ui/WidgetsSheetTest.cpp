// The contact sheet of the interface's small widgets: every icon in every state, the help bar,
// choice rows, the selection bar, badges, section dice on a solved layout and the source bar.
// Drawn with the library's look-and-feel for whatever the widgets leave to it.

#include "WidgetTestSupport.h"
#include "UiTestHelpers.h"

#include "ui/buttons/BadgeButton.h"
#include "ui/buttons/ChoiceButtons.h"
#include "ui/foundation/ComponentProperties.h"
#include "ui/bars/HelpBar.h"
#include "ui/buttons/IconButton.h"
#include "ui/lookandfeel/LookAndFeel.h"
#include "ui/buttons/SectionDice.h"
#include "ui/buttons/SelectionBar.h"
#include "ui/bars/SourceBar.h"
#include "ui/foundation/Theme.h"
#include "ui/layout/LayoutSolver.h"

#include <gtest/gtest.h>

namespace
{
// Makes the protected paintButton public, so the sheet can paint each icon with chosen highlighted
// and down flags instead of real mouse state.
struct IconProbe : qm::IconButton
{
    using qm::IconButton::IconButton;
    using qm::IconButton::paintButton;
};

// Makes BadgeButton's paintButton public in the same way, so each badge is painted directly at a
// chosen spot on the sheet.
struct BadgeProbe : qm::BadgeButton
{
    using qm::BadgeButton::BadgeButton;
    using qm::BadgeButton::paintButton;
};

class Sheet
{
public:
    // The Graphics context draws straight into the image. This works because image is declared
    // before g, so it exists by the time g is built on it.
    Sheet (int w, int h) : image (juce::Image::ARGB, w, h, true), g (image) { g.fillAll (qm::theme::background); }

    void caption (const juce::String& text, int x, int y)
    {
        g.setColour (qm::theme::textMuted);
        g.setFont (13.0f);
        // The caption box is 600 px wide and 16 px tall; longer text is cut at the box's edge.
        g.drawText (text, x, y, 600, 16, juce::Justification::centredLeft);
    }

    // Paints a component (and its children), or the part of it in `area`, at (x, y).
    void put (juce::Component& c, int x, int y, juce::Rectangle<int> area = {})
    {
        c.setLookAndFeel (&lookAndFeel);
        // An empty area means the whole component. The look-and-feel is set only for the snapshot
        // and cleared afterwards, so the component does not keep pointing at this sheet's
        // look-and-feel.
        g.drawImageAt (c.createComponentSnapshot (area.isEmpty() ? c.getLocalBounds() : area, false), x, y);
        c.setLookAndFeel (nullptr);
    }

    template <typename Paint>
    void paintAt (int x, int y, Paint&& paint)
    {
        // The saved state restores the origin after painting, so each paintAt starts from the
        // sheet's own coordinates.
        juce::Graphics::ScopedSaveState save (g);
        g.setOrigin (x, y);
        paint (g);
    }

    juce::Image image;
    juce::Graphics g;

    // The widgets leave their buttons, boxes and labels to the look-and-feel: the library's own.
    qm::LookAndFeel lookAndFeel { qm::theme::accent };
};

// A band cell that sets only its id and leaves every other field at its default.
qm::layout::BandItem knobCell (const char* id)
{
    qm::layout::BandItem item;
    item.id = id;
    return item;
}

// A miniature editor: two sections solved by the layout, knobs in their cells, dice placed.
struct MiniEditor : juce::Component
{
    MiniEditor()
    {
        using qm::layout::Band;
        using qm::layout::Node;
        qm::layout::Spec spec;
        // One row of two sections, each with a band of two knob cells.
        spec.roots.push_back (Node::row ({ Node::section ("tone", "Tone", { Band (2, { knobCell ("cutoff"), knobCell ("reso") }, 2) }),
                                           Node::section ("mix", "Mix", { Band (2, { knobCell ("level"), knobCell ("pan") }, 2) }) }));
        result = qm::layout::solve (spec);
        for (const auto* id : { "cutoff", "reso", "level", "pan" })
        {
            auto& knob = *knobs.emplace_back (std::make_unique<juce::Slider> (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox));
            qm::layout::tagParameterView (knob, id, id);
            addAndMakeVisible (knob);
        }
        // The randomize callback does nothing, because the sheet only paints the dice.
        dice.attach (*this, result, {}, [] (const juce::String&, const juce::StringArray&) {}, {}, "Randomize this section");
        // The size is set after the dice are attached. setSize calls resized, which places the
        // knobs and the dice buttons, so the buttons must already exist.
        setSize (juce::roundToInt ((float) result.width * scale), juce::roundToInt ((float) (result.height - 38) * scale));
    }

    void resized() override
    {
        // Each knob finds its cell through its layoutCell property, and the result scales that
        // cell's bounds by 1.5.
        for (auto& knob : knobs)
            result.place (*knob, knob->getProperties()[qm::props::layoutCell].toString(), scale);
        for (auto& [cell, button] : dice.getButtons())
            result.place (*button, cell, scale);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (qm::theme::background);
        result.paint (g, scale, {});
    }

    float scale = 1.5f;
    qm::layout::Result result;
    std::vector<std::unique_ptr<juce::Slider>> knobs;
    qm::SectionDice dice;
};

} // namespace

TEST (WidgetsSheet, DrawsEveryWidget)
{
    // The sheet's height caps the rows below; the check at the end fails if they run past it.
    Sheet sheet (1180, 1040);
    auto& g = sheet.g;
    int y = 10;

    // Icons: thirteen across, one row per state, at two sizes.
    struct State
    {
        const char* what;
        bool dark, enabled, toggled, highlighted, down;
    };
    // Seven rows of states; only the dark ones get the dark band and the marked ground.
    const State states[] = {
        { "resting", false, true, false, false, false },
        { "highlighted", false, true, false, true, false },
        { "pressed", false, true, false, true, true },
        { "disabled", false, false, false, false, false },
        { "on dark", true, true, false, false, false },
        { "on dark, toggled", true, true, true, false, false },
        { "on dark, disabled", true, false, false, false, false },
    };
    sheet.caption ("Icon buttons 0-12 (48 px and 20 px): undo redo up down left right save dice info power folder plus cross", 10, y);
    y += 20;
    for (const auto& state : states)
    {
        // Buttons are added to this ground, which markOnDark tags on dark rows. It is declared
        // outside the icon loop so it outlives each button made inside.
        juce::Component ground;
        ground.setSize (1180, 60);
        if (state.dark)
        {
            qm::markOnDark (ground);
            // The dark band behind the row, 50 px high, the same as the row step.
            g.setColour (juce::Colour (0xff17181c));
            g.fillRect (0, y, 1180, 50);
        }
        sheet.caption (state.what, 10, y + 16);
        for (int icon = 0; icon < qm::IconButton::iconCount; ++icon)
        {
            for (const int size : { 48, 20 })
            {
                IconProbe button ("icon", icon);
                button.setBounds (0, 0, size, size);
                ground.addAndMakeVisible (button);
                button.setEnabled (state.enabled);
                button.setToggleState (state.toggled, juce::dontSendNotification);
                // Each icon has a 78 px column, with the 48 px button at its start and the 20 px
                // one 52 px in. For icon 2 that is x 286 and 338.
                const auto x = 130 + icon * 78 + (size == 48 ? 0 : 52);
                // The button is centred in the 48 px row: a 20 px button sits (48 − 20) / 2 = 14
                // px lower, plus the common 1 px.
                sheet.paintAt (x, y + 1 + (48 - size) / 2, [&] (juce::Graphics& gg) { button.paintButton (gg, state.highlighted, state.down); });
            }
        }
        y += 50;
    }

    // The help bar, at scale 1.5, in its three looks.
    y += 10;
    sheet.caption ("Help bar: default text; title, value and text; title and text", 10, y);
    y += 20;
    {
        // The scale is set before the size and the first snapshot.
        qm::HelpBar bar;
        bar.scale = 1.5f;
        bar.defaultText = "six tape heads in one sample";
        bar.setSize (900, 39);
        sheet.put (bar, 10, y);
        y += 45;
        bar.name = "Level";
        bar.value = "50 %";
        bar.text = "Loudness of the heads, before the reverb";
        // The name, value and text fields are changed directly, then the bar is repainted before
        // its next snapshot.
        bar.repaint();
        sheet.put (bar, 10, y);
        y += 45;
        bar.name = "Threshold";
        bar.value = {};
        bar.text = qm::HelpBar::keywordText ("Threshold");
        sheet.put (bar, 10, y);
        y += 50;
    }

    // Choice rows bound to a processor, a selection bar and badges.
    sheet.caption ("Choice buttons: exclusive (bound, Memory), independent toggles (first bound, on), selection bar; badges on, off", 10, y);
    y += 20;
    {
        uitest::TestProcessor processor;
        // The mode is moved to Memory before the row is attached, so the row shows that choice as
        // it binds.
        processor.automate ("mode", 2.0f);
        qm::ChoiceButtons modes (juce::StringArray { "Tape", "Constellation", "Memory" }, false);
        modes.attach (processor.parameter ("mode"), "mode");
        modes.setSize (360, 36);
        sheet.put (modes, 10, y);

        qm::ChoiceButtons toggles (juce::StringArray { "Loop", "Reverse" }, true);
        // The first toggle is bound to h1on, which defaults to on, so it paints as on.
        toggles.attachToggle (processor.parameter ("h1on"), "loop");
        toggles.setSize (200, 36);
        sheet.put (toggles, 390, y);

        qm::layout::Selection selection;
        selection.id = "heads-page";
        selection.choices = { "Play", "Move", "Mix" };
        // Index 1 selects the middle page, "Move".
        selection.selected = 1;
        qm::SelectionBar pages (selection);
        pages.setSize (240, 30);
        sheet.put (pages, 610, y + 3);
        y += 50;

        // Six badge colours, each given 130 px, with its off badge 58 px to the right of its on
        // badge.
        for (int colour = 0; colour < 6; ++colour)
            for (const bool on : { true, false })
            {
                BadgeProbe badge (juce::String (colour + 1), colour);
                badge.setToggleState (on, juce::dontSendNotification);
                badge.setSize (48, 32);
                sheet.paintAt (10 + colour * 130 + (on ? 0 : 58), y, [&] (juce::Graphics& gg) { badge.paintButton (gg, false, false); });
            }
        y += 46;
    }

    // Section dice in their cells of a solved layout.
    sheet.caption ("Section dice on a solved layout (scale 1.5)", 10, y);
    y += 20;
    {
        MiniEditor editor;
        // 40 units at scale 1.5 is 60 px trimmed from the top of the snapshot.
        const auto below = juce::roundToInt (40 * editor.scale);  // leave out the empty header band
        sheet.put (editor, 10, y, editor.getLocalBounds().withTrimmedTop (below));
        // The step uses only the height actually drawn, which is the editor's height minus the
        // trimmed band, plus a 12 px gap.
        y += editor.getHeight() - below + 12;
    }

    // The source bar, resting and with files dragged over it.
    sheet.caption ("Source bar: coloured label, label, combo box, choice row, spacer, toggles, button, icons; then with a drag over it", 10, y);
    y += 20;
    {
        using uitest::sourceItem;
        qm::SourceBar bar ({ sourceItem ("title", 7, 56, "SOURCE", {}, 0, 3),
                             sourceItem ("name", 4, 0, "Built-in 3: Glass pad"),
                             sourceItem ("pick", 1, 150, "Library", { "Choir", "Strings" }),
                             sourceItem ("mode", 5, 120, "", { "One", "Two", "Three" }),
                             sourceItem ("gap", 11, 8, ""),
                             sourceItem ("flags", 6, 90, "", { "Loop", "Hold" }),
                             sourceItem ("load", 0, 56, "Load"),
                             sourceItem ("folder", 13, 24, "folder"),
                             sourceItem ("dice", 13, 24, "dice"),
                             sourceItem ("close", 13, 24, "close") });
        bar.setSize (1150, 60);
        sheet.put (bar, 10, y);
        y += 68;
        // Starts a file drag over the bar so the second snapshot shows its drag look.
        bar.fileDragEnter ({ "/tmp/a.wav" }, 10, 10);
        sheet.put (bar, 10, y);
        y += 68;
    }

    // Fails if the rows ran past the bottom of the sheet, where they would have been clipped.
    ASSERT_LE (y, sheet.image.getHeight());

    // writeContactSheet returns an assertion result, so a folder or file it cannot write fails the
    // test with that path.
    EXPECT_TRUE (qm::test::writeContactSheet (sheet.image, "widgets.png"));
}
