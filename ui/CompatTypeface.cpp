#include "ui/Compat.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#if JUCE_LINUX || JUCE_BSD
 #include <fontconfig/fontconfig.h>
 #include <ft2build.h>
 #include FT_FREETYPE_H
 #include FT_OUTLINE_H
 #include FT_TRUETYPE_TABLES_H
#endif

namespace qm::compat
{

#if JUCE_LINUX || JUCE_BSD

namespace
{
    /*  FreeType, for what JUCE's faces do not tell: which characters a face has, its kerning,
        and the outlines of installed faces' glyphs. One library for the process; the installed
        faces stay open once opened, so glyphs are read from them without opening them again.
        Every use holds the lock.
    */
    class FreeTypeFaces
    {
    public:
        static FreeTypeFaces& instance()
        {
            static FreeTypeFaces faces;
            return faces;
        }

        ~FreeTypeFaces()
        {
            for (auto& entry : installed)
                if (entry.second != nullptr)
                    FT_Done_Face (entry.second);
            if (library != nullptr)
                FT_Done_FreeType (library);
        }

        // The installed face, opened on first use; null when FreeType cannot open it as a
        // scalable face.
        FT_Face installedFace (const FaceFile& file)
        {
            const auto key = std::make_pair (file.file.getFullPathName().toStdString(), file.index);
            if (const auto found = installed.find (key); found != installed.end())
                return found->second;

            FT_Face face = nullptr;
            if (library == nullptr || FT_New_Face (library, key.first.c_str(), file.index, &face) != 0)
                face = nullptr;
            else if (! FT_IS_SCALABLE (face) || face->units_per_EM == 0)
                FT_Done_Face (std::exchange (face, nullptr));
            installed.emplace (key, face);
            return face;
        }

        std::mutex lock;
        FT_Library library = nullptr;

    private:
        FreeTypeFaces()
        {
            if (FT_Init_FreeType (&library) != 0)
                library = nullptr;
        }

        std::map<std::pair<std::string, int>, FT_Face> installed;
    };

    // What the typeface needs to know of its own face beyond what JUCE's face tells.
    struct OwnFace
    {
        std::vector<juce::juce_wchar> characters;  // ascending
        FaceTraits traits;
        float heightPerEm = 1.0f;            // JUCE's unit height (ascender to descender) per em
        juce::MemoryBlock kerningBytes;      // the font file, kept only when it has kerning pairs
    };

    // Reads the face from the bytes; false when FreeType cannot open it (7.0.5's own FreeType
    // face dereferences a face it failed to open, so this is asked first).
    bool inspect (const void* data, size_t size, OwnFace& own)
    {
        auto& freeType = FreeTypeFaces::instance();
        const std::scoped_lock hold (freeType.lock);
        FT_Face face = nullptr;
        if (freeType.library == nullptr
            || FT_New_Memory_Face (freeType.library, static_cast<const FT_Byte*> (data), (FT_Long) size, 0, &face) != 0)
            return false;

        FT_UInt index = 0;
        for (auto c = FT_Get_First_Char (face, &index); index != 0; c = FT_Get_Next_Char (face, c, &index))
            own.characters.push_back ((juce::juce_wchar) c);
        std::sort (own.characters.begin(), own.characters.end());

        if (const auto* os2 = static_cast<const TT_OS2*> (FT_Get_Sfnt_Table (face, FT_SFNT_OS2)))
            own.traits.weight = os2->usWeightClass;
        own.traits.italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
        own.traits.monospaced = FT_IS_FIXED_WIDTH (face) != 0;
        if (face->ascender > face->descender && face->units_per_EM > 0)
            own.heightPerEm = (float) face->units_per_EM / (float) (face->ascender - face->descender);
        if (FT_HAS_KERNING (face))
            own.kerningBytes.replaceAll (data, size);

        FT_Done_Face (face);
        return true;
    }

    // The glyph's outline in JUCE's units (y down, baseline at 0), scaled by units per font unit.
    bool loadOutline (FT_Face face, juce::juce_wchar character, float scale, juce::Path& path, float& advance)
    {
        const auto index = FT_Get_Char_Index (face, (FT_ULong) character);
        if (index == 0
            || FT_Load_Glyph (face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING | FT_LOAD_IGNORE_TRANSFORM) != 0
            || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
            return false;

        struct Target
        {
            juce::Path& path;
            float scale;
            bool open = false;

            juce::Point<float> at (const FT_Vector* v) const { return { scale * (float) v->x, -scale * (float) v->y }; }
        } target { path, scale };

        FT_Outline_Funcs funcs {};
        funcs.move_to = [] (const FT_Vector* to, void* user)
        {
            auto& t = *static_cast<Target*> (user);
            if (t.open)
                t.path.closeSubPath();
            t.path.startNewSubPath (t.at (to));
            t.open = true;
            return 0;
        };
        funcs.line_to = [] (const FT_Vector* to, void* user)
        {
            auto& t = *static_cast<Target*> (user);
            t.path.lineTo (t.at (to));
            return 0;
        };
        funcs.conic_to = [] (const FT_Vector* control, const FT_Vector* to, void* user)
        {
            auto& t = *static_cast<Target*> (user);
            t.path.quadraticTo (t.at (control), t.at (to));
            return 0;
        };
        funcs.cubic_to = [] (const FT_Vector* control1, const FT_Vector* control2, const FT_Vector* to, void* user)
        {
            auto& t = *static_cast<Target*> (user);
            t.path.cubicTo (t.at (control1), t.at (control2), t.at (to));
            return 0;
        };

        path.clear();
        if (FT_Outline_Decompose (&face->glyph->outline, &funcs, &target) != 0)
            return false;
        if (target.open)
            path.closeSubPath();
        advance = scale * (float) face->glyph->metrics.horiAdvance;
        return true;
    }

    /*  JUCE's face of the embedded bytes, with the characters it lacks drawn from installed
        faces. Glyphs are loaded once each, as in any JUCE custom face, and drawn from this
        face's own glyph store: the face's own glyphs are copied from JUCE's face unchanged.
    */
    class FallbackTypeface final : public juce::CustomTypeface
    {
    public:
        FallbackTypeface (juce::Typeface::Ptr ownFace, OwnFace ownInfo, FallbackFinder finderIn)
            : face (std::move (ownFace)), own (std::move (ownInfo)), finder (std::move (finderIn))
        {
            setCharacteristics (face->getName(), face->getStyle(), face->getAscent(), L' ');
        }

        ~FallbackTypeface() override
        {
            if (kerningFace != nullptr)
            {
                const std::scoped_lock hold (FreeTypeFaces::instance().lock);
                FT_Done_Face (kerningFace);
            }
        }

        bool loadGlyphIfPossible (juce::juce_wchar character) override
        {
            if (! std::binary_search (own.characters.begin(), own.characters.end(), character)
                && addInstalledGlyph (character))
                return true;
            return addOwnGlyph (character);
        }

    private:
        // The face's own glyph, or what JUCE's face draws for it (its box when it lacks it).
        bool addOwnGlyph (juce::juce_wchar character)
        {
            juce::Array<int> ownGlyphs;
            juce::Array<float> offsets;
            face->getGlyphPositions (juce::String::charToString (character), ownGlyphs, offsets);
            juce::Path path;
            if (ownGlyphs.size() != 1 || offsets.size() != 2 || ! face->getOutlineForGlyph (ownGlyphs[0], path))
                return false;
            addGlyph (character, path, offsets[1]);
            addKerningPairs (character);
            return true;
        }

        // 7.0.5 applies only legacy 'kern' pairs on Linux; they are read as its own face reads them.
        void addKerningPairs (juce::juce_wchar character)
        {
            if (own.kerningBytes.isEmpty())
                return;
            auto& freeType = FreeTypeFaces::instance();
            const std::scoped_lock hold (freeType.lock);
            if (kerningFace == nullptr
                && FT_New_Memory_Face (freeType.library, static_cast<const FT_Byte*> (own.kerningBytes.getData()),
                                       (FT_Long) own.kerningBytes.getSize(), 0, &kerningFace) != 0)
            {
                kerningFace = nullptr;
                own.kerningBytes.reset();
                return;
            }

            const auto height = (float) (kerningFace->ascender - kerningFace->descender);
            const auto left = FT_Get_Char_Index (kerningFace, (FT_ULong) character);
            for (const auto next : own.characters)
            {
                FT_Vector kerning {};
                if (FT_Get_Kerning (kerningFace, left, FT_Get_Char_Index (kerningFace, (FT_ULong) next),
                                    FT_KERNING_UNSCALED, &kerning) == 0 && kerning.x != 0)
                    addKerningPair (character, next, (float) kerning.x / height);
            }
        }

        // The glyph from the installed face that drew the character before this one, if it has
        // it (so a run of one script stays in one face), else from the face the finder names.
        bool addInstalledGlyph (juce::juce_wchar character)
        {
            auto& freeType = FreeTypeFaces::instance();
            juce::Path path;
            float advance = 0.0f;
            const auto load = [&] (FT_Face installed)
            {
                return installed != nullptr
                    && loadOutline (installed, character, own.heightPerEm / (float) installed->units_per_EM, path, advance);
            };

            {
                const std::scoped_lock hold (freeType.lock);
                if (! load (lastInstalled))
                    lastInstalled = nullptr;
            }
            if (lastInstalled == nullptr)
            {
                const auto file = finder ? finder (character, own.traits) : FaceFile {};
                if (file.file == juce::File())
                    return false;
                const std::scoped_lock hold (freeType.lock);
                const auto installed = freeType.installedFace (file);
                if (! load (installed))
                    return false;
                lastInstalled = installed;
            }
            addGlyph (character, path, advance);
            return true;
        }

        juce::Typeface::Ptr face;
        OwnFace own;
        FallbackFinder finder;
        FT_Face lastInstalled = nullptr;  // owned by FreeTypeFaces
        FT_Face kerningFace = nullptr;    // over own.kerningBytes
    };
}

FaceFile findSystemFace (juce::juce_wchar character, const FaceTraits& traits)
{
    static std::mutex lock;
    const std::scoped_lock hold (lock);
    auto* config = FcConfigGetCurrent();
    if (config == nullptr)
        return {};

    auto* pattern = FcPatternCreate();
    auto* characters = FcCharSetCreate();
    FcCharSetAddChar (characters, (FcChar32) character);
    FcPatternAddCharSet (pattern, FC_CHARSET, characters);
    FcPatternAddString (pattern, FC_FAMILY, reinterpret_cast<const FcChar8*> (traits.monospaced ? "monospace" : "sans-serif"));
    FcPatternAddInteger (pattern, FC_WEIGHT, FcWeightFromOpenType (traits.weight));
    FcPatternAddInteger (pattern, FC_SLANT, traits.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool (pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute (config, pattern, FcMatchPattern);
    FcDefaultSubstitute (pattern);

    FaceFile found;
    auto result = FcResultNoMatch;
    if (auto* match = FcFontMatch (config, pattern, &result))
    {
        FcCharSet* has = nullptr;
        FcChar8* path = nullptr;
        int index = 0;
        if (FcPatternGetCharSet (match, FC_CHARSET, 0, &has) == FcResultMatch && FcCharSetHasChar (has, (FcChar32) character)
            && FcPatternGetString (match, FC_FILE, 0, &path) == FcResultMatch)
        {
            FcPatternGetInteger (match, FC_INDEX, 0, &index);
            found = { juce::File (juce::String::fromUTF8 (reinterpret_cast<const char*> (path))), index };
        }
        FcPatternDestroy (match);
    }
    FcCharSetDestroy (characters);
    FcPatternDestroy (pattern);
    return found;
}

juce::Typeface::Ptr createTypefaceFromMemory (const void* data, size_t size, const FallbackFinder& fallback)
{
    OwnFace own;
    if (! hasFontSignature (data, size) || ! inspect (data, size, own))
        return {};
    auto face = juce::Typeface::createSystemTypefaceFor (data, size);
    if (face == nullptr || face->getName().isEmpty())
        return {};
    return new FallbackTypeface (std::move (face), std::move (own), fallback);
}

#else

FaceFile findSystemFace (juce::juce_wchar, const FaceTraits&) { return {}; }

juce::Typeface::Ptr createTypefaceFromMemory (const void* data, size_t size, const FallbackFinder&)
{
    return hasFontSignature (data, size) ? juce::Typeface::createSystemTypefaceFor (data, size) : nullptr;
}

#endif

} // namespace qm::compat
