/*
 * Tests qm::HelpBar, which turns the component under the pointer into a title, a value and an
 * explanation. The static describe() is checked against an Editor that holds one of each kind of
 * source: help tags set with qm::setHelp, tooltips, button text, and slider and combo box names.
 * keywordText() is checked on its own against a table of titles. The bar itself is then checked
 * for ignoring mouse clicks and for repainting only when show() gets different help. It must also
 * paint its badge, ground and hairline at any width, and draw names in other scripts without
 * missing-glyph boxes.
 */
#include "ui/GlyphRecorder.h"

#include "ui/foundation/ComponentProperties.h"
#include "ui/bars/HelpBar.h"
#include "ui/foundation/Theme.h"

#include <gtest/gtest.h>

namespace
{
// A small editor: what the help bar's owner holds, one of each kind of source.
struct Editor : juce::Component
{
    Editor()
    {
        // A knob: a tagged holder around a slider with its text box.
        qm::setHelp (knob, "Level", "Loudness of the heads");
        // Range 0 to 100 in steps of 1 with the suffix gives "50 %", which the first two cases
        // expect as the value; every value here is set with dontSendNotification, so building the
        // editor fires no listeners.
        levelSlider.setRange (0.0, 100.0, 1.0);
        levelSlider.setTextValueSuffix (" %");
        levelSlider.setValue (50.0, juce::dontSendNotification);
        knob.addAndMakeVisible (levelSlider);
        addAndMakeVisible (knob);

        // An untagged slider named in capitals.
        feedbackSlider.setName ("DELAY FEEDBACK");
        // Step 0.01 makes the value read "0.25"; the capitals of the name come back as "Delay
        // Feedback" in the expected title.
        feedbackSlider.setRange (0.0, 1.0, 0.01);
        feedbackSlider.setValue (0.25, juce::dontSendNotification);
        addAndMakeVisible (feedbackSlider);

        // The name needs no recasing and takes the threshold text from the keyword table; -20 with
        // the suffix reads "-20 dB".
        thresholdSlider.setName ("Threshold");
        thresholdSlider.setRange (-60.0, 0.0, 1.0);
        thresholdSlider.setTextValueSuffix (" dB");
        thresholdSlider.setValue (-20.0, juce::dontSendNotification);
        addAndMakeVisible (thresholdSlider);

        // Tagged with an empty title: the walk stops, the slider inside still names itself.
        qm::setHelp (emptyTagged, "", "");
        // Interval 0.5 shows the value as "2.5"; the expected text comes from the keyword table
        // for "Hold", since the holder's empty tags give none.
        holdSlider.setName ("Hold");
        holdSlider.setRange (0.0, 10.0, 0.5);
        holdSlider.setValue (2.5, juce::dontSendNotification);
        emptyTagged.addAndMakeVisible (holdSlider);
        addAndMakeVisible (emptyTagged);

        // Tooltips: on a named button, on an unnamed label.
        loadButton.setButtonText ("LOAD");
        // The button text "LOAD" becomes the title "Load", while the tooltip supplies the text.
        loadButton.setTooltip ("Choose an audio file");
        addAndMakeVisible (loadButton);
        tipLabel.setTooltip ("Reverb Time");
        addAndMakeVisible (tipLabel);

        // Tags win over a tooltip on the same component.
        taggedButton.setTooltip ("ignored");
        qm::setHelp (taggedButton, "Save", "Store the preset");
        addAndMakeVisible (taggedButton);

        dryWet.setButtonText ("DRY/WET");
        // A bare child inside the button: the "inside a button" case expects it to get the
        // button's title and text, so describe() has to look past it to the parent.
        dryWet.addAndMakeVisible (insideDryWet);
        addAndMakeVisible (dryWet);
        // A button with no text: its component name "power" is the expected title, kept in lower
        // case as given.
        unlabelled.setName ("power");
        addAndMakeVisible (unlabelled);

        // With no name, the expected title is the fallback "Choice" and the value is the selected
        // item's text, "Memory".
        unnamedBox.addItem ("Tape", 1);
        unnamedBox.addItem ("Memory", 2);
        unnamedBox.setSelectedId (2, juce::dontSendNotification);
        addAndMakeVisible (unnamedBox);
        // The capitalised name is expected back as "Reverb Time", with that title's keyword text;
        // item 1 is selected, so the value is "Long".
        namedBox.setName ("REVERB TIME");
        namedBox.addItem ("Long", 1);
        namedBox.setSelectedId (1, juce::dontSendNotification);
        addAndMakeVisible (namedBox);

        // No tags, tooltip, text or name: describe() is expected to give empty help for it.
        addAndMakeVisible (plain);
    }

    // Holds the Level tags; levelSlider is its child, so a lookup from the slider or its text box
    // must walk up to reach them.
    juce::Component knob;
    juce::Slider levelSlider, feedbackSlider, thresholdSlider, holdSlider;
    juce::Component emptyTagged;
    juce::TextButton loadButton, taggedButton, dryWet, unlabelled;
    juce::Component insideDryWet;
    juce::Label tipLabel;
    juce::ComboBox unnamedBox, namedBox;
    juce::Component plain;
};

// Returns the slider's first Label child, its text box, or nullptr when it has none; the second
// case uses it to show the lookup also works from the text box.
juce::Component* textBoxOf (juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (dynamic_cast<juce::Label*> (child) != nullptr)
            return child;
    return nullptr;
}
} // namespace

TEST (HelpBar, LookupFollowsTheSourcesInPriorityOrder)
{
    Editor editor;

    // One row per source: the component under the pointer, and the title, value and text
    // describe() must return for it.
    struct Case
    {
        const char* what;
        juce::Component* under;
        const char* name;
        const char* value;
        const char* text;
    };

    // Where tags give no text, the expected text is what keywordText() returns for the title; for
    // example, the label's tooltip "Reverb Time" gives "Amount of reverb".
    const Case cases[] = {
        { "knob's slider: tags of the knob, value of the slider", &editor.levelSlider, "Level", "50 %", "Loudness of the heads" },
        { "knob's slider text box", textBoxOf (editor.levelSlider), "Level", "50 %", "Loudness of the heads" },
        { "tags beat a tooltip", &editor.taggedButton, "Save", "", "Store the preset" },
        { "tooltip on a button names it by its text", &editor.loadButton, "Load", "", "Choose an audio file" },
        { "tooltip alone becomes the title", &editor.tipLabel, "Reverb Time", "", "Amount of reverb" },
        { "slider by its name", &editor.feedbackSlider, "Delay Feedback", "0.25", "How many delay repeats you hear" },
        { "threshold is not a hold time", &editor.thresholdSlider, "Threshold", "-20 dB", "Level above which the effect reacts" },
        { "empty tags stop the walk, the slider still names", &editor.holdSlider, "Hold", "2.5", "Time the level is held before it falls" },
        { "button text", &editor.dryWet, "Dry/wet", "", "Balance between the dry and processed signal" },
        { "inside a button", &editor.insideDryWet, "Dry/wet", "", "Balance between the dry and processed signal" },
        { "button without text gives its name", &editor.unlabelled, "power", "", "" },
        { "combo box without a name", &editor.unnamedBox, "Choice", "Memory", "" },
        { "named combo box", &editor.namedBox, "Reverb Time", "Long", "Amount of reverb" },
        { "a plain component", &editor.plain, "", "", "" },
        { "the owner itself", &editor, "", "", "" },
        { "nothing under the pointer", nullptr, "", "", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The second argument is the owner: only components inside it are described, as the next
        // test checks.
        const auto help = qm::HelpBar::describe (c.under, &editor);
        EXPECT_EQ (help.name, juce::String (c.name));
        EXPECT_EQ (help.value, juce::String (c.value));
        EXPECT_EQ (help.text, juce::String (c.text));
    }
}

TEST (HelpBar, ExplainsNothingOutsideItsOwner)
{
    Editor editor, other;
    // A component of a different editor and a null owner both give the default-constructed Help;
    // comparing whole Help values relies on its equality operator.
    EXPECT_EQ (qm::HelpBar::describe (&other.levelSlider, &editor), qm::HelpBar::Help {});
    EXPECT_EQ (qm::HelpBar::describe (&editor.levelSlider, nullptr), qm::HelpBar::Help {});
}

TEST (HelpBar, KeywordTableKeepsItsOrderButLetsTheLongerKeywordWin)
{
    // When several keywords match, the longer one wins: "Delay Feedback" beats "Feedback", and
    // "Hold Threshold" gets the threshold text because "Threshold" is longer than "Hold". A title
    // with no keyword, like "Head", and the empty title both give empty text.
    const std::pair<const char*, const char*> cases[] = {
        { "Delay Feedback", "How many delay repeats you hear" },
        { "Feedback", "How much of the output is fed back: more repeats" },
        { "Reverb Time", "Amount of reverb" },
        { "Time", "Time" },
        { "Threshold", "Level above which the effect reacts" },
        { "Gate Threshold", "Level above which the effect reacts" },
        { "Hold", "Time the level is held before it falls" },
        { "Hold Threshold", "Level above which the effect reacts" },
        { "Pre-Delay", "Time before the reverb starts" },
        { "Filter LFO Rate", "Speed of the LFO" },
        { "LP / HP", "Filter: low-pass to the left, high-pass to the right" },
        { "Resonance", "Filter resonance: emphasis around the cutoff" },
        { "Head", "" },
        { "", "" },
    };

    // Streaming the title names the failing row in the message.
    for (const auto& [title, text] : cases)
        EXPECT_EQ (qm::HelpBar::keywordText (title), juce::String (text)) << title;
}

TEST (HelpBar, IgnoresTheMouseAndFindsThePointerItself)
{
    Editor editor;
    qm::HelpBar bar;
    editor.addAndMakeVisible (bar);
    bool self = true, children = true;
    // Both flags are false, so the bar never takes clicks from the components under it and has to
    // find the pointer itself in refresh().
    bar.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);

    // Headless, the pointer is over no window: the bar falls back to its default text.
    bar.refresh();
    EXPECT_TRUE (bar.name.isEmpty());

    // A still pointer costs no drawing: only a change of title, value or text repaints.
    const qm::HelpBar::Help level { "Level", "Loudness", "50 %" };
    // show() returns true only when the new help differs from what is shown, meaning a repaint is
    // needed. The same help twice gives false, and so does empty help twice.
    EXPECT_TRUE (bar.show (level));
    EXPECT_FALSE (bar.show (level));
    EXPECT_TRUE (bar.show ({ "Level", "Loudness", "51 %" }));
    EXPECT_EQ (bar.value, "51 %");
    EXPECT_TRUE (bar.show ({}));
    EXPECT_FALSE (bar.show ({}));
}

TEST (HelpBar, PaintsBadgeAndHairlineAndSurvivesAnyWidth)
{
    qm::HelpBar bar;
    // Scale 2 doubles the design sizes, which the badge and hairline pixel checks below depend on.
    bar.scale = 2.0f;
    bar.defaultText = "six tape heads in one sample";
    bar.setSize (600, 52);
    auto image = bar.createComponentSnapshot (bar.getLocalBounds(), false);

    // Badge disc: diameter min(28, 28.6) = 28 at x 28, centred on the middle line.
    const auto disc = image.getPixelAt (31, 26);
    EXPECT_NEAR (disc.getRed(), qm::theme::helpText.getRed(), 6);
    EXPECT_NEAR (disc.getGreen(), qm::theme::helpText.getGreen(), 6);
    // The ground is black at alpha 140; the hairline on top is lighter.
    EXPECT_EQ (image.getPixelAt (300, 40).getAlpha(), 140);
    EXPECT_GT (image.getPixelAt (300, 0).getRed(), image.getPixelAt (300, 40).getRed());

    bar.name = "Level";
    bar.value = "50 %";
    bar.text = "Loudness";
    // Every width down to 0 must lay out and paint without failing; the snapshot is skipped at
    // width 0, where there is nothing to draw.
    for (const int width : { 600, 80, 10, 0 })
    {
        bar.setSize (width, 52);
        if (width > 0)
        {
            EXPECT_TRUE (bar.createComponentSnapshot (bar.getLocalBounds(), false).isValid());
        }
    }
}

// The help for the source's button carries the sample's name, in whatever script it is named.
TEST (HelpBar, NamesInTheirOwnScriptsDrawWithoutBoxes)
{
    qm::HelpBar bar;
    bar.setSize (900, 26);
    bar.name = "Source";
    // Only names that checkable() accepts are drawn; for each one, the value and the text both
    // carry the name.
    for (const auto& user : qm::test::userNames())
    {
        if (! user.checkable())
            continue;
        bar.value = user.text();
        bar.text = user.text();
        const auto glyphs = qm::test::recordGlyphs (900, 26, [&] (juce::Graphics& g) { bar.paintEntireComponent (g, true); });
        // Expected glyphs: 1 for the badge, 6 for "Source", and one per non-space character of the
        // name in each of the value and the text. For example, a 4-letter name gives 1 + 6 + 8 =
        // 15.
        EXPECT_EQ ((int) glyphs.size(), 1 + 6 + 2 * user.text().removeCharacters (" ").length()) << user.language << ": badge, name, value, text";
        // An empty result from boxedCharacters() means no character was drawn as a box.
        EXPECT_EQ (qm::test::boxedCharacters (glyphs), juce::String()) << user.language;
    }
}
