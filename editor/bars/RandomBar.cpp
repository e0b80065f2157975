/*
 * Holds the undo, redo and random buttons and the random amount control: a slider in the classic
 * arrangement, or an editable percent label after useLayout. The processor does the work for each
 * button; refresh reads the processor's undo index, history and random amount back into the
 * enabled states and the shown amount. refresh runs on change messages, on a timer and after
 * useLayout. The amount is kept as 0 to 1 in the processor and shown as 0 to 100 percent.
 */
#include "editor/bars/RandomBar.h"

#include "processor/state/StateSnapshot.h"
#include "ui/foundation/ComponentProperties.h"
#include "ui/foundation/Fonts.h"
#include "ui/foundation/Theme.h"

#include <cmath>

namespace lumora
{

RandomBar::RandomBar (lumora::BaseProcessor& p) : processor (p)
{
    qm::setHelp (undoButton, "Undo", "Go back to the previous settings");
    qm::setHelp (redoButton, "Redo", "Go forward again");
    qm::setHelp (randomButton, "Random", "Randomize around the current settings");

    addAndMakeVisible (undoButton);
    addAndMakeVisible (redoButton);
    addAndMakeVisible (randomButton);
    // The buttons only forward to the processor; whether they are enabled is set in refresh.
    undoButton.onClick = [this] { processor.undo(); };
    redoButton.onClick = [this] { processor.redo(); };
    randomButton.onClick = [this] { processor.randomize(); };

    amountSlider.setSliderStyle (juce::Slider::LinearBar);
    amountSlider.setRange (0.0, 100.0, 1.0);
    amountSlider.setTextValueSuffix (" %");
    // The dontSendNotification calls here and in refresh keep a displayed update from calling
    // setRandomAmount back.
    amountSlider.setValue (processor.getRandomAmount() * 100.0, juce::dontSendNotification);
    qm::setHelp (amountSlider, "Random amount", "How far each control can move from its current value");
    // Slider percent to processor fraction: 40 becomes 0.4.
    amountSlider.onValueChange = [this] { processor.setRandomAmount ((float) (amountSlider.getValue() * 0.01)); };
    amountSlider.setColour (juce::Slider::trackColourId, qm::sectionColour (2).withAlpha ((juce::uint8) 0x73));
    amountSlider.setColour (juce::Slider::textBoxTextColourId, qm::theme::text);
    addAndMakeVisible (amountSlider);

    processor.addChangeListener (this);
    // refresh runs on this timer as well as on change messages; the call below shows the state at
    // once.
    startTimer (refreshIntervalMs);
    refresh();
}

RandomBar::~RandomBar()
{
    processor.removeChangeListener (this);
}

float RandomBar::amountFromText (const juce::String& text)
{
    // getDoubleValue reads "nan" and "inf" as numbers; neither may reach the parameters.
    const double percent = text.getDoubleValue();
    if (! std::isfinite (percent))
        return 0.0f;
    // Out-of-range text is clamped: "42" gives 0.42, "150" gives 1.0, "-5" gives 0, and text with
    // no number reads as 0.
    return (float) juce::jlimit (0.0, 1.0, percent * 0.01);
}

void RandomBar::useLayout()
{
    layoutMode = true;
    amountSlider.setVisible (false);

    // Editing starts on double-click, not single click; leaving the field keeps what was typed.
    amountLabel.setEditable (false, true, false);
    amountLabel.setJustificationType (juce::Justification::centred);
    amountLabel.setBorderSize ({});
    // The next refresh rewrites the label as a rounded percent, so "12.6" shows as "13 %".
    amountLabel.onTextChange = [this] { processor.setRandomAmount (amountFromText (amountLabel.getText())); };
    qm::setHelp (amountLabel, "Random amount",
                 juce::String (juce::CharPointer_UTF8 ("Double-click to set how far Random can move each control (0\xe2\x80\x93" "100 %)")));

    addAndMakeVisible (amountLabel);
    refresh();
    resized();
}

void RandomBar::refresh()
{
    const int index = processor.undoIndex;
    const int count = (int) processor.undoHistory.size();

    bool canUndo = index > 0;
    // At index 0 there is no earlier entry, yet undo is offered while the live state differs from
    // the first snapshot.
    if (index == 0 && count > 0)
        canUndo = ! statesEquivalent (processor.makeStateSnapshot(), processor.undoHistory[0]);
    undoButton.setEnabled (canUndo);
    // Redo needs an entry after the index: with 3 entries, indices 0 and 1 enable it, while 2 or
    // -1 disable it.
    redoButton.setEnabled (index >= 0 && index < count - 1);

    const float amount = processor.getRandomAmount();
    amountSlider.setValue (amount * 100.0, juce::dontSendNotification);
    // The label is left alone while the user types, so a refresh does not overwrite their text.
    if (layoutMode && ! amountLabel.isBeingEdited())
        amountLabel.setText (juce::String (juce::roundToInt (amount * 100.0f)) + " %", juce::dontSendNotification);
}

void RandomBar::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    int x = 0;
    // Each span is clamped to the width left, so a narrow bar gives zero-width buttons; only its x
    // and width are used.
    const auto take = [&x, w] (int wanted)
    {
        const int width = juce::jmax (0, juce::jmin (wanted, w - x));
        const int left = x;
        x += width;
        return juce::Rectangle<int> (left, 0, width, 0);
    };

    const auto undoSpan = take (h);
    undoButton.setBounds (undoSpan.getX(), 0, undoSpan.getWidth(), h);
    const auto redoSpan = take (h);
    redoButton.setBounds (redoSpan.getX(), 0, redoSpan.getWidth(), h);

    // Classic arrangement with w = 300 and h = 24: undo 0 to 24, redo 24 to 48, gap 12, random 60
    // to 132, gap 8, slider 140 to 300.
    if (! layoutMode)
    {
        take (h / 2);
        const auto randomSpan = take (3 * h);
        randomButton.setBounds (randomSpan.getX(), 0, randomSpan.getWidth(), h);
        take (h / 3);
        amountSlider.setBounds (x, 0, juce::jmax (0, w - x), h);
        return;
    }

    const float u = (float) h / 22.0f;
    const int rest = juce::jmax (0, w - x);
    const int labelWidth = juce::jmin (juce::roundToInt (36.0f * u), rest);
    const int gap = juce::roundToInt (3.0f * u);
    // Random sits between redo and the label, with a gap on each side. With h = 22 and w = 200:
    // label 36 wide at 164, random 114 wide starting at 47.
    const int randomWidth = juce::jmax (0, rest - labelWidth - 2 * gap);
    randomButton.setBounds (x + gap, 0, randomWidth, h);
    amountLabel.setBounds (w - labelWidth, 0, labelWidth, h);
    // The font is set here because it scales with the bar's height.
    amountLabel.setFont (qm::makeFont (qm::regularTypeface(), 12.0f * u));
}

void RandomBar::changeListenerCallback (juce::ChangeBroadcaster*)
{
    refresh();
}

void RandomBar::timerCallback()
{
    refresh();
}

} // namespace lumora
