#pragma once

#include "TempHome.h"
#include "ui/UiTestHelpers.h"

#include "editor/views/ViewState.h"
#include "processor/SamplerHalcyraProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <memory>

namespace halcyra_test
{

// A processor for the views to read, with a message-thread view state over it. The test plays
// the audio thread's part: it writes frames and hands them over as the render hook does.
struct ViewFixture
{
    TempHome home;
    std::unique_ptr<sampler_halcyra::SamplerHalcyraProcessor> processor =
        std::make_unique<sampler_halcyra::SamplerHalcyraProcessor>();
    sampler_halcyra::ViewState viewState { processor.get(), {}, 0 };
    int64_t sequence = 0;

    void publish (const sampler_halcyra::ViewSnapshot& frame)
    {
        auto& slot = processor->viewExchange.writeFrame();
        slot = frame;
        slot.sequence = ++sequence;
        processor->viewExchange.publish();
    }

    void setHeadOn (int head, bool on)
    {
        auto* parameter = processor->apvts.getParameter (sampler_halcyra::headParameterId (head, "on"));
        parameter->setValueNotifyingHost (on ? 1.0f : 0.0f);
    }
};

inline sampler_halcyra::HeadMarker makeMarker (int head, int voice, float read, float start, float end,
                                               float amplitude = 1.0f, bool fromTape = false, bool reverse = false)
{
    sampler_halcyra::HeadMarker marker;
    marker.readPosition = read;
    marker.loopStart = start;
    marker.loopEnd = end;
    marker.amplitude = amplitude;
    marker.head = (uint8_t) head;
    marker.voice = (uint8_t) voice;
    marker.fromTape = fromTape ? 1 : 0;
    marker.reverse = reverse ? 1 : 0;
    return marker;
}

// The component painted into a fresh image at the given device scale.
inline juce::Image paintToImage (juce::Component& component, float scale = 1.0f)
{
    juce::Image image (juce::Image::ARGB, (int) std::lround ((float) component.getWidth() * scale),
                       (int) std::lround ((float) component.getHeight() * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    component.paintEntireComponent (g, false);
    return image;
}

using qm::test::colourDistance;

inline juce::Colour pixelAt (const juce::Image& image, juce::Point<float> p)
{
    return image.getPixelAt ((int) std::floor (p.x), (int) std::floor (p.y));
}

} // namespace halcyra_test
