#include "ui/Compat.h"

#include <cstring>

#if JUCE_LINUX || JUCE_BSD
 #include <ft2build.h>
 #include FT_FREETYPE_H
#endif

namespace qm::compat
{

namespace
{
    constexpr float kDefaultFontHeight = 14.0f;
}

FontOptions::FontOptions (float fontHeight) : height (fontHeight) {}

FontOptions::FontOptions (float fontHeight, int flags) : styleFlags (flags), height (fontHeight) {}

FontOptions::FontOptions (const juce::String& typefaceName, float fontHeight, int flags)
    : name (typefaceName), styleFlags (flags), height (fontHeight)
{
}

FontOptions::FontOptions (const juce::String& typefaceName, const juce::String& typefaceStyle, float fontHeight)
    : name (typefaceName), style (typefaceStyle), height (fontHeight)
{
}

FontOptions::FontOptions (const juce::Typeface::Ptr& face) : typeface (face) {}

FontOptions::operator juce::Font() const
{
    const auto h = height > 0.0f ? height : kDefaultFontHeight;

    auto font = [&]
    {
        if (typeface != nullptr)
            return juce::Font (typeface).withHeight (h);
        if (name.isNotEmpty() && style.isNotEmpty())
            return juce::Font (name, style, h);
        if (name.isNotEmpty())
            return juce::Font (name, h, styleFlags);
        return juce::Font (h, styleFlags);
    }();

    if (height <= 0.0f && pointHeight > 0.0f)
        font = font.withPointHeight (pointHeight);
    if (kerning != 0.0f)
        font.setExtraKerningFactor (kerning);
    if (horizontalScale != 1.0f)
        font.setHorizontalScale (horizontalScale);
    if (underline)
        font.setUnderline (true);
    return font;
}

VBlankAttachment::VBlankAttachment (juce::Component* component, std::function<void (double)> callback)
    : attachment (component, [cb = std::move (callback)]
                  {
                      if (cb)
                          cb (juce::Time::getMillisecondCounterHiRes() / 1000.0);
                  })
{
}

float getStringWidth (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement arrangement;
    arrangement.addLineOfText (font, text, 0.0f, 0.0f);
    return arrangement.getBoundingBox (0, -1, true).getWidth();
}

bool hasFontSignature (const void* data, size_t size) noexcept
{
    if (data == nullptr || size < 12)  // an sfnt header is at least its 12-byte offset table
        return false;

    static constexpr char signatures[][4] = { { 0, 1, 0, 0 }, { 't', 'r', 'u', 'e' },
                                              { 'O', 'T', 'T', 'O' }, { 't', 't', 'c', 'f' } };
    for (const auto& signature : signatures)
        if (std::memcmp (data, signature, 4) == 0)
            return true;
    return false;
}

namespace
{
    // 7.0.5's FreeType typeface dereferences the face it failed to open, so whether FreeType
    // opens the bytes is asked first, with a library of our own.
    bool freeTypeOpens (const void* data, size_t size)
    {
       #if JUCE_LINUX || JUCE_BSD
        FT_Library library = nullptr;
        if (FT_Init_FreeType (&library) != 0)
            return false;
        FT_Face face = nullptr;
        const bool opened = FT_New_Memory_Face (library, static_cast<const FT_Byte*> (data), (FT_Long) size, 0, &face) == 0;
        if (opened)
            FT_Done_Face (face);
        FT_Done_FreeType (library);
        return opened;
       #else
        juce::ignoreUnused (data, size);
        return true;
       #endif
    }
}

juce::Typeface::Ptr createTypefaceFromMemory (const void* data, size_t size)
{
    if (! hasFontSignature (data, size) || ! freeTypeOpens (data, size))
        return {};
    auto face = juce::Typeface::createSystemTypefaceFor (data, size);
    if (face == nullptr || face->getName().isEmpty())
        return {};
    return face;
}

} // namespace qm::compat
