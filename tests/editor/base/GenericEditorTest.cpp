/*
 * Tests for GenericEditor, the knob, button and choice controls it builds, and EditorBase's header
 * layout rules. A GenericEditor over SmallProcessor makes one bound control per parameter and
 * picks its grid and design size from the control count. It scales that grid with the window,
 * while controls for unknown ids stay unbound and disabled. The knob's vary range must be one undo
 * step, and its label must follow Alt with the pointer at rest; this needs a headless window so
 * that real mouse sources can find the knob. Header rules are recomputed here from their formulas,
 * and file drops take only existing audio files.
 */
#include "editor/EditorTestSupport.h"
#include "TempHome.h"

#include "editor/base/GenericEditor.h"
#include "editor/controls/Knob.h"
#include "editor/controls/ParamButton.h"
#include "editor/controls/ParamChoice.h"
#include "ui/foundation/Fonts.h"

#include <gtest/gtest.h>

namespace
{

using editortest::SmallProcessor;
using lumora::EditorBase;
using lumora::GenericEditor;
using R = juce::Rectangle<int>;

TEST (GenericEditor, GridAndDesignSizeByControlCount)
{
    // The width stays 900 and the height is 102 plus 122 per row. For example, 5 controls in 4
    // columns make 2 rows, 102 + 244 = 346. 93 controls in 6 columns make 16 rows, 102 + 1952 =
    // 2054. An empty grid still reports 1 column.
    struct Case { int n, columns, width, height; };
    const Case cases[] = {
        { 0, 1, 900, 102 }, { 1, 1, 900, 224 }, { 3, 3, 900, 224 }, { 4, 4, 900, 224 }, { 5, 4, 900, 346 },
        { 8, 4, 900, 346 }, { 9, 5, 900, 346 }, { 10, 5, 900, 346 }, { 11, 6, 900, 346 }, { 12, 6, 900, 346 },
        { 13, 6, 900, 468 }, { 93, 6, 900, 2054 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (GenericEditor::columnsFor (c.n), c.columns) << c.n;
        EXPECT_EQ (GenericEditor::designSizeFor (c.n), juce::Point<int> (c.width, c.height)) << c.n;
    }
}

TEST (GenericEditor, OneBoundControlPerParameterInItsCell)
{
    halcyra_test::TempHome home;
    SmallProcessor processor;
    GenericEditor editor (processor);

    // Four parameters give one row of four columns at the 900 x 224 design size.
    ASSERT_EQ (editor.controls.size(), 4u);
    EXPECT_EQ (editor.columns, 4);
    EXPECT_EQ (editor.rows, 1);
    EXPECT_EQ (editor.getWidth(), 900);
    EXPECT_EQ (editor.getHeight(), 224);
    EXPECT_TRUE (editor.isResizable());

    auto* limits = editor.getConstrainer();
    ASSERT_NE (limits, nullptr);
    // The limits are 0.6 and 2.5 times the design size (540 and 2250 wide), and the aspect ratio
    // is locked to the design's.
    EXPECT_EQ (limits->getMinimumWidth(), 540);
    EXPECT_EQ (limits->getMinimumHeight(), 134); // 0.6 x 224 = 134.4, truncated
    EXPECT_EQ (limits->getMaximumWidth(), 2250);
    EXPECT_EQ (limits->getMaximumHeight(), 560);
    EXPECT_DOUBLE_EQ (limits->getFixedAspectRatio(), 900.0 / 224.0);

    // Content starts below the 36-unit header and ends at 198, 26 short of the 224 bottom.
    EXPECT_EQ (editor.getContentArea(), R (0, 36, 900, 162));

    // Controls follow parameter order, and their kind differs by parameter: knobs, a choice and a
    // button.
    auto* level = dynamic_cast<lumora::Knob*> (editor.controls[0].get());
    auto* steps = dynamic_cast<lumora::Knob*> (editor.controls[1].get());
    auto* mode = dynamic_cast<lumora::ParamChoice*> (editor.controls[2].get());
    auto* hold = dynamic_cast<lumora::ParamButton*> (editor.controls[3].get());
    ASSERT_TRUE (level && steps && mode && hold);
    EXPECT_TRUE (level->isBound() && steps->isBound() && mode->isBound() && hold->isBound());
    EXPECT_EQ (level->labelText, "Level");
    EXPECT_EQ (hold->getButtonText(), "Hold");

    // Cells of 104 x 122 centred in 900: x0 = 242; inset 5; box 94 x 112 from y 36 + 16.
    EXPECT_EQ (level->getBounds(), R (247, 57, 94, 112));
    // Each next cell starts 104 further right: 247, 351, 455, 559.
    EXPECT_EQ (steps->getBounds(), R (351, 57, 94, 112));
    // The choice and the button keep heights of 54 and 30 and are centred in the 112-high box,
    // e.g. 57 + 29 = 86 for the choice.
    EXPECT_EQ (mode->getBounds(), R (455, 57 + (112 - 54) / 2, 94, 54));
    EXPECT_EQ (hold->getBounds(), R (559, 57 + (112 - 30) / 2, 94, 30));

    // Twice the size: everything scales.
    editor.setSize (1800, 448);
    // At 1800 x 448 the scale is 2, so header 72, content height 324, and the level box becomes
    // (494, 114, 188, 224), double every number.
    EXPECT_EQ (editor.getContentArea(), R (0, 72, 1800, 324));
    EXPECT_EQ (level->getBounds(), R (494, 114, 188, 224));
}

TEST (GenericEditor, ControlsForMissingIdsStayUnboundAndDisabled)
{
    SmallProcessor processor;
    // Unknown ids leave each kind of control unbound with its inner widget disabled, and the knob
    // gets vary slot -1.
    lumora::Knob knob (processor, "nope", {});
    lumora::ParamButton button (processor, "nope");
    lumora::ParamChoice choice (processor, "nope");
    EXPECT_FALSE (knob.isBound());
    EXPECT_FALSE (knob.slider.isEnabled());
    EXPECT_EQ (knob.getVarySlot(), -1);
    EXPECT_FALSE (button.isBound());
    EXPECT_FALSE (button.isEnabled());
    EXPECT_FALSE (choice.isBound());
    EXPECT_FALSE (choice.combo.isEnabled());
}

TEST (GenericEditor, KnobVaryRangeIsOneUndoStep)
{
    SmallProcessor processor;
    lumora::Knob level (processor, "level", {});
    lumora::Knob hold (processor, "hold", "Hold");
    // Only the level knob gets a vary slot. The knob over hold has none, an empty Alt+drag hint
    // and no running timer.
    ASSERT_GE (level.getVarySlot(), 0);
    EXPECT_EQ (hold.getVarySlot(), -1);
    EXPECT_EQ (level.getProperties()["qmHelpText"].toString(), " (Alt+drag: random range)");
    EXPECT_EQ (hold.getProperties()["qmHelpText"].toString(), "");
    EXPECT_FALSE (hold.isTimerRunning());

    // Drag start and end bracket the change, and the requested 0.8 ends as depth 0.5. Undo and
    // redo then move the whole change at once.
    level.slider.onVaryDragStart();
    level.slider.setVaryRange (0.8f); // clamped
    level.slider.onVaryDragEnd();
    EXPECT_FLOAT_EQ (processor.vary.getDepth (level.getVarySlot()), 0.5f);

    processor.undo();
    EXPECT_FLOAT_EQ (processor.vary.getDepth (level.getVarySlot()), 0.0f);
    processor.redo();
    EXPECT_FLOAT_EQ (processor.vary.getDepth (level.getVarySlot()), 0.5f);
}

// A window without a display: its peer only keeps its bounds, which is all the mouse sources
// need to find the component under the pointer.
struct HeadlessWindow final : juce::Component
{
    // Peer that only records bounds. Conversions offset by its position, and contains tests its
    // zero-origin bounds. Every other call does nothing or gives a fixed answer, such as focused
    // and not minimised.
    struct Peer final : juce::ComponentPeer
    {
        // Starts from the component's current bounds, so hit tests work from where the window was
        // placed.
        explicit Peer (juce::Component& c) : juce::ComponentPeer (c, 0), bounds (c.getBounds()) {}

        void* getNativeHandle() const override { return nullptr; }
        void setVisible (bool) override {}
        void setTitle (const juce::String&) override {}
        void setBounds (const juce::Rectangle<int>& r, bool) override { bounds = r; }
        juce::Rectangle<int> getBounds() const override { return bounds; }
        juce::Point<float> localToGlobal (juce::Point<float> p) override { return p + bounds.getPosition().toFloat(); }
        juce::Point<float> globalToLocal (juce::Point<float> p) override { return p - bounds.getPosition().toFloat(); }
        void setMinimised (bool) override {}
        bool isMinimised() const override { return false; }
        void setFullScreen (bool) override {}
        bool isFullScreen() const override { return false; }
        void setIcon (const juce::Image&) override {}
        bool contains (juce::Point<int> p, bool) const override { return bounds.withZeroOrigin().contains (p); }
        OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
        juce::BorderSize<int> getFrameSize() const override { return {}; }
        bool setAlwaysOnTop (bool) override { return true; }
        void toFront (bool) override {}
        void toBehind (juce::ComponentPeer*) override {}
        bool isFocused() const override { return true; }
        void grabFocus() override {}
        void repaint (const juce::Rectangle<int>&) override {}
        void performAnyPendingRepaintsNow() override {}
        void setAlpha (float) override {}
        juce::StringArray getAvailableRenderingEngines() override { return {}; }
        void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}

        juce::Rectangle<int> bounds;
    };

    // addToDesktop gets this peer whatever style flags and native parent are passed, so no native
    // window is made.
    juce::ComponentPeer* createNewPeer (int, void*) override { return new Peer (*this); }
};

// Alt pressed and released while the pointer rests on a knob, reported as a window reports a
// modifier key: the label follows each change with no mouse move between.
TEST (GenericEditor, KnobVaryTextFollowsAltWhileThePointerRests)
{
    SmallProcessor processor;
    HeadlessWindow window;
    lumora::Knob knob (processor, "level", {});
    // With depth 0.25 set, holding Alt should show the vary text instead of the value.
    processor.vary.setDepth (knob.getVarySlot(), 0.25f);
    window.setSize (120, 140);
    window.addAndMakeVisible (knob);
    knob.setBounds (window.getLocalBounds());
    // The mouse sources ask the display where the pointer is: the slider goes there.
    const auto sliderCentre = knob.slider.getBounds().getCentre();
    // Top left is the pointer position minus the slider centre. For example, pointer (500, 300)
    // and centre (60, 62) put the window at (440, 238).
    window.setTopLeftPosition (juce::Desktop::getMousePosition() - sliderCentre);
    window.addToDesktop (0);
    window.setVisible (true);
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);

    // Sends a move with no buttons at a window-local point, as a native window would report it.
    const auto movePointer = [peer] (juce::Point<float> at)
    {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, {}, juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
    };
    // The global modifier state is saved so Alt is not left down for later tests.
    const auto saved = juce::ModifierKeys::currentModifiers;
    // Sets the global modifiers, then lets the peer report the change with no mouse event.
    const auto press = [peer] (juce::ModifierKeys mods)
    {
        juce::ModifierKeys::currentModifiers = mods;
        peer->handleModifierKeysChange();
    };

    movePointer (sliderCentre.toFloat());
    ASSERT_TRUE (knob.slider.isMouseOver());
    const auto valueText = knob.label.getText();
    // Unmodified, the label shows the slider's own value text; it is kept to compare after Alt is
    // released.
    EXPECT_EQ (valueText, knob.slider.getTextFromValue (knob.slider.getValue()));

    press (juce::ModifierKeys::altModifier);
    EXPECT_EQ (knob.label.getText(), juce::String::fromUTF8 ("Vary \xc2\xb1" "25 %"));
    // Adding Shift keeps the vary text, so Alt alone decides it.
    press (juce::ModifierKeys::altModifier | juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (knob.label.getText(), juce::String::fromUTF8 ("Vary \xc2\xb1" "25 %"));
    press ({});
    EXPECT_EQ (knob.label.getText(), valueText);

    juce::ModifierKeys::currentModifiers = saved;
    // Moves the pointer far outside the window so the knob is no longer under it.
    movePointer ({ -50.0f, -50.0f });
}

TEST (GenericEditor, ChoiceLayoutAtTwoHeights)
{
    SmallProcessor processor;
    lumora::ParamChoice choice (processor, "mode");
    // At 60 high the label takes 20, then a 4 gap, then a 32-high combo. At 30 high the label
    // shrinks to 12 and the combo follows with no gap.
    choice.setSize (90, 60);
    EXPECT_EQ (choice.label.getBounds(), R (0, 0, 90, 20));
    EXPECT_EQ (choice.combo.getBounds(), R (0, 24, 90, 32));
    choice.setSize (90, 30);
    EXPECT_EQ (choice.label.getBounds(), R (0, 0, 90, 12));
    EXPECT_EQ (choice.combo.getBounds(), R (0, 12, 90, 18));
    EXPECT_EQ (choice.combo.getNumItems(), 3);
}

TEST (EditorBase, GenericHeaderRule)
{
    // The bars share the strip left of the brand reserve: random bar at its right end, preset bar
    // centred in what remains after a 12-unit gap.
    struct Case { int width, height; float s; int title; };
    // Title widths scale with s, and the 540 x 134 case uses the minimum size at scale 0.6.
    const Case cases[] = { { 900, 224, 1.0f, 200 }, { 1800, 448, 2.0f, 400 }, { 540, 134, 0.6f, 120 }, { 680, 300, 1.0f, 200 } };
    for (const auto& c : cases)
    {
        // The header is 36 units unless the window is shorter. The brand text is 30% of the
        // header, never below 8 and never above 11 units. a is where the brand reserve starts, 30
        // units plus the brand's width in from the right.
        const int header = std::min (c.height, (int) (36.0f * c.s));
        const float brandHeight = 0.3f * (float) header < 8.0f ? 8.0f : std::min (11.0f * c.s, 0.3f * (float) header);
        const int a = c.width - (int) (30.0f * c.s + qm::brandWidth (brandHeight));
        const auto bars = EditorBase::genericHeaderBars (c.width, c.height, c.s, c.title);
        const int rest = a - c.title;
        const int w1 = std::min (rest, (int) (230.0f * c.s));
        // The random bar is up to 230 units wide, ends at a, and keeps a 7-unit margin top and
        // bottom.
        EXPECT_EQ (bars.randomBar, R (a - w1, (int) (7.0f * c.s), w1, header - 2 * (int) (7.0f * c.s))) << c.width;
        // For example, with room 320 and w2 300, the preset bar starts 10 past the title.
        const int room = rest - w1 - (int) (12.0f * c.s);
        const int w2 = std::min (room, (int) (300.0f * c.s));
        EXPECT_EQ (bars.presetBar.getWidth(), w2) << c.width;
        EXPECT_EQ (bars.presetBar.getX(), c.title + (room - w2) / 2) << c.width;
    }

    // A window narrower than the brand reserve leaves no room for the bars.
    const auto none = EditorBase::genericHeaderBars (60, 100, 1.0f, 200);
    // Both widths come out as zero.
    EXPECT_EQ (none.presetBar.getWidth(), 0);
    EXPECT_EQ (none.randomBar.getWidth(), 0);
}

TEST (EditorBase, LayoutHeaderRule)
{
    struct Case { float f, t, b, s; R preset, random; };
    // Each random bar is 156 units wide and ends at c.f minus c.b, e.g. 900 - 100 = 644 + 156.
    // With s at 2 every number doubles. In the first case the 244-wide preset bar centres on 450.
    const Case cases[] = {
        { 900.0f, 200.0f, 100.0f, 1.0f, { 328, 7, 244, 22 }, { 644, 7, 156, 22 } },  // centred
        { 900.0f, 400.0f, 100.0f, 1.0f, { 400, 7, 228, 22 }, { 644, 7, 156, 22 } },  // a wide title pushes it right
        { 700.0f, 100.0f, 56.2f, 1.0f, { 228, 7, 244, 22 }, { 488, 7, 156, 22 } },
        { 700.0f, 100.0f, 56.2f, 2.0f, { 456, 14, 488, 44 }, { 976, 14, 312, 44 } },
        { 600.0f, 200.0f, 56.2f, 1.0f, { 208, 7, 172, 22 }, { 388, 7, 156, 22 } },   // never past R
    };
    for (const auto& c : cases)
    {
        const auto bars = EditorBase::layoutHeaderBars (c.f, c.t, c.b, c.s);
        EXPECT_EQ (bars.presetBar, c.preset) << c.f << " " << c.t;
        EXPECT_EQ (bars.randomBar, c.random) << c.f << " " << c.t;
    }

    // Passing true adds more than 28 units to the title. The brand reserve is 56.2 with false, and
    // the brand width at 12.5 plus 24 with true.
    EXPECT_GT (EditorBase::layoutTitleUnits (true), EditorBase::layoutTitleUnits (false) + 28.0f);
    EXPECT_FLOAT_EQ (EditorBase::layoutBrandUnits (false), 56.2f);
    EXPECT_FLOAT_EQ (EditorBase::layoutBrandUnits (true), qm::brandWidth (12.5f) + 24.0f);
}

TEST (EditorBase, SubtitleAndBrandAreDecidedOnTheDesignWidthAtEverySize)
{
    halcyra_test::TempHome home;
    SmallProcessor processor;
    GenericEditor editor (processor);
    // Sweeps the resize range in steps of 7 at the design aspect ratio.
    for (int width = 540; width <= 2250; width += 7)
    {
        editor.setSize (width, juce::roundToInt (width * 224.0 / 900.0));
        EXPECT_EQ (editor.getDesignUnitsWidth(), 900) << width;
    }
}

TEST (EditorBase, AcceptsOnlyExistingAudioFilesAndPassesTheFirst)
{
    halcyra_test::TempHome home;
    SmallProcessor processor;
    GenericEditor editor (processor);
    const auto dir = home.folder;
    const auto wav = dir.getChildFile ("a.WAV");
    const auto text = dir.getChildFile ("b.txt");
    const auto flac = dir.getChildFile ("c.flac");
    ASSERT_TRUE (wav.replaceWithText ("x") && text.replaceWithText ("x") && flac.replaceWithText ("x"));

    // Of this list only a.WAV and c.flac are existing audio files. The folder, the missing file
    // and the text file are skipped, and the upper-case extension is still accepted.
    const juce::StringArray mixed { dir.getFullPathName(), dir.getChildFile ("missing.wav").getFullPathName(),
                                    text.getFullPathName(), wav.getFullPathName(), flac.getFullPathName() };
    EXPECT_FALSE (editor.isInterestedInFileDrag (mixed)); // nothing set to take a drop

    juce::Array<juce::File> dropped;
    editor.onFileDropped = [&dropped] (const juce::File& f, juce::Point<int>) { dropped.add (f); };
    EXPECT_TRUE (editor.isInterestedInFileDrag (mixed));
    // With a handler set, a list holding no existing audio file is refused; a relative path does
    // not count.
    EXPECT_FALSE (editor.isInterestedInFileDrag ({ dir.getFullPathName(), text.getFullPathName(), "relative.wav" }));

    // Hovering highlights the whole content area. Dropping clears the highlight and passes only
    // the first acceptable file, a.WAV, not c.flac.
    editor.fileDragEnter (mixed, 10, 50);
    EXPECT_EQ (editor.dropHighlight, editor.getContentArea());
    editor.filesDropped (mixed, 10, 50);
    EXPECT_TRUE (editor.dropHighlight.isEmpty());
    ASSERT_EQ (dropped.size(), 1);
    EXPECT_EQ (dropped[0], wav);
}

} // namespace
