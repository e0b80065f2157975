#pragma once

#include "editor/views/ViewState.h"
#include "ui/foundation/AnimatedComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace sampler_halcyra
{

class SamplerHalcyraProcessor;

// Where the orbit's rings lie in a view of a given size; angles clockwise from twelve o'clock.
struct OrbitGeometry
{
    juce::Point<float> centre;
    float outerRadius = 0.0f;   // R: the ticks sit just outside it
    float innerRadius = 0.0f;   // ring 0 (head 1)
    float ringSpacing = 0.0f;

    static OrbitGeometry forView (float width, float height, float unit);

    float ringRadius (int ring) const { return innerRadius + (float) ring * ringSpacing; }
    juce::Point<float> pointAt (float radius, float angle) const;
};

// How far a marker's read position has come through its loop, 0..1 (0 for an empty loop); a
// loop that wraps past the end of its source is measured across the wrap.
float markerPhase (const HeadMarker& marker);

/*  The square ring view: one ring per head, one turn per loop, a point per sounding head that
    travels round its ring with the head's read position; the core glows with the output. It is
    also the reader of the processor's view frames: each display frame takes the newest one into
    the editor's ViewState and tells the editor through onNewFrame.

    Threads: message thread only.
*/
class PhaseOrbit : public qm::AnimatedComponent
{
public:
    PhaseOrbit (ViewState& viewState, SamplerHalcyraProcessor& processor);
    ~PhaseOrbit() override;

    void update (double dt) override;
    void paint (juce::Graphics& g) override;

    // Called after each newly taken frame.
    std::function<void()> onNewFrame;

    float getGlow() const noexcept { return glow; }

private:
    int headOnMask() const;
    void drawBackground (float width, float height, float unit, float scale, int mask);
    void drawCore (juce::Graphics& g, const OrbitGeometry& geometry, float unit) const;
    void drawMarkers (juce::Graphics& g, const OrbitGeometry& geometry, float unit) const;

    ViewState* viewState;
    SamplerHalcyraProcessor* processor;
    float glow = 0.0f;           // smoothed output peak
    double pendingTime = 0.0;    // seconds of update() since the last new frame
    juce::Image background;      // panel, field, vignette, ticks and rings at device resolution
    int backgroundMask = -1;     // head-on mask the background was drawn for

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PhaseOrbit)
};

} // namespace sampler_halcyra
