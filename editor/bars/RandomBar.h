#pragma once

/*  The header's second bar: Undo and Redo over the processor's history, Random, and the random
    amount in per cent (a bar slider in the plain look, a double-click-to-edit text in the
    layout look). The history, the randomiser and the amount are the processor's; the bar reads
    them four times a second and at every change message.

    Threads: message thread only.
*/

#include "processor/state/BaseProcessor.h"
#include "ui/buttons/IconButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace lumora
{

class RandomBar : public juce::Component,
                  public juce::ChangeListener,
                  public juce::Timer
{
public:
    static constexpr int refreshIntervalMs = 250;

    explicit RandomBar (lumora::BaseProcessor& processor);
    ~RandomBar() override;

    // The layout look, once: the slider goes, the amount text comes.
    void useLayout();

    // Buttons and amount display brought in line with the processor.
    void refresh();

    // The amount a typed text stands for, 0 to 1: its leading number in per cent, clamped;
    // text that is no finite number reads as 0.
    static float amountFromText (const juce::String& text);

    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;

    lumora::BaseProcessor& processor;
    qm::IconButton undoButton { "undo", qm::IconButton::undo };
    qm::IconButton redoButton { "redo", qm::IconButton::redo };
    juce::TextButton randomButton { "Random" };
    juce::Slider amountSlider;
    juce::Label amountLabel;
    bool layoutMode = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RandomBar)
};

} // namespace lumora
