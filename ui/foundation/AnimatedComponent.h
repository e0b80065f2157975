#pragma once

/*  Base of the animated views. update() runs at each display refresh with the time since the
    last one; when the display stops delivering frames (a hidden window, a throttling host, no
    window at all) a 33 ms timer keeps it running at about 30 frames per second.

    Threads: message thread only.
*/

#include "ui/Compat.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qm
{

class AnimatedComponent : public juce::Component
{
public:
    AnimatedComponent();
    ~AnimatedComponent() override;

    // Advances the animation by dt seconds. The base repaints the whole component.
    virtual void update (double dt);

    // Pixels per layout unit: `unit` when above 0, else height / 48.
    float getUnit() const;

    double lastFrameTime = 0.0;  // seconds, time stamp of the last display frame
    double lastTickTime = 0.0;   // seconds, the high-resolution clock when it was handled
    float unit = 0.0f;           // set by the owner; 0 or less means automatic

    // Paints, in this view's graphics, what lies beneath it; an owner that makes the view opaque
    // sets it, so that a frame of the view repaints nothing under it.
    std::function<void (juce::Graphics&)> paintBeneath;

    // The owner tells the view that what lies beneath it was painted anew.
    void beneathChanged() { composed = {}; }

    static constexpr int kFallbackIntervalMs = 33;
    static constexpr double kQuietSeconds = 0.2;   // no frame for this long: the timer takes over
    static constexpr double kMaxFrameStep = 0.1;

protected:
    // The views' paint starts here: what lies beneath (when the owner said what that is), then
    // `layer`, a picture of the whole view at physical pixels. Where the view lies on whole
    // physical pixels the two are composed once into one opaque picture, kept while the layer,
    // the size, the place and what lies beneath stay, and a frame copies it.
    void paintBeneathAndLayer (juce::Graphics& g, const juce::Image& layer);

    // A display frame with its time stamp: update() with the clamped time since the last one.
    void frameTick (double timestampSeconds);

    // The fallback timer's tick: update (1/30) when no frame was handled for kQuietSeconds.
    void fallbackTick();

    // The high-resolution clock in seconds; tests replace it.
    virtual double clockSeconds() const;

private:
    void paintLayer (juce::Graphics& g, const juce::Image& layer) const;

    // What lies beneath with the layer over it, and what it was composed for.
    struct Composed
    {
        juce::Image picture, layer;
        juce::Point<int> position;
        float scale = 0.0f;
    };
    Composed composed;

    compat::TimedCallback fallbackTimer;
    compat::VBlankAttachment frameHook;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnimatedComponent)
};

} // namespace qm
