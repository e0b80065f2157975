/*
 * Paints the badge as a pill scaled to its height and lit while on; clicks flip the toggle state,
 * which starts on without notifying anyone.
 */
#include "ui/buttons/BadgeButton.h"

#include "ui/foundation/Fonts.h"
#include "ui/foundation/Painters.h"
#include "ui/foundation/Theme.h"

namespace qm
{

BadgeButton::BadgeButton (const juce::String& badgeText, int colour)
    : juce::Button (badgeText), colourIndex (colour)
{
    setClickingTogglesState (true);
    setToggleState (true, juce::dontSendNotification);
}

void BadgeButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // n is the scale unit, so a 16-pixel-high badge gets n = 1 and a 32-pixel one gets n = 2,
    // doubling the corner radius and font size.
    const auto n = h / 16.0f;
    const juce::Rectangle<float> pill (0.0f, 0.5f, juce::jmax (w, 0.0f), juce::jmax (h - 1.0f, 0.0f));
    drawPill (g, pill, 4.5f * n, sectionColour (colourIndex), getToggleState(), highlighted, getName(),
              makeFont (mediumTypeface(), 11.5f * n, juce::Font::bold), n);
}

} // namespace qm
