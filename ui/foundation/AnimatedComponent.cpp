#include "ui/foundation/AnimatedComponent.h"

namespace qm
{

AnimatedComponent::AnimatedComponent()
    : fallbackTimer ([this] { fallbackTick(); }),
      frameHook (this, [this] (double timestamp) { frameTick (timestamp); })
{
    fallbackTimer.startTimer (kFallbackIntervalMs);
}

// The members go in reverse order: the frame hook detaches first, then the timer stops.
AnimatedComponent::~AnimatedComponent() = default;

void AnimatedComponent::update (double)
{
    repaint();
}

void AnimatedComponent::paintWhatLiesBeneath (juce::Graphics& g) const
{
    if (paintBeneath != nullptr)
        paintBeneath (g);
}

float AnimatedComponent::getUnit() const
{
    return unit > 0.0f ? unit : (float) getHeight() / 48.0f;
}

void AnimatedComponent::frameTick (double timestampSeconds)
{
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
