#pragma once

/*  The rotary slider inside every parameter knob. Besides turning the value, an Alt-drag sets
    the parameter's vary range (dragging up widens it: 200 pixels span the whole range, 1000
    with Shift) and an Alt double-click resets it to 0. The range and the latest live draw are
    mirrored into "qmVaryRange" and "qmVaryLive", which the knob renderer draws.

    It knows nothing of parameters: the owner sets the callbacks after construction. The range
    gestures are live only when both getVaryRange and setVaryRange are set; otherwise this is a
    plain juce::Slider. The slider never starts its own timer: the owner starts it or calls
    timerCallback() from its own.

    Threads: message thread only.
*/

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qm
{

class VarySlider : public juce::Slider,
                   public juce::Timer
{
public:
    VarySlider() = default;
    ~VarySlider() override;

    std::function<float()> getVaryRange;        // current range, 0 to 0.5
    std::function<void (float)> setVaryRange;   // store a new range
    std::function<void()> onVaryDragStart;      // before a gesture changes the range
    std::function<void()> onVaryDragEnd;        // after it
    std::function<float()> getVaryLive;         // latest live draw, for display

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    // Passes modifier changes on to the owner as well (juce::Slider keeps them to itself), so
    // an owner can follow Alt while the pointer rests.
    void modifierKeysChanged (const juce::ModifierKeys& modifiers) override;

    // The refresh: copies the range and the live draw into the properties, repainting only
    // when either changed.
    void timerCallback() override;

    // "Vary ±25 %" for a range of 0.25; 0 without the range callbacks.
    juce::String getVaryText() const;

    bool isVaryDragging() const noexcept { return dragging; }

    static constexpr float kMaxRange = 0.5f;
    static constexpr float kPixelsPerRange = 400.0f;  // 200 pixels for the 0..0.5 range
    static constexpr float kFineFactor = 0.2f;         // with Shift

private:
    bool hasRangeCallbacks() const { return getVaryRange != nullptr && setVaryRange != nullptr; }
    void repaintWithParent();

    bool dragging = false;
    float dragStartRange = 0.0f;
    float dragStartY = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VarySlider)
};

} // namespace qm
