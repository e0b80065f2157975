// The look-and-feels: their colour ids, their font rules, the faces every widget ends up in,
// and the drawing of sliders, combo boxes and labels.

#include "ui/GlyphRecorder.h"

#include "ui/foundation/ComponentProperties.h"
#include "ui/foundation/Fonts.h"
#include "ui/lookandfeel/LumoraLookAndFeel.h"
#include "ui/foundation/Theme.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace
{
// Passed to every look-and-feel in these tests; the accent-coloured entries in the ColourIds table
// carry this same value.
const juce::Colour accent { 0xffc9783f };

// Every face the library embeds.
std::set<juce::Typeface*> embeddedFaces()
{
    // The set drops duplicates, so two calls that return the same face count only once.
    std::set<juce::Typeface*> faces { qm::regularTypeface().get(), qm::mediumTypeface().get(), qm::italicTypeface().get(),
                                      qm::valueTypeface().get(), qm::valueFont (12.0f, true).getTypefacePtr().get(),
                                      qm::headerFont (12.0f).getTypefacePtr().get() };
    // Display weights 0 to 3 each add their face.
    for (int weight = 0; weight < 4; ++weight)
        faces.insert (qm::displayFont (12.0f, weight).getTypefacePtr().get());
    return faces;
}

using qm::test::DrawnGlyph;
using qm::test::facesOf;
using qm::test::faceNamesOf;
using qm::test::recordGlyphs;

// Paints the component and its children into a recorder the size of the component and returns
// every glyph drawn.
std::vector<DrawnGlyph> recordComponent (juce::Component& c)
{
    return recordGlyphs (c.getWidth(), c.getHeight(), [&] (juce::Graphics& g) { c.paintEntireComponent (g, true); });
}

// Stands in for the editor window: the look-and-feel installed on a parent, as the editor does.
struct Window
{
    // The look-and-feel is installed on root only, so each widget added through add finds it
    // through its parent. A test declares its widgets after the Window, so they are destroyed, and
    // leave root, before the Window is.
    Window() { root.setLookAndFeel (&look); root.setSize (400, 300); }
    ~Window() { root.setLookAndFeel (nullptr); }

    // Returns the same widget so that a setter can be chained onto the call.
    template <typename C>
    C& add (C& c, juce::Rectangle<int> bounds)
    {
        root.addAndMakeVisible (c);
        c.setBounds (bounds);
        return c;
    }

    lumora::LookAndFeel look { accent };
    juce::Component root;
};

TEST (LookAndFeel, WidgetsThatMakeTheirOwnFontsDrawOnlyInEmbeddedFaces)
{
    const auto allowed = embeddedFaces();
    // A face that failed to load would show up as nullptr in the set; this catches that before any
    // glyph check runs.
    ASSERT_EQ (allowed.count (nullptr), 0u) << "every embedded face loads";

    // Fails when nothing was drawn, so a widget that paints no text cannot pass. Otherwise it
    // requires every face used to be one of the embedded faces.
    const auto check = [&] (const char* what, const std::vector<DrawnGlyph>& glyphs)
    {
        SCOPED_TRACE (what);
        EXPECT_FALSE (glyphs.empty()) << "some text was drawn";
        for (auto* face : facesOf (glyphs))
            EXPECT_EQ (allowed.count (face), 1u) << "system face used: " << faceNamesOf (glyphs);
    };

    // Without the look-and-feel a text editor's own font comes from the platform: the probe
    // sees system faces.
    {
        juce::TextEditor plain;
        plain.setSize (200, 30);
        plain.setText ("Init");
        const auto glyphs = recordComponent (plain);
        bool sawSystemFace = false;
        // A single system face anywhere in the glyphs is enough for the probe to count as having
        // seen one.
        for (auto* face : facesOf (glyphs))
            sawSystemFace = sawSystemFace || allowed.count (face) == 0;
        EXPECT_TRUE (sawSystemFace) << faceNamesOf (glyphs);
    }

    Window window;

    juce::TextEditor editor;
    // Each widget is first added to the window, so its font lookups go through the installed
    // look-and-feel, and is then painted on its own.
    window.add (editor, { 0, 0, 200, 30 }).setText ("Init preset");
    check ("text editor with its own default font", recordComponent (editor));

    juce::TextEditor boldEditor;
    window.add (boldEditor, { 0, 0, 200, 30 });
    // A boldened embedded face must still resolve to an embedded face; the mapping test below
    // expects the medium one.
    boldEditor.setFont (qm::makeFont (qm::regularTypeface(), 14.0f).boldened());
    boldEditor.setText ("Bold");
    check ("text editor with a boldened embedded face", recordComponent (boldEditor));

    juce::Label label ("name", "Dry Mix");
    // A plain juce::Font carries the default sans name, so the look-and-feel must resolve it to an
    // embedded face from its bold and italic flags.
    window.add (label, { 0, 0, 120, 24 }).setFont (juce::Font (15.0f, juce::Font::bold | juce::Font::italic));
    check ("label with its own named font", recordComponent (label));

    juce::ComboBox box;
    window.add (box, { 0, 0, 160, 24 }).addItem ("Constellation", 1);
    box.setSelectedId (1, juce::dontSendNotification);
    check ("combo box", recordComponent (box));

    juce::TextButton button ("RANDOM");
    window.add (button, { 0, 0, 90, 24 });
    check ("text button", recordComponent (button));

    juce::ToggleButton toggle ("Sync");
    window.add (toggle, { 0, 0, 90, 24 });
    check ("toggle button", recordComponent (toggle));

    // Alert windows and popup menus shown without a look-and-feel of their own use the default
    // one: the newest living qm::LookAndFeel.
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &window.look);

    // An alert window needs a display to be made at all, so its parts are drawn as it draws
    // them: the title and message laid out in the look-and-feel's alert fonts, a text editor in
    // the message font (as addTextEditor sets it) and its buttons.
    auto& look = juce::LookAndFeel::getDefaultLookAndFeel();
    juce::AttributedString alertText;
    alertText.append ("Save preset", look.getAlertWindowTitleFont());
    alertText.append ("\n\nName the preset and pick a category.", look.getAlertWindowMessageFont());
    juce::TextLayout alertLayout;
    alertLayout.createLayoutWithBalancedLineLengths (alertText, 300.0f);
    check ("alert window text", recordGlyphs (320, 120, [&] (juce::Graphics& g)
    {
        g.setFont (look.getAlertWindowFont());
        alertLayout.draw (g, { 10.0f, 10.0f, 300.0f, 100.0f });
    }));

    // Not added to the window, so only the message font set on it and the default look-and-feel
    // decide its faces.
    juce::TextEditor alertEditor;
    alertEditor.setSize (200, 24);
    alertEditor.setFont (look.getAlertWindowMessageFont());
    alertEditor.setText ("My preset");
    check ("alert window text editor", recordComponent (alertEditor));

    // Also drawn with no parent, so it resolves through the default look-and-feel alone.
    juce::TextButton save ("Save");
    save.setSize (80, 28);
    check ("alert window button", recordComponent (save));

    check ("tooltip", recordGlyphs (200, 30, [&] (juce::Graphics& g) { look.drawTooltip (g, "Grain size", 200, 30); }));

    // One plain item, one ticked and drawn highlighted, and one with a shortcut, so each text path
    // of item drawing is exercised.
    juce::PopupMenu::Item item ("Factory"), ticked ("Tape"), withKey ("Save");
    ticked.setTicked (true);
    withKey.shortcutKeyDescription = "Ctrl+S";
    const juce::PopupMenu::Options options;
    check ("popup menu", recordGlyphs (220, 140, [&] (juce::Graphics& g)
    {
        look.drawPopupMenuBackgroundWithOptions (g, 220, 140, options);
        look.drawPopupMenuSectionHeaderWithOptions (g, { 0, 0, 220, 24 }, "USER", options);
        look.drawPopupMenuItemWithOptions (g, { 0, 24, 220, 24 }, false, item, options);
        look.drawPopupMenuItemWithOptions (g, { 0, 48, 220, 24 }, true, ticked, options);
        look.drawPopupMenuItemWithOptions (g, { 0, 72, 220, 24 }, false, withKey, options);
    }));
}

// Bold maps to the medium face, italic wins over bold, and a boldened embedded face maps the same
// way as a bold one.
TEST (LookAndFeel, TypefacesForNamedFontsFollowTheirStyle)
{
    // Constructing this makes it the newest living qm look-and-feel, which the second check relies
    // on to resolve fonts through the default.
    qm::LookAndFeel look (accent);
    const auto sans = juce::Font::getDefaultSansSerifFontName();
    const auto embeddedBold = qm::makeFont (qm::regularTypeface(), 13.0f).boldened();

    const struct { juce::Font font; juce::Typeface* expected; const char* what; } cases[] = {
        { juce::Font (sans, 13.0f, juce::Font::plain), qm::regularTypeface().get(), "plain" },
        { juce::Font (sans, 13.0f, juce::Font::bold), qm::mediumTypeface().get(), "bold" },
        { juce::Font (sans, 13.0f, juce::Font::italic), qm::italicTypeface().get(), "italic" },
        { juce::Font (sans, 13.0f, juce::Font::bold | juce::Font::italic), qm::italicTypeface().get(), "bold italic" },
        { embeddedBold, qm::mediumTypeface().get(), "boldened embedded face" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (look.getTypefaceForFont (c.font).get(), c.expected);
        EXPECT_EQ (c.font.getTypefacePtr().get(), c.expected) << "a font resolves through the default look-and-feel";
    }
}

TEST (LookAndFeel, NewestLivingLookAndFeelIsTheDefault)
{
    // Before any qm look-and-feel exists, the default is juce's own, which the cast shows is not a
    // qm::LookAndFeel.
    auto& juceOwn = juce::LookAndFeel::getDefaultLookAndFeel();
    ASSERT_EQ (dynamic_cast<qm::LookAndFeel*> (&juceOwn), nullptr);

    // The default behaves like a stack of living instances. The newest wins; destroying it falls
    // back to the next newest still alive; destroying an older one leaves the newest in place; and
    // with none left, the default is no longer a qm one.
    auto first = std::make_unique<qm::LookAndFeel> (accent);
    auto second = std::make_unique<lumora::LookAndFeel> (accent);
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), second.get());

    second.reset();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), first.get());

    second = std::make_unique<lumora::LookAndFeel> (accent);
    first.reset();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), second.get());

    second.reset();
    EXPECT_EQ (dynamic_cast<qm::LookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
}

TEST (LookAndFeel, ColourIds)
{
    const std::pair<int, juce::uint32> ids[] = {
        { juce::ResizableWindow::backgroundColourId, 0xff0c0d10 }, { juce::DocumentWindow::textColourId, 0xffefe5d8 },
        { juce::Label::backgroundWhenEditingColourId, 0xff24252b }, { juce::Label::textWhenEditingColourId, 0xffefe5d8 },
        { juce::Label::outlineWhenEditingColourId, 0xffc9783f }, { juce::Slider::rotarySliderFillColourId, 0xffc9783f },
        { juce::Slider::rotarySliderOutlineColourId, 0xff2a2b31 }, { juce::Slider::trackColourId, 0xffc9783f },
        { juce::Slider::backgroundColourId, 0xff0f1013 }, { juce::Slider::thumbColourId, 0xff24252b },
        { juce::Slider::textBoxTextColourId, 0xffd0bfa6 }, { juce::Slider::textBoxOutlineColourId, 0x00000000 },
        { juce::Slider::textBoxBackgroundColourId, 0x00000000 }, { juce::Slider::textBoxHighlightColourId, 0x59c9783f },
        { juce::TextButton::buttonColourId, 0xff24252b }, { juce::TextButton::buttonOnColourId, 0xffc9783f },
        { juce::TextButton::textColourOffId, 0xfff3e7d8 }, { juce::TextButton::textColourOnId, 0xfff3e7d8 },
        { juce::ToggleButton::tickColourId, 0xffc9783f }, { juce::ToggleButton::tickDisabledColourId, 0xff6d665e },
        { juce::ComboBox::backgroundColourId, 0x00000000 }, { juce::ComboBox::outlineColourId, 0x00000000 },
        { juce::ComboBox::textColourId, 0xfff3e7d8 }, { juce::ComboBox::arrowColourId, 0xffd0bfa6 },
        { juce::ComboBox::buttonColourId, 0xff24252b }, { juce::PopupMenu::backgroundColourId, 0xff18191d },
        { juce::PopupMenu::textColourId, 0xfff3e7d8 }, { juce::PopupMenu::headerTextColourId, 0xffa09689 },
        { juce::PopupMenu::highlightedBackgroundColourId, 0xffc9783f }, { juce::PopupMenu::highlightedTextColourId, 0xfff3e7d8 },
        { juce::TextEditor::backgroundColourId, 0xff24252b }, { juce::TextEditor::textColourId, 0xffefe5d8 },
        { juce::TextEditor::outlineColourId, 0xff2d2e33 }, { juce::TextEditor::focusedOutlineColourId, 0xffc9783f },
        { juce::TextEditor::highlightColourId, 0x4cc9783f }, { juce::CaretComponent::caretColourId, 0xffefe5d8 },
        { juce::AlertWindow::backgroundColourId, 0xff17181c }, { juce::AlertWindow::textColourId, 0xffefe5d8 },
        { juce::AlertWindow::outlineColourId, 0xff2d2e33 }, { juce::TooltipWindow::backgroundColourId, 0xff131418 },
        { juce::TooltipWindow::textColourId, 0xfff3e7d8 }, { juce::TooltipWindow::outlineColourId, 0xff0b0c0f },
        { juce::ScrollBar::thumbColourId, 0x996a5d50 }, { juce::ListBox::backgroundColourId, 0xff17181c },
        { juce::ListBox::outlineColourId, 0x00000000 }, { juce::TabbedButtonBar::tabTextColourId, 0xffa09689 },
        { juce::TabbedButtonBar::frontTextColourId, 0xffefe5d8 }, { juce::TabbedComponent::outlineColourId, 0xff2d2e33 },
        { juce::GroupComponent::outlineColourId, 0xff2d2e33 }, { juce::GroupComponent::textColourId, 0xffa09689 },
    };
    const std::pair<int, juce::uint32> overridden[] = {
        { juce::Label::textColourId, 0xffd0bfa6 }, { juce::ToggleButton::textColourId, 0xffd0bfa6 },
    };

    qm::LookAndFeel qmLook (accent);
    lumora::LookAndFeel lumoraLook (accent);

    // Both looks must give the same ARGB for every id in the table.
    for (const auto& [id, argb] : ids)
    {
        SCOPED_TRACE (juce::String::toHexString (id).toStdString());
        EXPECT_EQ (qmLook.findColour (id).getARGB(), argb);
        EXPECT_EQ (lumoraLook.findColour (id).getARGB(), argb);
    }

    // These are the only ids checked to differ between the two looks.
    for (const auto& [id, argb] : overridden)
    {
        SCOPED_TRACE (juce::String::toHexString (id).toStdString());
        EXPECT_EQ (qmLook.findColour (id).getARGB(), argb);
        EXPECT_EQ (lumoraLook.findColour (id).getARGB(), 0xd9f3e7d8u) << "the editor's variant: theme text at 0xd9";
    }

    EXPECT_EQ (qmLook.findColour (juce::PopupMenu::backgroundColourId), lumoraLook.findColour (juce::PopupMenu::backgroundColourId));
    EXPECT_EQ (qmLook.getCurrentColourScheme().getUIColour (juce::LookAndFeel_V4::ColourScheme::highlightedFill).getARGB(), 0xff1d1e23u);
}

TEST (LookAndFeel, FontSizes)
{
    qm::LookAndFeel qmLook (accent);
    lumora::LookAndFeel look (accent);

    // Three lengths of text in an 80 by 40 button: one that fits at full size, one that must
    // shrink, and one too long to fit even at the smallest size.
    juce::TextButton shortText ("Go"), longText ("Randomise all"), endless ("W W W W W W W W W W W W W W W W W W W");
    for (auto* b : { &shortText, &longText, &endless })
        b->setSize (80, 40);

    // The qm rule is 13 when the text fits; otherwise the size shrinks until the text fills 0.86
    // of the button width, with 8 as the floor the endless text reaches. A button only 10 high
    // gets 9.
    EXPECT_FLOAT_EQ (qmLook.getTextButtonFont (shortText, 40).getHeight(), 13.0f);
    const float shrunk = qmLook.getTextButtonFont (longText, 40).getHeight();
    EXPECT_LT (shrunk, 13.0f);
    EXPECT_GE (shrunk, 8.0f);
    // Measured in the regular face at the shrunk height, the long text should come within 1 unit
    // of 0.86 x 80 = 68.8.
    EXPECT_NEAR (qm::makeFont (qm::regularTypeface(), shrunk).getStringWidthFloat (longText.getButtonText()), 0.86f * 80.0f, 1.0f)
        << "shrunk until the text fills 0.86 of the width";
    EXPECT_FLOAT_EQ (qmLook.getTextButtonFont (endless, 40).getHeight(), 8.0f);
    EXPECT_FLOAT_EQ (qmLook.getTextButtonFont (shortText, 10).getHeight(), 9.0f);

    EXPECT_FLOAT_EQ (look.getTextButtonFont (shortText, 40).getHeight(), 18.4f);
    EXPECT_FLOAT_EQ (look.getTextButtonFont (endless, 40).getHeight(), 9.0f);
    EXPECT_FLOAT_EQ (look.getTextButtonFont (shortText, 100).getHeight(), 36.0f);

    juce::ComboBox box;
    box.setSize (100, 24);
    EXPECT_FLOAT_EQ (qmLook.getComboBoxFont (box).getHeight(), 12.48f);
    EXPECT_FLOAT_EQ (look.getComboBoxFont (box).getHeight(), 11.04f);

    // With the UI scale on at 1.5, the endless text rises from 9 to 17.25 and the combo box font
    // from 11.04 to 18, and a button only 12 high also gets 17.25.
    look.uiScale = 1.5f;
    look.useUiScale = true;
    EXPECT_FLOAT_EQ (look.getTextButtonFont (endless, 40).getHeight(), 17.25f);
    EXPECT_FLOAT_EQ (look.getTextButtonFont (shortText, 12).getHeight(), 17.25f);
    EXPECT_FLOAT_EQ (look.getComboBoxFont (box).getHeight(), 18.0f);

    EXPECT_FLOAT_EQ (qmLook.getPopupMenuFont().getHeight(), 13.5f);
    EXPECT_FLOAT_EQ (look.getPopupMenuFont().getHeight(), 15.0f);
    EXPECT_FLOAT_EQ (look.getAlertWindowTitleFont().getHeight(), 15.0f);
    EXPECT_EQ (look.getAlertWindowTitleFont().getTypefacePtr(), qm::mediumTypeface());
    EXPECT_FLOAT_EQ (look.getAlertWindowMessageFont().getHeight(), 12.5f);
    EXPECT_FLOAT_EQ (look.getAlertWindowFont().getHeight(), 12.5f);

    // Labels: a slider's text box follows its height and the slider's style; others keep their font.
    juce::Slider rotary (juce::Slider::RotaryVerticalDrag, juce::Slider::TextBoxBelow), linear (juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight);
    for (auto* s : { &rotary, &linear })
        s->setLookAndFeel (&look);
    // Two of these labels sit inside sliders, and getLabelFont goes by that parent's style: 15.6
    // in the rotary slider and 10 in the linear one. The label with no slider parent keeps its own
    // 17.
    juce::Label inRotary, inLinear, alone;
    rotary.addAndMakeVisible (inRotary);
    linear.addAndMakeVisible (inLinear);
    inRotary.setSize (60, 20);
    inLinear.setSize (60, 20);
    alone.setSize (60, 20);
    alone.setFont (juce::Font (17.0f));

    EXPECT_FLOAT_EQ (look.getLabelFont (inRotary).getHeight(), 15.6f);
    EXPECT_FLOAT_EQ (look.getLabelFont (inLinear).getHeight(), 10.0f);
    EXPECT_FLOAT_EQ (look.getLabelFont (alone).getHeight(), 17.0f);
    EXPECT_FLOAT_EQ (qmLook.getLabelFont (alone).getHeight(), 17.0f);
    EXPECT_EQ (qmLook.getLabelFont (alone).getTypefacePtr(), qm::regularTypeface());

    inRotary.setText ("12.5", juce::dontSendNotification);
    const auto glyphs = recordGlyphs (60, 20, [&] (juce::Graphics& g) { look.drawLabel (g, inRotary); });
    EXPECT_EQ (facesOf (glyphs), (std::set<juce::Typeface*> { qm::valueTypeface().get() })) << "text boxes in the value face";

    for (auto* s : { &rotary, &linear })
        s->setLookAndFeel (nullptr);

    // The returned label is owned by the caller, hence the unique_ptr.
    std::unique_ptr<juce::Label> textBox (look.createSliderTextBox (rotary));
    EXPECT_EQ (textBox->getFont().getTypefacePtr(), qm::valueTypeface());
    EXPECT_FLOAT_EQ (textBox->getFont().getHeight(), 12.5f);
    EXPECT_TRUE (textBox->findColour (juce::Label::outlineColourId).isTransparent());
}

TEST (LookAndFeel, ComboBoxTextPlacement)
{
    lumora::LookAndFeel look (accent);
    // Arrow room is min(h + 2, 20): 20 for a height of 24 and 14 for a height of 12.
    // Left-justified text starts 8 in and loses 8 plus the arrow room on the right: 200 - 8 - 20 -
    // 8 = 164 and 120 - 8 - 14 - 8 = 90. The 50-wide box with no arrow gets 50 - 2 x 5 = 40.
    const struct { int w, h; juce::Justification j; juce::Rectangle<int> expected; } cases[] = {
        { 50, 24, juce::Justification::centredLeft, { 5, 0, 40, 24 } },    // no arrow: two insets only
        { 200, 24, juce::Justification::centredLeft, { 8, 0, 164, 24 } },  // arrow room min(h + 2, 20)
        { 200, 24, juce::Justification::centred, { 18, 0, 164, 24 } },     // centred text moves by half the room
        { 120, 12, juce::Justification::centredLeft, { 8, 0, 90, 12 } },
    };

    for (const auto& c : cases)
    {
        juce::ComboBox box;
        box.setSize (c.w, c.h);
        box.setJustificationType (c.j);
        juce::Label label;
        // The border is set beforehand so the test can see positionComboBoxText clear it.
        label.setBorderSize ({ 2, 3, 2, 3 });
        look.positionComboBoxText (box, label);
        EXPECT_EQ (label.getBounds(), c.expected);
        EXPECT_TRUE (label.getBorderSize().isEmpty());
        EXPECT_EQ (label.findColour (juce::Label::textColourId), qm::theme::text);
    }
}

TEST (LookAndFeel, RotarySlidersWithoutARoleAreCentredLargeDials)
{
    lumora::LookAndFeel look (accent);
    // Draws a value of 0.7 with the slider's own rotary angles into a fresh transparent image, and
    // sets knobRole only when a role is given.
    const auto paint = [&] (int w, int h, juce::var role)
    {
        juce::Slider slider (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
        slider.setSize (w, h);
        slider.setValue (0.7 * slider.getMaximum(), juce::dontSendNotification);
        if (! role.isVoid())
            slider.getProperties().set (qm::props::knobRole, role);
        juce::Image image (juce::Image::ARGB, w, h, true);
        juce::Graphics g (image);
        const auto params = slider.getRotaryParameters();
        look.drawRotarySlider (g, 0, 0, w, h, 0.7f, params.startAngleRadians, params.endAngleRadians, slider);
        return image;
    };
    // Returns the range of columns holding any pixel with alpha over 40; the scan of each column
    // stops at the first such pixel.
    const auto inkColumns = [] (const juce::Image& image)
    {
        juce::Range<int> columns;
        for (int x = 0; x < image.getWidth(); ++x)
            for (int y = 0; y < image.getHeight(); ++y)
                if (image.getPixelAt (x, y).getAlpha() > 40)
                {
                    columns = columns.isEmpty() ? juce::Range<int> (x, x + 1) : columns.getUnionWith (juce::Range<int> (x, x + 1));
                    break;
                }
        return columns;
    };

    for (const auto& role : { juce::var(), juce::var (5) })
    {
        // In a 100 by 60 box, with no role or with role 5, the ink must start no earlier than 20,
        // end by 80 and still span more than 50 columns.
        const auto columns = inkColumns (paint (100, 60, role));
        EXPECT_GE (columns.getStart(), 20);
        EXPECT_LE (columns.getEnd(), 80);
        EXPECT_GT (columns.getLength(), 50) << "a 60-pixel dial";
    }

    // A slider only 7 wide draws nothing at all.
    EXPECT_TRUE (inkColumns (paint (7, 40, {})).isEmpty());
    EXPECT_GT (inkColumns (paint (100, 60, 1)).getLength(), 50) << "a role draws over the whole bounds";
}

TEST (LookAndFeel, LinearSlidersAndPopupBackground)
{
    lumora::LookAndFeel look (accent);
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    // A range of -1 to 1 makes the slider bipolar, with its middle at x 100 and the value drawn at
    // x 150.
    slider.setRange (-1.0, 1.0);
    slider.setSize (200, 20);
    juce::Image image (juce::Image::ARGB, 200, 20, true);
    {
        juce::Graphics g (image);
        look.drawLinearSlider (g, 0, 0, 200, 20, 150.0f, 0.0f, 0.0f, juce::Slider::LinearHorizontal, slider);
    }
    // x 125 lies between the middle and the value, so it is filled; x 40 lies left of the middle
    // and shows only the track.
    const auto fill = image.getPixelAt (125, 10), track = image.getPixelAt (40, 10);
    EXPECT_GT (fill.getRed(), 150) << "a bipolar fill runs from the middle to the value";
    EXPECT_LT (track.getRed(), 80);
    EXPECT_EQ (image.getPixelAt (150, 3).getAlpha(), 255) << "the thumb is 16 high";

    juce::Image menu (juce::Image::ARGB, 50, 30, true);
    {
        juce::Graphics g (menu);
        look.drawPopupMenuBackground (g, 50, 30);
    }
    // The centre of the menu is the popup background from the ColourIds table, and the leftmost
    // pixel is the theme's line colour.
    EXPECT_EQ (menu.getPixelAt (25, 15).getARGB(), 0xff18191du);
    EXPECT_EQ (menu.getPixelAt (0, 15).getARGB(), qm::theme::line.getARGB());
}

} // namespace
