/*
 * Drives animation from display frame callbacks, with a timer as fallback, and paints a prepared
 * layer over what lies beneath. frameTick and fallbackTick both call update(), which repaints by
 * default. fallbackTick reads lastTickTime, set on each frame, to tell whether frames have
 * stopped. paintBeneathAndLayer caches the two as one opaque picture only when the bounds fall on
 * whole physical pixels and the scale inverts exactly; otherwise it paints them directly every
 * time.
 */
#include "ui/foundation/AnimatedComponent.h"

#include <cmath>

namespace qm
{

AnimatedComponent::AnimatedComponent()
    : fallbackTimer ([this] { fallbackTick(); }),
      frameHook (this, [this] (double timestamp) { frameTick (timestamp); })
{
    // The timer starts at construction, so update runs even before any display frame arrives.
    fallbackTimer.startTimer (kFallbackIntervalMs);
}

// The members go in reverse order: the frame hook detaches first, then the timer stops.
AnimatedComponent::~AnimatedComponent() = default;

void AnimatedComponent::update (double)
{
    repaint();
}

namespace
{
bool isWhole (float value)
{
    return std::floor (value) == value;
}
} // namespace

void AnimatedComponent::paintLayer (juce::Graphics& g, const juce::Image& layer) const
{
    if (paintBeneath != nullptr)
        paintBeneath (g);
    g.setOpacity (1.0f);
    g.drawImage (layer, getLocalBounds().toFloat());
}

void AnimatedComponent::paintBeneathAndLayer (juce::Graphics& g, const juce::Image& layer)
{
    // Scales below 1 are treated as 1.
    const float p = juce::jmax (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto position = getPosition();
    const auto physical = getBounds().toFloat() * p;
    // For example, at p = 1.5 an x of 3 becomes 4.5, which is not whole, so the direct path is
    // taken and the cache is dropped.
    const bool whole = isWhole (physical.getX()) && isWhole (physical.getY()) && isWhole (physical.getWidth())
                       && isWhole (physical.getHeight()) && p * (1.0f / p) == 1.0f;
    if (paintBeneath == nullptr || ! whole)
    {
        composed = {};
        paintLayer (g, layer);
        return;
    }

    // The cache is rebuilt when the layer's pixel data, the position, the scale or the physical
    // size changes; beneathChanged clears it for changes underneath.
    if (! composed.picture.isValid() || composed.layer.getPixelData() != layer.getPixelData()
        || composed.position != position || composed.scale != p
        || composed.picture.getWidth() != (int) physical.getWidth() || composed.picture.getHeight() != (int) physical.getHeight())
    {
        composed = {};
        juce::Image picture (juce::Image::ARGB, (int) physical.getWidth(), (int) physical.getHeight(), true);
        {
            juce::Graphics cg (picture);
            // Scaling by p lets paintLayer draw in logical coordinates while filling every
            // physical pixel of the picture.
            cg.addTransform (juce::AffineTransform::scale (p));
            paintLayer (cg, layer);
        }
        // Opaque throughout, as an RGB copy of it would be: drawn into the window it replaces
        // what was there, exactly, and the window's renderer copies it four pixels at a time.
        {
            const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readWrite);
            for (int y = 0; y < pixels.height; ++y)
            {
                auto* row = reinterpret_cast<juce::PixelARGB*> (pixels.getLinePointer (y));
                for (int x = 0; x < pixels.width; ++x)
                    row[x].setAlpha (0xff);
            }
        }
        composed = { picture, layer, position, p };
    }

    g.setOpacity (1.0f);
    // Drawing back at 1/p maps each picture pixel onto exactly one physical pixel, which the
    // whole-pixel check guarantees.
    g.drawImageTransformed (composed.picture, juce::AffineTransform::scale (1.0f / p));
}

float AnimatedComponent::getUnit() const
{
    // For example, unit 0 and height 96 give 2 pixels per unit.
    return unit > 0.0f ? unit : (float) getHeight() / 48.0f;
}

void AnimatedComponent::frameTick (double timestampSeconds)
{
    // The first frame assumes 1/60 s; later gaps are clamped to 0..0.1, so a 0.5 s stall advances
    // 0.1.
    const double dt = lastFrameTime <= 0.0 ? 1.0 / 60.0
                                           : juce::jlimit (0.0, kMaxFrameStep, timestampSeconds - lastFrameTime);
    lastFrameTime = timestampSeconds;
    lastTickTime = clockSeconds();
    update (dt);
}

void AnimatedComponent::fallbackTick()
{
    // lastTickTime stays put: once frames stop, every tick runs until one arrives again.
    if (clockSeconds() - lastTickTime > kQuietSeconds)
        update (1.0 / 30.0);
}

double AnimatedComponent::clockSeconds() const
{
    return juce::Time::getMillisecondCounterHiRes() / 1000.0;
}

} // namespace qm
