#pragma once

/*  A knob bound to one host parameter: a vary slider through JUCE's slider attachment (so every
    change reaches the host with its gestures and takes no undo snapshot of its own), and, when
    the parameter can vary, the per-note vary range edited by Alt+drag and shown with its live
    draw. Plain mode puts its label under a square dial (the generic editor); cell mode, set by
    the layout-driven editor with the metrics of a knob role, paints caption and readout itself.

    An id the processor does not hold leaves the knob unbound and disabled.

    Threads: message thread only; the vary depth is the one value shared with the audio thread
    (atomics).
*/

#include "processor/state/BaseProcessor.h"
#include "ui/knobs/KnobMetrics.h"
#include "ui/knobs/VarySlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace lumora
{

class Knob : public juce::Component,
             public juce::Slider::Listener,
             public juce::Timer
{
public:
    static constexpr int varyTimerMs = 66;

    // An empty label shows the parameter's name.
    Knob (lumora::BaseProcessor& processor, const juce::String& parameterId, const juce::String& label);
    ~Knob() override;

    // Label text and colour from the pointer, the drag and Alt (name, value or vary text).
    void refreshValueLabel();

    // The parameter's slot in the vary engine, or -1 when it cannot vary.
    int getVarySlot() const noexcept { return varySlot; }
    bool isBound() const noexcept { return attachment != nullptr; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void modifierKeysChanged (const juce::ModifierKeys&) override;
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void timerCallback() override;

    qm::VarySlider slider;
    juce::Label label;
    qm::KnobMetrics metrics {};
    bool cellMode = false;
    bool wideRange = false;
    juce::String labelText;
    std::unique_ptr<juce::SliderParameterAttachment> attachment;

private:
    bool showsVaryText() const;

    int varySlot = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};

} // namespace lumora
