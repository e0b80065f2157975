#pragma once

/*  The ten embedded faces and the font functions every painter uses. Each face is made from
    its embedded bytes on first use and kept for the life of the module; a face the platform
    refuses stays null and its fonts fall back to the default sans-serif face of the same
    height. Heights are in pixels.

    Threads: message thread only.
*/

#include <juce_graphics/juce_graphics.h>

namespace qm
{

// Sora at weight 0 light, 1 regular, 2 medium, 3 semibold (clamped to 0..3).
juce::Font displayFont (float height, int weight);

// Card, section and page titles: semibold display face at 0.86 x height, extra kerning 0.24.
juce::Font titleFont (float height);

// The word mark: light display face at 0.74 x height, extra kerning 0.34.
juce::Font brandFont (float height);

// The header's product title: Archivo Expanded SemiBold.
juce::Font headerFont (float height);

// Value readouts: JetBrains Mono, medium when strong, else regular.
juce::Font valueFont (float height, bool strong);

// A font of the face at the height. With a face, the style flags are ignored (the face carries
// its own weight); with a null face, the default sans-serif font with the style flags.
juce::Font makeFont (const juce::Typeface::Ptr& face, float height, int styleFlags = juce::Font::plain);

juce::Typeface::Ptr regularTypeface();  // Archivo Regular: ordinary text
juce::Typeface::Ptr mediumTypeface();   // Archivo Medium: emphasis
juce::Typeface::Ptr italicTypeface();   // Archivo Italic
juce::Typeface::Ptr valueTypeface();    // JetBrains Mono Regular: readouts and text boxes

// The width drawBrand needs at this height: the word mark "ORVANE AUDIO" in brandFont plus
// 3 x height (2.3 x height of mark, 0.7 x height of gap).
float brandWidth (float height);

} // namespace qm
