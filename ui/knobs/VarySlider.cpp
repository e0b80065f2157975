/*
 * Turns Alt gestures on the slider into edits of the vary range through the owner's callbacks, and
 * otherwise hands events to juce::Slider. A drag is bracketed by mouseDown and mouseUp, which call
 * onVaryDragStart and onVaryDragEnd; the dragging flag makes mouseDrag and mouseUp keep the
 * gesture even when Alt is released midway. Each change is written into the slider's properties,
 * which the knob renderer reads, and timerCallback keeps those properties in step with changes
 * made elsewhere.
 */
#include "ui/knobs/VarySlider.h"

#include "ui/foundation/ComponentProperties.h"

namespace qm
{

VarySlider::~VarySlider()
{
    stopTimer();
}

void VarySlider::mouseDown (const juce::MouseEvent& e)
{
    // The Alt press is not passed on to juce::Slider, so a range drag never moves the value.
    if (e.mods.isAltDown() && hasRangeCallbacks() && isEnabled())
    {
        dragging = true;
        dragStartRange = getVaryRange();
        dragStartY = e.position.y;

        if (onVaryDragStart)
            onVaryDragStart();

        repaint();
        return;
    }

    juce::Slider::mouseDown (e);
}

void VarySlider::mouseDrag (const juce::MouseEvent& e)
{
    if (dragging)
    {
        // Dragging up grows the range: 100 pixels up adds 100 / 400 = 0.25, or 0.05 with Shift,
        // clamped to 0..0.5.
        const float rate = e.mods.isShiftDown() ? kFineFactor : 1.0f;
        const float range = juce::jlimit (0.0f, kMaxRange,
                                          dragStartRange + (dragStartY - e.position.y) / kPixelsPerRange * rate);
        setVaryRange (range);
        // Writes the property at once, so the band follows the drag without waiting for the next
        // timer refresh.
        getProperties().set (props::varyRange, (double) range);
        repaintWithParent();
        return;
    }

    if (isEnabled())
        juce::Slider::mouseDrag (e);
}

void VarySlider::mouseUp (const juce::MouseEvent& e)
{
    if (dragging)
    {
        dragging = false;

        if (onVaryDragEnd)
            onVaryDragEnd();

        repaintWithParent();
        return;
    }

    juce::Slider::mouseUp (e);
}

void VarySlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    // The reset works on a disabled slider too: only the gesture that starts a drag checks.
    if (e.mods.isAltDown() && hasRangeCallbacks())
    {
        if (onVaryDragStart)
            onVaryDragStart();

        setVaryRange (0.0f);
        getProperties().set (props::varyRange, 0.0);

        if (onVaryDragEnd)
            onVaryDragEnd();

        repaint();
        return;
    }

    if (isEnabled())
        juce::Slider::mouseDoubleClick (e);
}

void VarySlider::modifierKeysChanged (const juce::ModifierKeys& modifiers)
{
    juce::Slider::modifierKeysChanged (modifiers);
    juce::Component::modifierKeysChanged (modifiers);
}

void VarySlider::timerCallback()
{
    // Without both range callbacks the properties are left as they are.
    if (! hasRangeCallbacks())
        return;

    const auto range = (double) getVaryRange();
    const auto live = getVaryLive ? (double) getVaryLive() : 0.0;
    auto& tags = getProperties();

    // Repaints only when a value differs from what was stored, so an idle knob costs no repaint
    // per tick.
    if (range != (double) tags.getWithDefault (props::varyRange, 0.0)
        || live != (double) tags.getWithDefault (props::varyLive, 0.0))
    {
        tags.set (props::varyRange, range);
        tags.set (props::varyLive, live);
        repaint();
    }
}

juce::String VarySlider::getVaryText() const
{
    const float range = hasRangeCallbacks() ? getVaryRange() : 0.0f;
    return juce::String (juce::CharPointer_UTF8 ("Vary \xc2\xb1")) + juce::String (juce::roundToInt (range * 100.0f)) + " %";
}

void VarySlider::repaintWithParent()
{
    repaint();

    if (auto* parent = getParentComponent())
        parent->repaint();
}

} // namespace qm
