/*
 * Checks the font helpers and the compatibility layer beneath them by looking at the fonts they
 * return: typeface names and styles, heights, kerning factors and measured string widths. The
 * first tests cover the embedded faces made by the qm font helpers, display weight clamping and
 * the derived title and brand fonts. Later tests call qm::compat directly, from signature checks
 * on raw bytes to FontOptions conversion and string width with whitespace. The fallback tests
 * build faces from font files on disk through FileFace and compare each one with a face JUCE loads
 * from the same bytes, so any difference in glyphs comes from the fallback finder.
 */
#include "ui/Compat.h"
#include "ui/foundation/Fonts.h"

#include <gtest/gtest.h>

namespace
{

// The checks below compare these pointers, so two fonts match only when they hold the very same
// typeface object.
juce::Typeface::Ptr faceOf (const juce::Font& font) { return font.getTypefacePtr(); }

TEST (Fonts, EveryEmbeddedFaceLoads)
{
    // Each case pairs a label for failure messages with a font at height 20 and the family prefix
    // its typeface name must start with.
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
        // ASSERT ends the test on a null face, because the lines below dereference it.
        ASSERT_NE (face, nullptr) << c.what;
        EXPECT_TRUE (face->getName().startsWith (c.family)) << c.what << ": " << face->getName();
        EXPECT_FLOAT_EQ (c.font.getHeight(), 20.0f) << c.what;
        // The key joins name and style, so faces that share a name but differ in style still count
        // as distinct.
        const auto key = face->getName() + " / " + face->getStyle();
        EXPECT_FALSE (seen.contains (key)) << c.what << " is named like another face: " << key;
        seen.add (key);
    }
}

TEST (Fonts, DisplayWeightIsClamped)
{
    // Weights outside 0..3 go to the nearest end: 7 must give the same typeface object as 3, and
    // -2 the same as 0.
    EXPECT_EQ (faceOf (qm::displayFont (12.0f, 7)), faceOf (qm::displayFont (12.0f, 3)));
    EXPECT_EQ (faceOf (qm::displayFont (12.0f, -2)), faceOf (qm::displayFont (12.0f, 0)));
}

TEST (Fonts, DerivedFontsKeepTheirFaceSizeAndKerning)
{
    const auto title = qm::titleFont (20.0f);
    // The title is 0.86 of the requested height, so 20 gives 17.2, with an extra kerning factor of
    // 0.24.
    EXPECT_FLOAT_EQ (title.getHeight(), 0.86f * 20.0f);
    EXPECT_FLOAT_EQ (title.getExtraKerningFactor(), 0.24f);
    // Asking for size 5 rather than 20 shows that the display face object does not vary with
    // height.
    EXPECT_EQ (faceOf (title), faceOf (qm::displayFont (5.0f, 3)));

    const auto brand = qm::brandFont (20.0f);
    // The brand is 0.74 of the height, so 20 gives 14.8, with 0.34 extra kerning on the lightest
    // display weight.
    EXPECT_FLOAT_EQ (brand.getHeight(), 0.74f * 20.0f);
    EXPECT_FLOAT_EQ (brand.getExtraKerningFactor(), 0.34f);
    EXPECT_EQ (faceOf (brand), faceOf (qm::displayFont (5.0f, 0)));
}

TEST (Fonts, FacesCarryTheirOwnShapes)
{
    const juce::String sample ("Tape heads 0123");
    const float regular = qm::makeFont (qm::regularTypeface(), 20.0f).getStringWidthFloat (sample);
    // The header face must be more than 15 percent wider than the regular face on the same sample
    // at the same height.
    EXPECT_GT (qm::headerFont (20.0f).getStringWidthFloat (sample), 1.15f * regular) << "the header face is the expanded cut";

    const auto mono = qm::valueFont (20.0f, false);
    // A monospaced face gives narrow and wide letters one advance, so four i and four W must
    // measure within 0.01 of each other.
    EXPECT_NEAR (mono.getStringWidthFloat ("iiii"), mono.getStringWidthFloat ("WWWW"), 0.01f);
    // A heavier display weight draws wider, so semibold (3) must measure more than light (0) on
    // the sample.
    EXPECT_GT (qm::displayFont (20.0f, 3).getStringWidthFloat (sample), qm::displayFont (20.0f, 0).getStringWidthFloat (sample));
}

TEST (Fonts, BrandWidthIsWordMarkPlusMarkAndGap)
{
    // brandWidth is the word mark's width in brandFont plus 3h for the mark and its gap; at h = 10
    // that is the text width plus 30. The fractional height checks that the sum holds off whole
    // numbers.
    for (float h : { 10.0f, 18.0f, 31.5f })
        EXPECT_NEAR (qm::brandWidth (h), qm::brandFont (h).getStringWidthFloat ("ORVANE AUDIO") + 3.0f * h, 1.0e-3f);
}

TEST (Fonts, MakeFontWithoutFaceFallsBackToSansSerifWithFlags)
{
    // With a null face, makeFont builds a font on the default sans-serif family that keeps the
    // given height and style flags.
    const auto bold = qm::makeFont (nullptr, 15.0f, juce::Font::bold);
    EXPECT_FLOAT_EQ (bold.getHeight(), 15.0f);
    EXPECT_TRUE (bold.isBold());
    EXPECT_EQ (bold.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());

    // With a face the flags are ignored: the face carries its own weight.
    const auto faced = qm::makeFont (qm::mediumTypeface(), 15.0f, juce::Font::bold);
    EXPECT_FALSE (faced.isBold());
    // The font holds the very typeface object that was passed in.
    EXPECT_EQ (faceOf (faced), qm::mediumTypeface());
}

TEST (Fonts, BytesThatAreNotAFontAreRefused)
{
    const char junk[] = "this is certainly not a TrueType font file at all";
    // The leading word passes the signature check, but nothing after it is font data.
    const char signedJunk[] = "true this has the signature but nothing after it";
    const unsigned char shortFont[] = { 0, 1, 0, 0, 0, 0 };
    // The bytes after the first four are zero-initialised.
    unsigned char noTables[64] = { 0, 1, 0, 0 };  // a TrueType offset table listing nothing

    // Each case gives the bytes, their size and whether the signature check should accept them;
    // creation must refuse every case, those with a signature included.
    const struct { const char* what; const void* data; size_t size; bool signature; } cases[] = {
        { "text", junk, sizeof (junk), false },
        { "signature then junk", signedJunk, sizeof (signedJunk), true },
        { "shorter than an offset table", shortFont, sizeof (shortFont), false },
        { "offset table without tables", noTables, sizeof (noTables), true },
        { "null", nullptr, 0, false },
    };
    for (const auto& c : cases)
    {
        // The signature check looks only at the leading bytes, so it can accept data that creation
        // still refuses; null with size 0 must give false.
        EXPECT_EQ (qm::compat::hasFontSignature (c.data, c.size), c.signature) << c.what;
        EXPECT_EQ (qm::compat::createTypefaceFromMemory (c.data, c.size), nullptr) << c.what;
    }
}

TEST (CompatFontOptions, BuildsTheFontItDescribes)
{
    // The FontOptions builder converts to juce::Font and carries the face, height and kerning
    // factor set through its calls.
    const juce::Font faced = qm::compat::FontOptions (qm::regularTypeface()).withHeight (13.0f).withKerningFactor (0.1f);
    EXPECT_EQ (faced.getTypefacePtr(), qm::regularTypeface());
    EXPECT_FLOAT_EQ (faced.getHeight(), 13.0f);
    EXPECT_FLOAT_EQ (faced.getExtraKerningFactor(), 0.1f);

    // The form that takes a height and flags has no face, and it must still keep the italic flag.
    const juce::Font plain = qm::compat::FontOptions (11.0f, juce::Font::italic);
    EXPECT_TRUE (plain.isItalic());
    EXPECT_FLOAT_EQ (plain.getHeight(), 11.0f);
}

TEST (CompatStringWidth, IncludesWhitespace)
{
    const auto font = qm::makeFont (qm::regularTypeface(), 10.5f);
    // Trailing spaces must add width, which shows the compat measure counts whitespace; on plain
    // text it stays within 0.5 of JUCE's own float width.
    EXPECT_GT (qm::compat::getStringWidth (font, "Tape  "), qm::compat::getStringWidth (font, "Tape"));
    EXPECT_NEAR (qm::compat::getStringWidth (font, "Tape"), font.getStringWidthFloat ("Tape"), 0.5f);
}

// A face made from one of the committed font files, with the fallback finder given.
struct FileFace
{
    // Loads the named file from the fonts directory and builds two faces from the same bytes: face
    // through the compat loader with the given finder, and plain through JUCE's loader as the
    // reference. The default finder is empty.
    explicit FileFace (const char* fileName, const qm::compat::FallbackFinder& finder = {})
        : file (fontFile (fileName))
    {
        file.loadFileAsData (bytes);
        face = qm::compat::createTypefaceFromMemory (bytes.getData(), bytes.getSize(), finder);
        plain = juce::Typeface::createSystemTypefaceFor (bytes.getData(), bytes.getSize());
    }

    static juce::File fontFile (const char* fileName) { return juce::File (HALCYRA_FONTS_DIR).getChildFile (fileName); }

    juce::File file;
    juce::MemoryBlock bytes;
    juce::Typeface::Ptr face, plain;  // plain: JUCE's own face of the same bytes
};

// Turns a glyph's outline into its path string, so comparing two strings compares two outlines
// point for point.
juce::String outline (juce::Typeface& face, juce::juce_wchar c)
{
    juce::Path path;
    face.getOutlineForGlyph ((int) c, path);
    return path.toString();
}

// The width of one character as the face measures it, used to compare advances between faces.
float advance (juce::Typeface& face, juce::juce_wchar c) { return face.getStringWidth (juce::String::charToString (c)); }

// The probe letter, which the face under test does not carry.
const auto cyrillicD = (juce::juce_wchar) 0x0434;  // д

TEST (CompatFallback, CharactersTheFaceLacksComeFromTheNamedFaceOnlyThose)
{
    // JetBrains Mono carries Cyrillic; Archivo does not.
    std::vector<juce::juce_wchar> asked;
    // The finder records each character it is asked for. It checks that the traits describe an
    // upright regular face (weight 400, not italic, not monospaced), and it always names the first
    // face of the monospaced file.
    FileFace archivo ("Archivo-Regular.ttf", [&] (juce::juce_wchar c, const qm::compat::FaceTraits& traits)
    {
        asked.push_back (c);
        EXPECT_EQ (traits.weight, 400);
        EXPECT_FALSE (traits.italic || traits.monospaced);
        return qm::compat::FaceFile { FileFace::fontFile ("JetBrainsMono-Regular.ttf"), 0 };
    });
    ASSERT_NE (archivo.face, nullptr);
    // Fallback must not change the face's identity or metrics: name, style and ascent match the
    // plain face.
    EXPECT_EQ (archivo.face->getName(), archivo.plain->getName());
    EXPECT_EQ (archivo.face->getStyle(), archivo.plain->getStyle());
    EXPECT_FLOAT_EQ (archivo.face->getAscent(), archivo.plain->getAscent());

    // Its own letters, Latin Extended and Vietnamese included, are its own glyphs unchanged.
    const auto own = juce::String::fromUTF8 ("Halcyra Łódź ğü Việt 0123 ±");
    // Every character the face carries must keep its outline and advance, and none of them may
    // reach the finder.
    for (auto c : own)
    {
        EXPECT_EQ (outline (*archivo.face, c), outline (*archivo.plain, c)) << (int) c;
        EXPECT_FLOAT_EQ (advance (*archivo.face, c), advance (*archivo.plain, c)) << (int) c;
    }
    EXPECT_TRUE (asked.empty()) << "nothing asked for the face's own characters";

    // A Cyrillic word draws from the named face, shape and all, at about the face's letter size.
    const auto word = juce::String::fromUTF8 ("дождь");
    juce::GlyphArrangement drawn;
    // Laying out the word is what starts the lookups; five letters must give five glyphs.
    drawn.addLineOfText (juce::Font (archivo.face).withHeight (20.0f), word, 0.0f, 0.0f);
    EXPECT_EQ (drawn.getNumGlyphs(), word.length());
    EXPECT_FALSE (asked.empty());
    // There is at most one lookup per character; the word repeats one letter, so five is a loose
    // upper bound.
    EXPECT_LE (asked.size(), 5u) << "at most once a character";

    // A plain face of the fallback file gives the reference shape.
    const auto mono = FileFace ("JetBrainsMono-Regular.ttf").plain;
    juce::Path ours, theirs, latinO, cyrillicO;
    archivo.face->getOutlineForGlyph ((int) cyrillicD, ours);
    mono->getOutlineForGlyph ((int) cyrillicD, theirs);
    archivo.face->getOutlineForGlyph ('o', latinO);
    archivo.face->getOutlineForGlyph (0x043e, cyrillicO);
    // The outline must differ from what the plain face draws for a character it lacks.
    EXPECT_NE (ours.toString(), outline (*archivo.plain, cyrillicD)) << "not the box";
    const auto a = ours.getBounds(), b = theirs.getBounds();
    // The aspect ratio matches the fallback glyph within 0.01, so the shape is carried over
    // unchanged even if it is scaled.
    EXPECT_NEAR (a.getWidth() / a.getHeight(), b.getWidth() / b.getHeight(), 0.01f);
    // Scaling brings the borrowed glyph to the face's letter size: Cyrillic o stands within 20
    // percent of the height of Latin o.
    EXPECT_NEAR (cyrillicO.getBounds().getHeight() / latinO.getBounds().getHeight(), 1.0f, 0.2f) << "o and its Cyrillic twin";
    EXPECT_GT (advance (*archivo.face, cyrillicD), 0.0f);

    // Laying out the word again must not call the finder, so each character's fallback is looked
    // up only once per face.
    const auto askedBefore = asked.size();
    drawn.clear();
    drawn.addLineOfText (juce::Font (archivo.face).withHeight (20.0f), word, 0.0f, 0.0f);
    EXPECT_EQ (asked.size(), askedBefore) << "a character drawn once is not looked up again";
}

TEST (CompatFallback, WithNoFaceToFallBackOnTheBoxIsDrawn)
{
    // A text file from the fonts directory, used as a file that exists but is not a font.
    const auto text = FileFace::fontFile ("OFL-Archivo.txt");
    // Each finder fails in its own way; in every case the face must still load and keep its own
    // outline and advance for the probe letter.
    const struct { const char* what; qm::compat::FallbackFinder finder; } cases[] = {
        { "no finder", {} },
        { "nothing found", [] (juce::juce_wchar, const qm::compat::FaceTraits&) { return qm::compat::FaceFile {}; } },
        { "a file that is not there", [] (juce::juce_wchar, const qm::compat::FaceTraits&)
          { return qm::compat::FaceFile { FileFace::fontFile ("Missing.ttf"), 0 }; } },
        { "a file that is not a font", [text] (juce::juce_wchar, const qm::compat::FaceTraits&) { return qm::compat::FaceFile { text, 0 }; } },
        { "a face index past the file's faces", [] (juce::juce_wchar, const qm::compat::FaceTraits&)
          { return qm::compat::FaceFile { FileFace::fontFile ("JetBrainsMono-Regular.ttf"), 7 }; } },
        { "a face that lacks it too", [] (juce::juce_wchar, const qm::compat::FaceTraits&)
          { return qm::compat::FaceFile { FileFace::fontFile ("Sora-Regular.ttf"), 0 }; } },
    };
    for (const auto& c : cases)
    {
        FileFace archivo ("Archivo-Regular.ttf", c.finder);
        ASSERT_NE (archivo.face, nullptr) << c.what;
        juce::Image image (juce::Image::ARGB, 200, 40, true);
        juce::Graphics g (image);
        g.setFont (juce::Font (archivo.face).withHeight (20.0f));
        // Drawing through a Graphics context runs the glyph lookups during real painting, not only
        // in layout.
        g.drawText (juce::String::fromUTF8 ("Łódź дождь"), image.getBounds(), juce::Justification::centred, false);
        EXPECT_EQ (outline (*archivo.face, cyrillicD), outline (*archivo.plain, cyrillicD)) << c.what;
        EXPECT_FLOAT_EQ (advance (*archivo.face, cyrillicD), advance (*archivo.plain, cyrillicD)) << c.what;
    }
}

TEST (CompatFallback, AFaceWithKerningPairsKeepsThem)
{
    // The installed sans-serif face (DejaVu Sans from the set-up) carries legacy kerning pairs.
    const auto file = qm::compat::findSystemFace ('A', {}).file;
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes)) << "no installed face";
    const auto face = qm::compat::createTypefaceFromMemory (bytes.getData(), bytes.getSize(), {});
    const auto plain = juce::Typeface::createSystemTypefaceFor (bytes.getData(), bytes.getSize());
    ASSERT_TRUE (face != nullptr && plain != nullptr);

    bool anyKerned = false;
    for (const juce::String pair : { "AV", "To", "LT", "Yo", "ab" })
    {
        // The compat face must measure each pair exactly as JUCE's plain face does.
        EXPECT_FLOAT_EQ (face->getStringWidth (pair), plain->getStringWidth (pair)) << pair;
        // A pair counts as kerned when its width differs from the sum of its two advances by more
        // than 1e-4; without one such pair the equality above would not show that kerning is kept.
        anyKerned = anyKerned || std::abs (plain->getStringWidth (pair) - advance (*plain, pair[0]) - advance (*plain, pair[1])) > 1.0e-4f;
    }
    EXPECT_TRUE (anyKerned) << file.getFullPathName() << " kerns none of the pairs";
}

TEST (CompatFallback, SystemFacesAreFoundForWhatTheyHave)
{
    const auto cyrillic = qm::compat::findSystemFace (cyrillicD, {});
    EXPECT_TRUE (cyrillic.file.existsAsFile()) << "the set-up installs a face with Cyrillic";
    // When no face is found, the returned file is default-constructed.
    EXPECT_EQ (qm::compat::findSystemFace (0x10FFFF, {}).file, juce::File()) << "no face has a noncharacter";
}

} // namespace
