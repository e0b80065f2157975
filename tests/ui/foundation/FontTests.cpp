#include "ui/Compat.h"
#include "ui/foundation/Fonts.h"

#include <gtest/gtest.h>

namespace
{

juce::Typeface::Ptr faceOf (const juce::Font& font) { return font.getTypefacePtr(); }

TEST (Fonts, EveryEmbeddedFaceLoads)
{
    const struct { const char* what; juce::Font font; const char* family; } cases[] = {
        { "display light", qm::displayFont (20.0f, 0), "Sora" },
        { "display regular", qm::displayFont (20.0f, 1), "Sora" },
        { "display medium", qm::displayFont (20.0f, 2), "Sora" },
        { "display semibold", qm::displayFont (20.0f, 3), "Sora" },
        { "regular", qm::makeFont (qm::regularTypeface(), 20.0f), "Archivo" },
        { "medium", qm::makeFont (qm::mediumTypeface(), 20.0f), "Archivo" },
        { "italic", qm::makeFont (qm::italicTypeface(), 20.0f), "Archivo" },
        { "header", qm::headerFont (20.0f), "Archivo" },
        { "value", qm::valueFont (20.0f, false), "JetBrains Mono" },
        { "value strong", qm::valueFont (20.0f, true), "JetBrains Mono" },
    };

    // JUCE caches glyphs by family and style name: two faces named alike would draw each
    // other's glyphs, so every face needs its own pair.
    juce::StringArray seen;
    for (const auto& c : cases)
    {
        auto face = faceOf (c.font);
        ASSERT_NE (face, nullptr) << c.what;
        EXPECT_TRUE (face->getName().startsWith (c.family)) << c.what << ": " << face->getName();
        EXPECT_FLOAT_EQ (c.font.getHeight(), 20.0f) << c.what;
        const auto key = face->getName() + " / " + face->getStyle();
        EXPECT_FALSE (seen.contains (key)) << c.what << " is named like another face: " << key;
        seen.add (key);
    }
}

TEST (Fonts, DisplayWeightIsClamped)
{
    EXPECT_EQ (faceOf (qm::displayFont (12.0f, 7)), faceOf (qm::displayFont (12.0f, 3)));
    EXPECT_EQ (faceOf (qm::displayFont (12.0f, -2)), faceOf (qm::displayFont (12.0f, 0)));
}

TEST (Fonts, DerivedFontsKeepTheirFaceSizeAndKerning)
{
    const auto title = qm::titleFont (20.0f);
    EXPECT_FLOAT_EQ (title.getHeight(), 0.86f * 20.0f);
    EXPECT_FLOAT_EQ (title.getExtraKerningFactor(), 0.24f);
    EXPECT_EQ (faceOf (title), faceOf (qm::displayFont (5.0f, 3)));

    const auto brand = qm::brandFont (20.0f);
    EXPECT_FLOAT_EQ (brand.getHeight(), 0.74f * 20.0f);
    EXPECT_FLOAT_EQ (brand.getExtraKerningFactor(), 0.34f);
    EXPECT_EQ (faceOf (brand), faceOf (qm::displayFont (5.0f, 0)));
}

TEST (Fonts, FacesCarryTheirOwnShapes)
{
    const juce::String sample ("Tape heads 0123");
    const float regular = qm::makeFont (qm::regularTypeface(), 20.0f).getStringWidthFloat (sample);
    EXPECT_GT (qm::headerFont (20.0f).getStringWidthFloat (sample), 1.15f * regular) << "the header face is the expanded cut";

    const auto mono = qm::valueFont (20.0f, false);
    EXPECT_NEAR (mono.getStringWidthFloat ("iiii"), mono.getStringWidthFloat ("WWWW"), 0.01f);
    EXPECT_GT (qm::displayFont (20.0f, 3).getStringWidthFloat (sample), qm::displayFont (20.0f, 0).getStringWidthFloat (sample));
}

TEST (Fonts, BrandWidthIsWordMarkPlusMarkAndGap)
{
    for (float h : { 10.0f, 18.0f, 31.5f })
        EXPECT_NEAR (qm::brandWidth (h), qm::brandFont (h).getStringWidthFloat ("ORVANE AUDIO") + 3.0f * h, 1.0e-3f);
}

TEST (Fonts, MakeFontWithoutFaceFallsBackToSansSerifWithFlags)
{
    const auto bold = qm::makeFont (nullptr, 15.0f, juce::Font::bold);
    EXPECT_FLOAT_EQ (bold.getHeight(), 15.0f);
    EXPECT_TRUE (bold.isBold());
    EXPECT_EQ (bold.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());

    // With a face the flags are ignored: the face carries its own weight.
    const auto faced = qm::makeFont (qm::mediumTypeface(), 15.0f, juce::Font::bold);
    EXPECT_FALSE (faced.isBold());
    EXPECT_EQ (faceOf (faced), qm::mediumTypeface());
}

TEST (Fonts, BytesThatAreNotAFontAreRefused)
{
    const char junk[] = "this is certainly not a TrueType font file at all";
    const char signedJunk[] = "true this has the signature but nothing after it";
    const unsigned char shortFont[] = { 0, 1, 0, 0, 0, 0 };
    unsigned char noTables[64] = { 0, 1, 0, 0 };  // a TrueType offset table listing nothing

    const struct { const char* what; const void* data; size_t size; bool signature; } cases[] = {
        { "text", junk, sizeof (junk), false },
        { "signature then junk", signedJunk, sizeof (signedJunk), true },
        { "shorter than an offset table", shortFont, sizeof (shortFont), false },
        { "offset table without tables", noTables, sizeof (noTables), true },
        { "null", nullptr, 0, false },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (qm::compat::hasFontSignature (c.data, c.size), c.signature) << c.what;
        EXPECT_EQ (qm::compat::createTypefaceFromMemory (c.data, c.size), nullptr) << c.what;
    }
}

TEST (CompatFontOptions, BuildsTheFontItDescribes)
{
    const juce::Font faced = qm::compat::FontOptions (qm::regularTypeface()).withHeight (13.0f).withKerningFactor (0.1f);
    EXPECT_EQ (faced.getTypefacePtr(), qm::regularTypeface());
    EXPECT_FLOAT_EQ (faced.getHeight(), 13.0f);
    EXPECT_FLOAT_EQ (faced.getExtraKerningFactor(), 0.1f);

    const juce::Font plain = qm::compat::FontOptions (11.0f, juce::Font::italic);
    EXPECT_TRUE (plain.isItalic());
    EXPECT_FLOAT_EQ (plain.getHeight(), 11.0f);
}

TEST (CompatStringWidth, IncludesWhitespace)
{
    const auto font = qm::makeFont (qm::regularTypeface(), 10.5f);
    EXPECT_GT (qm::compat::getStringWidth (font, "Tape  "), qm::compat::getStringWidth (font, "Tape"));
    EXPECT_NEAR (qm::compat::getStringWidth (font, "Tape"), font.getStringWidthFloat ("Tape"), 0.5f);
}

} // namespace
