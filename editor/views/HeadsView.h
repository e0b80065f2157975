#pragma once

#include "editor/views/ViewState.h"
#include "ui/foundation/AnimatedComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <utility>
#include <vector>

namespace lumora
{
struct SampleData;
}

namespace sampler_halcyra
{

class SamplerHalcyraProcessor;

// The heads view's lanes: the sample above, the memory tape below with its label on the left.
struct HeadsLanes
{
    juce::Rectangle<float> sample;   // S: the waveform and the heads reading the sample
    juce::Rectangle<float> memory;   // M: label and tape
    juce::Rectangle<float> tape;     // T: the tape picture and the heads replaying it

    static HeadsLanes forView (juce::Rectangle<float> bounds, float unit);
};

/*  The sample's overview as a picture of bars at least 2 pixels apart: a gradient from the
    accent at the edges to bright text at the centre line, its left and right ends faded out.
    Blank when the overview is empty or the size is below 2 pixels.
*/
juce::Image makeWaveformImage (const std::vector<std::pair<float, float>>& overview, int width, int height,
                               int barWidth);

// Fades the outer `columns` columns at each side linearly to transparent (premultiplied
// pixels: every byte is scaled). Works on the image's pixels and returns it.
juce::Image fadeImageEdges (juce::Image image, int columns);

/*  The wide view: the current sample's waveform with every sounding head's read position and
    the newest voice's loops, and below it the memory tape's picture, its write head and the
    heads replaying it. Draws the frame the orbit view took into the ViewState; the editor
    repaints it when a frame arrives, so display frames do nothing here.

    Threads: message thread only.
*/
class HeadsView : public qm::AnimatedComponent
{
public:
    HeadsView (SamplerHalcyraProcessor& processor, ViewState& viewState);
    ~HeadsView() override;

    void paint (juce::Graphics& g) override;
    void update (double dt) override;

private:
    static void drawReadHead (juce::Graphics& g, float x, juce::Rectangle<float> lane, juce::Colour colour,
                              float alpha, float unit, float direction);
    // Rebuilds the waveform picture when the sample, its device size or bar width changed;
    // true when the picture (or the sample it shows) is not the one drawn before.
    bool refreshWaveform (const std::shared_ptr<lumora::SampleData>& sample, juce::Rectangle<float> lane,
                          float unit, float scale);
    void drawBackdrop (const HeadsLanes& lanes, juce::Rectangle<float> bounds, float unit, int pixelWidth,
                       int pixelHeight, bool memoryMode);
    void drawTapePicture (juce::Graphics& g, const HeadsLanes& lanes, float unit) const;
    void drawMarkers (juce::Graphics& g, const HeadsLanes& lanes, float unit) const;

    SamplerHalcyraProcessor* processor;
    ViewState* viewState;
    juce::Image waveform;                                // the sample lane's picture at device resolution
    std::shared_ptr<lumora::SampleData> waveformSample;  // the sample it was drawn from
    int waveformBarWidth = 0;                            // its bar spacing in device pixels

    // Everything that changes only with the size, the sample or the mode (panel, lane glow,
    // waveform, centre lines, separator, label), at device resolution: a frame then costs one
    // image draw, the tape bars and the heads.
    juce::Image backdrop;
    float backdropUnit = 0.0f;
    bool backdropMemoryMode = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeadsView)
};

} // namespace sampler_halcyra
