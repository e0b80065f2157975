/*
 * Turns embedded font bytes into typefaces, and typefaces into fonts at pixel heights. Each face
 * is built once by a function-local static, on the first call that needs it. makeFont is the one
 * place a face becomes a font. The title and brand fonts shrink the height and widen the kerning
 * of one display weight.
 */
#include "ui/foundation/Fonts.h"

#include "ui/Compat.h"

#include <HalcyraFontData.h>

#include <array>

namespace qm
{

namespace
{
    juce::Typeface::Ptr embeddedFace (const char* data, int size)
    {
        // Every caller keeps the result in a static, so whatever the loader returns, null
        // included, is kept for the module's life.
        return compat::createTypefaceFromMemory (data, (size_t) size);
    }

    // Light, regular, medium, semibold: made together on first use.
    const std::array<juce::Typeface::Ptr, 4>& displayFaces()
    {
        // All four weights load on the first displayFont call, even if only one weight is ever
        // used.
        static const std::array<juce::Typeface::Ptr, 4> faces {
            embeddedFace (qm_fonts::SoraLight_ttf, qm_fonts::SoraLight_ttfSize),
            embeddedFace (qm_fonts::SoraRegular_ttf, qm_fonts::SoraRegular_ttfSize),
            embeddedFace (qm_fonts::SoraMedium_ttf, qm_fonts::SoraMedium_ttfSize),
            embeddedFace (qm_fonts::SoraSemiBold_ttf, qm_fonts::SoraSemiBold_ttfSize),
        };
        return faces;
    }

    juce::Typeface::Ptr expandedTypeface()
    {
        static const auto face = embeddedFace (qm_fonts::ArchivoExpandedSemiBold_ttf,
                                               qm_fonts::ArchivoExpandedSemiBold_ttfSize);
        return face;
    }

    juce::Typeface::Ptr valueMediumTypeface()
    {
        static const auto face = embeddedFace (qm_fonts::JetBrainsMonoMedium_ttf,
                                               qm_fonts::JetBrainsMonoMedium_ttfSize);
        return face;
    }

    const juce::String brandText { "ORVANE AUDIO" };
}

juce::Typeface::Ptr regularTypeface()
{
    static const auto face = embeddedFace (qm_fonts::ArchivoRegular_ttf, qm_fonts::ArchivoRegular_ttfSize);
    return face;
}

juce::Typeface::Ptr mediumTypeface()
{
    static const auto face = embeddedFace (qm_fonts::ArchivoMedium_ttf, qm_fonts::ArchivoMedium_ttfSize);
    return face;
}

juce::Typeface::Ptr italicTypeface()
{
    static const auto face = embeddedFace (qm_fonts::ArchivoItalic_ttf, qm_fonts::ArchivoItalic_ttfSize);
    return face;
}

juce::Typeface::Ptr valueTypeface()
{
    static const auto face = embeddedFace (qm_fonts::JetBrainsMonoRegular_ttf,
                                           qm_fonts::JetBrainsMonoRegular_ttfSize);
    return face;
}

juce::Font makeFont (const juce::Typeface::Ptr& face, float height, int styleFlags)
{
    // A null face falls back to a default font that takes the style flags; a real face ignores
    // them.
    if (face != nullptr)
        return compat::FontOptions (face).withHeight (height);
    return compat::FontOptions (height, styleFlags);
}

juce::Font displayFont (float height, int weight)
{
    // The clamp comes before the cast, so the index is never negative: weight -1 gives light and
    // weight 7 gives semibold.
    return makeFont (displayFaces()[(size_t) juce::jlimit (0, 3, weight)], height, juce::Font::plain);
}

juce::Font titleFont (float height)
{
    // Height 20 gives a 17.2 px semibold font.
    return displayFont (0.86f * height, 3).withExtraKerningFactor (0.24f);
}

juce::Font brandFont (float height)
{
    // Height 20 gives a 14.8 px light font.
    return displayFont (0.74f * height, 0).withExtraKerningFactor (0.34f);
}

juce::Font headerFont (float height)
{
    // Bold only takes effect when the face failed to load.
    return makeFont (expandedTypeface(), height, juce::Font::bold);
}

juce::Font valueFont (float height, bool strong)
{
    return strong ? makeFont (valueMediumTypeface(), height, juce::Font::bold)
                  : makeFont (valueTypeface(), height, juce::Font::plain);
}

float brandWidth (float height)
{
    // 3 × height is drawBrand's 2.3 × height mark plus its 0.7 × height gap. At height 10 that is
    // 30 px plus the text width.
    return brandFont (height).getStringWidthFloat (brandText) + 3.0f * height;
}

} // namespace qm
