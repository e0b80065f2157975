/*
 * Tests for lumora::RandomBar driven by editortest::SmallProcessor. The undo and redo buttons
 * follow the processor's history. Amount text is read as a clamped percentage. The slider and the
 * label both write the processor's random amount, and refresh writes it back to them. The parts
 * are placed for the 230-wide and 156-wide layouts. Checks read the buttons and label only after
 * refresh or a synchronous notification.
 */
#include "editor/EditorTestSupport.h"

#include "editor/bars/RandomBar.h"

#include <gtest/gtest.h>

namespace
{

using editortest::SmallProcessor;

TEST (RandomBar, UndoAndRedoFollowTheHistory)
{
    SmallProcessor processor;
    lumora::RandomBar bar (processor);
    // Refreshes, then sums up the buttons as two characters: U or - for undo, then R or - for
    // redo.
    const auto state = [&bar] { bar.refresh(); return juce::String (bar.undoButton.isEnabled() ? "U" : "-") + (bar.redoButton.isEnabled() ? "R" : "-"); };

    EXPECT_EQ (state(), "--"); // empty history

    processor.randomize();
    EXPECT_EQ (state(), "U-");

    processor.undo();
    EXPECT_EQ (processor.undoIndex, 0);
    EXPECT_EQ (state(), "-R");

    // A knob turned at index 0, with no snapshot yet, makes Undo available at the next refresh.
    auto& level = processor.parameter ("level");
    // Moves the value to the far side of 0.5, so it changes whatever the starting value is.
    level.setValueNotifyingHost (level.getValue() < 0.5f ? 0.9f : 0.1f);
    EXPECT_EQ (state(), "UR");

    processor.redo();
    EXPECT_EQ (state(), "U-");
}

TEST (RandomBar, AmountTextReadsItsLeadingNumberAndRefusesNonNumbers)
{
    struct Case { const char* text; float amount; };
    // Values are percentages clamped to 0..1, so 250 gives 1 and -5 gives 0. In 30 % only the
    // leading number counts. NaN, infinities, the overflowing 1e999, words and empty text all give
    // 0.
    const Case cases[] = {
        { "55", 0.55f }, { "30 %", 0.3f }, { "250", 1.0f }, { "-5", 0.0f }, { "0", 0.0f },
        { "nan", 0.0f }, { "inf", 0.0f }, { "-inf", 0.0f }, { "1e999", 0.0f }, { "much", 0.0f }, { "", 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (lumora::RandomBar::amountFromText (c.text), c.amount) << c.text;
}

TEST (RandomBar, SliderAndTextAgreeWithTheProcessorsAmount)
{
    SmallProcessor processor;
    lumora::RandomBar bar (processor);
    bar.setSize (230, 22);
    // The slider works in percent, so the starting amount shows as 30.
    EXPECT_DOUBLE_EQ (bar.amountSlider.getValue(), 30.0);

    bar.amountSlider.setValue (70.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (processor.getRandomAmount(), 0.7f);

    // After useLayout the slider is hidden and the label shows the amount as a whole percentage.
    bar.useLayout();
    EXPECT_FALSE (bar.amountSlider.isVisible());
    EXPECT_EQ (bar.amountLabel.getText(), "70 %");

    bar.amountLabel.setText ("55", juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (processor.getRandomAmount(), 0.55f);
    bar.amountLabel.setText ("nan", juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (processor.getRandomAmount(), 0.0f);

    processor.setRandomAmount (0.125f); // changed elsewhere, e.g. by a state load
    bar.refresh();
    EXPECT_EQ (bar.amountLabel.getText(), "12 %"); // halves round to even
    // The slider may hold 12.5 exactly or a rounded value, so half a step is allowed.
    EXPECT_NEAR (bar.amountSlider.getValue(), 12.5, 0.5);
}

TEST (RandomBar, LayoutOfBothLooks)
{
    SmallProcessor processor;
    lumora::RandomBar bar (processor);

    bar.setSize (230, 22);
    // At 230 wide, undo and redo are 22-pixel squares at the left, and the random button starts 11
    // pixels after redo ends. The slider fills the last 102 pixels to the right edge.
    EXPECT_EQ (bar.undoButton.getBounds(), juce::Rectangle<int> (0, 0, 22, 22));
    EXPECT_EQ (bar.redoButton.getBounds(), juce::Rectangle<int> (22, 0, 22, 22));
    EXPECT_EQ (bar.randomButton.getBounds(), juce::Rectangle<int> (55, 0, 66, 22));
    EXPECT_EQ (bar.amountSlider.getBounds(), juce::Rectangle<int> (128, 0, 102, 22));

    bar.useLayout();
    bar.setSize (156, 22);
    // The compact layout ends with a 36-wide label flush right at 120 + 36 = 156, and the random
    // button widens to 70.
    EXPECT_EQ (bar.amountLabel.getBounds(), juce::Rectangle<int> (120, 0, 36, 22));
    EXPECT_EQ (bar.randomButton.getBounds(), juce::Rectangle<int> (47, 0, 70, 22));
}

} // namespace
