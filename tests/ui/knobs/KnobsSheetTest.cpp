// Writes knobs.png into the contact-sheet folder: dials of every role at several values and
// vary depths (with captions and readouts, at scale 1 and 2), buttons in every look, toggle
// switches and the standard widgets, for a person to look at.

#include "ui/foundation/ComponentProperties.h"
#include "ui/foundation/Fonts.h"
#include "ui/knobs/KnobCaption.h"
#include "ui/knobs/KnobMetrics.h"
#include "ui/knobs/KnobRenderer.h"
#include "ui/lookandfeel/LumoraLookAndFeel.h"
#include "ui/foundation/Theme.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

// One knob cell as the editor lays it out: dial, caption and readout rows.
void drawCell (juce::Graphics& g, juce::Point<float> topLeft, int role, float scale, float pos, float range, float live,
               const juce::String& caption, const juce::String& value, bool hover = false, bool pressed = false,
               bool enabled = true, std::optional<juce::Colour> colour = {}, float origin = 0.0f)
{
    // Each role's metrics supply the cell size, the dial diameter and the offsets of the dial,
    // caption and readout rows. Every one of them is multiplied by scale below, so at scale 2 the
    // whole cell doubles.
    const auto m = qm::knobMetrics (role);
    // A throwaway slider over 0..1 carries the position and the enabled flag to the caption and
    // readout painters, which take a slider rather than the paint state.
    juce::Slider slider;
    slider.setRange (0.0, 1.0);
    slider.setValue (pos, juce::dontSendNotification);
    slider.setEnabled (enabled);

    qm::KnobPaintState s;
    s.sliderPos = pos;
    // Rotary angles run clockwise from twelve o'clock. So 1.2 pi to 2.8 pi is a 1.6 pi (288
    // degree) sweep centred on the top, leaving the gap centred at the bottom.
    s.startAngle = 1.2f * pi;
    s.endAngle = 2.8f * pi;
    s.defaultPos = 0.5f;
    // The default counts as reached within 0.001 of the midpoint, so the 0.5 cells draw at their
    // default while 0.25 and 0.8 do not.
    s.atDefault = std::abs (pos - 0.5f) < 0.001f;
    s.varyRange = range;
    s.varyLive = live;
    // Pressing implies hovering, so a pressed cell also gets the hover treatment.
    s.hover = hover || pressed;
    s.pressed = pressed;
    s.enabled = enabled;
    s.arcColour = colour;
    s.originPos = origin;

    const float x = topLeft.x, y = topLeft.y;
    const float dial = m.diameter * scale;
    // The dial is centred across the cell. For example, a 100-wide cell with a 60 dial at scale 1
    // puts the dial 20 in from the left, then topPad down.
    qm::drawKnob (g, { x + (m.cellWidth * scale - dial) / 2.0f, y + m.topPad * scale, dial, dial }, s, role);
    // Caption and readout both span the full cell width; only their y offsets and heights come
    // from the metrics.
    qm::drawKnobCaption (g, { x, y + m.captionY * scale, m.cellWidth * scale, m.captionHeight * scale }, scale, slider, caption, false);
    qm::drawKnobReadout (g, { x, y + m.readoutY * scale, m.cellWidth * scale, m.readoutHeight * scale }, scale, slider, value, false);
}

// Draws a section label in muted text on a fixed 600 by 18 strip. Callers step y by 20 afterwards
// so the next row clears it.
void heading (juce::Graphics& g, const juce::String& text, float x, float y)
{
    g.setColour (qm::theme::textMuted);
    g.setFont (qm::makeFont (qm::mediumTypeface(), 13.0f));
    g.drawText (text, juce::Rectangle<float> (x, y, 600.0f, 18.0f), juce::Justification::centredLeft, false);
}

// The widgets, as children of a window that carries the editor's look-and-feel.
struct WidgetPanel : juce::Component
{
    // Lays every widget out at fixed pixels. A 40-high black header holds the on-dark variants,
    // then come button rows at y 56, segmented choices and toggles at y 96, and text-style widgets
    // at y 140. The vertical and rotary sliders span y 50 to 190 on the right.
    WidgetPanel()
    {
        // Children added later find this look-and-feel through their parent. The destructor clears
        // it again before the member it points to is destroyed.
        setLookAndFeel (&look);
        setSize (1180, 330);

        header.setBounds (0, 0, 1180, 40);
        qm::markOnDark (header);
        addAndMakeVisible (header);

        // Creates a TextButton owned by buttons, sets its toggle state and connected edges, and
        // places it in parent. It returns the button so a caller can disable, recolour or force
        // the state of one instance.
        const auto addButton = [this] (juce::Component& parent, const char* text, juce::Rectangle<int> r, bool on, int edges = 0)
        {
            auto& b = *buttons.add (new juce::TextButton (text));
            b.setToggleState (on, juce::dontSendNotification);
            b.setConnectedEdges (edges);
            b.setBounds (r);
            parent.addAndMakeVisible (b);
            return &b;
        };

        addButton (header, "Save", { 10, 8, 70, 24 }, false);
        addButton (header, "On dark", { 90, 8, 80, 24 }, true);
        addButton (header, "<", { 180, 8, 24, 24 }, false, juce::Button::ConnectedOnRight);
        addButton (header, ">", { 204, 8, 24, 24 }, false, juce::Button::ConnectedOnLeft);
        header.addAndMakeVisible (darkLabel);
        darkLabel.setText ("Label on dark", juce::dontSendNotification);
        darkLabel.setBounds (240, 8, 120, 24);
        header.addAndMakeVisible (darkBox);
        darkBox.addItem ("Header box", 1);
        darkBox.setSelectedId (1, juce::dontSendNotification);
        darkBox.setBounds (370, 8, 140, 24);

        int y = 56;
        addButton (*this, "RAISED", { 10, y, 90, 26 }, false);
        addButton (*this, "Lit", { 110, y, 80, 26 }, true);
        addButton (*this, "Disabled on", { 200, y, 100, 26 }, true)->setEnabled (false);
        addButton (*this, "Disabled", { 310, y, 90, 26 }, false)->setEnabled (false);
        auto* own = addButton (*this, "Own colour", { 410, y, 100, 26 }, false);
        own->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff3b4a5a));
        auto* ownOn = addButton (*this, "Own light on", { 520, y, 110, 26 }, true);
        ownOn->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffe8dcc0));
        // setState forces the down look without any mouse, so the snapshot shows a pressed button.
        addButton (*this, "Pressed", { 640, y, 90, 26 }, false)->setState (juce::Button::buttonDown);

        y = 96;
        const char* choices[] = { "Tape", "Constellation", "Memory" };
        for (int i = 0; i < 3; ++i)
        {
            // Connected edges join the three into one segmented group: the first connects only on
            // its right, the last only on its left, and for i 1 the middle gets ConnectedOnLeft |
            // ConnectedOnRight.
            const int edges = (i > 0 ? juce::Button::ConnectedOnLeft : 0) | (i < 2 ? juce::Button::ConnectedOnRight : 0);
            auto* b = addButton (*this, choices[i], { 10 + 100 * i, y, 100, 26 }, i == 1, edges);
            b->getProperties().set (qm::props::compactChoice, true);
        }
        for (int i = 0; i < 4; ++i)
        {
            const int edges = (i > 0 ? juce::Button::ConnectedOnLeft : 0) | (i < 3 ? juce::Button::ConnectedOnRight : 0);
            // The temporary String lives until the end of this full expression, and the TextButton
            // is constructed inside the lambda call within it, so the raw pointer is still valid
            // when used. Labels run 1 to 4, with the third lit.
            addButton (*this, juce::String (i + 1).toRawUTF8(), { 330 + 36 * i, y, 36, 26 }, i == 2, edges);
        }

        // The two empty texts give bare switches in 40-wide bounds beside the two captioned ones
        // at 80.
        const char* toggleTexts[] = { "Sync", "Hold", "", "" };
        for (int i = 0; i < 4; ++i)
        {
            auto& t = *toggles.add (new juce::ToggleButton (toggleTexts[i]));
            // Odd indices start on, so the captioned pair and the bare pair each show one off and
            // one on switch.
            t.setToggleState (i % 2 == 1, juce::dontSendNotification);
            t.setBounds (500 + 90 * i, y, i < 2 ? 80 : 40, 26);
            addAndMakeVisible (t);
        }
        toggles[1]->setEnabled (true);

        y = 140;
        label.setText ("Plain label", juce::dontSendNotification);
        label.setBounds (10, y, 120, 24);
        addAndMakeVisible (label);

        box.addItem ("Constellation", 1);
        box.setSelectedId (1, juce::dontSendNotification);
        box.setBounds (140, y, 160, 26);
        addAndMakeVisible (box);
        narrowBox.addItem ("1/4", 1);
        narrowBox.setSelectedId (1, juce::dontSendNotification);
        narrowBox.setBounds (310, y, 50, 24);
        addAndMakeVisible (narrowBox);

        editor.setText ("Text editor");
        editor.setBounds (370, y, 160, 26);
        addAndMakeVisible (editor);

        linear.setRange (-1.0, 1.0);
        linear.setValue (0.4, juce::dontSendNotification);
        linear.setBounds (540, y, 260, 26);
        addAndMakeVisible (linear);

        bar.setRange (0.0, 1.0);
        bar.setValue (0.65, juce::dontSendNotification);
        bar.setBounds (810, y, 160, 24);
        addAndMakeVisible (bar);

        vertical.setRange (0.0, 1.0);
        vertical.setValue (0.3, juce::dontSendNotification);
        vertical.setBounds (990, 50, 40, 140);
        addAndMakeVisible (vertical);

        rotary.setRange (0.0, 1.0);
        rotary.setValue (0.75, juce::dontSendNotification);
        rotary.setBounds (1050, 50, 110, 140);
        addAndMakeVisible (rotary);
    }

    ~WidgetPanel() override { setLookAndFeel (nullptr); }

    // Fills the background and the header's black strip beneath the children. It then draws a
    // popup menu and an alert box's text directly with the look-and-feel's drawing calls, without
    // creating either window.
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff15161a));
        g.setColour (juce::Colours::black);
        g.fillRect (header.getBounds());

        // A popup menu as its window draws it.
        auto& lf = getLookAndFeel();
        const juce::PopupMenu::Options options;
        // The saved state restores the origin once paint returns. The two setOrigin calls add up,
        // so the alert box lands at 250, 190 in panel coordinates.
        juce::Graphics::ScopedSaveState saved (g);
        g.setOrigin (10, 190);
        // The menu is 220 by 124. The header and items are inset 4 and stacked 22, 24 and 24 high
        // from y 4, ending at 98.
        lf.drawPopupMenuBackgroundWithOptions (g, 220, 124, options);
        lf.drawPopupMenuSectionHeaderWithOptions (g, { 4, 4, 212, 22 }, "FACTORY", options);
        juce::PopupMenu::Item a ("Glass Choir"), b ("Tape Dust"), c ("Save preset...");
        b.setTicked (true);
        c.shortcutKeyDescription = "Ctrl+S";
        lf.drawPopupMenuItemWithOptions (g, { 4, 26, 212, 24 }, false, a, options);
        // Only the middle item is drawn highlighted, and it is also the ticked one.
        lf.drawPopupMenuItemWithOptions (g, { 4, 50, 212, 24 }, true, b, options);
        lf.drawPopupMenuItemWithOptions (g, { 4, 74, 212, 24 }, false, c, options);

        // An alert box's text in the alert fonts.
        g.setOrigin (240, 0);
        // findColour falls back to the look-and-feel for ids the panel has not set, so these are
        // the editor's alert colours.
        g.setColour (findColour (juce::AlertWindow::backgroundColourId));
        g.fillRect (0, 0, 320, 124);
        g.setColour (findColour (juce::AlertWindow::outlineColourId));
        g.drawRect (0, 0, 320, 124);
        juce::AttributedString text;
        text.setColour (findColour (juce::AlertWindow::textColourId));
        text.append ("Save preset", lf.getAlertWindowTitleFont(), findColour (juce::AlertWindow::textColourId));
        text.append ("\n\nName the new preset and choose its category.", lf.getAlertWindowMessageFont(),
                     findColour (juce::AlertWindow::textColourId));
        juce::TextLayout layout;
        // Lines are balanced to 290 wide and drawn in a 290 by 100 box at 15, 12. That leaves 15
        // on each side of the 320 by 124 frame.
        layout.createLayoutWithBalancedLineLengths (text, 290.0f);
        layout.draw (g, { 15.0f, 12.0f, 290.0f, 100.0f });
    }

    // Declared first, so it is constructed before and destroyed after every widget that uses it.
    lumora::LookAndFeel look { qm::theme::accent };
    juce::Component header;
    juce::OwnedArray<juce::TextButton> buttons;
    juce::OwnedArray<juce::ToggleButton> toggles;
    juce::Label label, darkLabel;
    juce::ComboBox box, narrowBox, darkBox;
    juce::TextEditor editor;
    juce::Slider linear { juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight };
    juce::Slider bar { juce::Slider::LinearBar, juce::Slider::TextBoxLeft };
    juce::Slider vertical { juce::Slider::LinearVertical, juce::Slider::NoTextBox };
    juce::Slider rotary { juce::Slider::RotaryVerticalDrag, juce::Slider::TextBoxBelow };
};

// Paints all sections onto one 1200 by 1100 image and writes it out. Only the folder, the file and
// the PNG write are checked, never the pixels.
TEST (ContactSheet, Knobs)
{
    const int width = 1200, height = 1100;
    juce::Image sheet (juce::Image::ARGB, width, height, true);
    {
        juce::Graphics g (sheet);
        g.fillAll (qm::theme::background);

        // Every role at several values and depths, scale 1.
        const float values[] = { 0.0f, 0.25f, 0.5f, 0.8f, 1.0f };
        const float depths[] = { 0.0f, 0.12f, 0.35f };
        float y = 10.0f;
        for (int role = 0; role < 3; ++role)
        {
            heading (g, "Role " + juce::String (role) + ", scale 1: values 0, .25, .5, .8, 1 at vary depths 0, .12, .35", 10.0f, y);
            y += 20.0f;
            const auto m = qm::knobMetrics (role);
            float x = 10.0f;
            for (const float depth : depths)
            {
                for (const float value : values)
                {
                    // Every cell shares a live value of 0.6. The readout for 0.25 is 25 with one
                    // decimal place.
                    drawCell (g, { x, y }, role, 1.0f, value, depth, 0.6f, "Drive", juce::String (value * 100.0f, 1) + " %");
                    // Cells advance by only part of their width (0.68 for role 0, 0.92 for the
                    // others), so neighbours overlap their margins. After each group of five
                    // values, an extra 12 separates the depths.
                    x += m.cellWidth * (role == 0 ? 0.68f : 0.92f);
                }
                x += 12.0f;
            }
            // Each role row takes its own cell height plus 6, on top of the 20 for its heading.
            y += m.cellHeight + 6.0f;
        }

        // States and section colours.
        heading (g, "States: hover, pressed, disabled, disabled with depth; section colours 0-5; bipolar", 10.0f, y);
        y += 20.0f;
        float x = 10.0f;
        drawCell (g, { x, y }, 0, 1.0f, 0.6f, 0.0f, 0.0f, "Hover", "60 %", true);
        // Each x += 112 both advances x and yields the new value, so the four state cells sit at x
        // 10, 122, 234 and 346.
        drawCell (g, { x += 112.0f, y }, 0, 1.0f, 0.6f, 0.0f, 0.0f, "Pressed", "60 %", true, true);
        drawCell (g, { x += 112.0f, y }, 0, 1.0f, 0.6f, 0.0f, 0.0f, "Disabled", "60 %", false, false, false);
        drawCell (g, { x += 112.0f, y }, 1, 1.0f, 0.4f, 0.2f, -0.5f, "Disabled", "40 %", false, false, false);
        x += 100.0f;
        for (int i = 0; i < 6; ++i)
            drawCell (g, { x += 84.0f, y }, 1, 1.0f, 0.3f + 0.1f * (float) i, 0.1f, 0.9f, "Section", juce::String (i), false, false, true,
                      qm::sectionColour (i));
        for (const float value : { 0.2f, 0.8f })
            drawCell (g, { x += 84.0f, y }, 1, 1.0f, value, 0.0f, 0.0f, "Bipolar", juce::String ((value - 0.5f) * 200.0f, 0) + " ct",
                      false, false, true, {}, 0.5f);
        // A fixed 110 row height is used here rather than a metric.
        y += 110.0f;

        // Scale 2.
        heading (g, "Scale 2: roles 0, 1, 2", 10.0f, y);
        y += 20.0f;
        x = 10.0f;
        for (int role = 0; role < 3; ++role)
        {
            drawCell (g, { x, y }, role, 2.0f, 0.7f, 0.2f, -0.7f, "Grain Size", "182 ms");
            // Each scale-2 cell is twice its role's width, plus a 10 gap.
            x += qm::knobMetrics (role).cellWidth * 2.0f + 10.0f;
        }
        y += 220.0f;

        heading (g, "Buttons, toggles and standard widgets (editor look-and-feel)", 10.0f, y);
        y += 20.0f;
        WidgetPanel panel;
        // The panel is never shown on screen. The snapshot renders it and its children offscreen
        // at 1180 by 330, placed at x 10.
        g.drawImageAt (panel.createComponentSnapshot (panel.getLocalBounds()), 10, (int) y);
    }

    const auto folder = juce::File (HALCYRA_CONTACT_SHEET_DIR);
    // createDirectory also reports success when the folder already exists, so repeated runs pass.
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("knobs.png");
    // FileOutputStream appends to an existing file instead of truncating it, so the old sheet is
    // deleted first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (sheet, out));
}

} // namespace
