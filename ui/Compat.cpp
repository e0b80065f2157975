/*
 * Turns the settings a FontOptions collects into a juce::Font, adds a time stamp in seconds to
 * vblank callbacks, measures text by laying it out as glyphs, and recognises sfnt font bytes by
 * their leading tag.
 */
#include "ui/Compat.h"

#include <cstring>

namespace qm::compat
{

namespace
{
    // Used when no positive pixel height was set, including when a point height is applied
    // afterwards.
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
    // withHeight and withPointHeight each reset the other to -1. For example, pointHeight 12 makes
    // the font at 14, then gives it point height 12.
    const auto h = height > 0.0f ? height : kDefaultFontHeight;

    // A typeface comes first, then name with style, then name with style flags, then the default
    // face with flags. Style flags are ignored in the first two cases.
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
    // Only values that differ from their defaults are applied to the font.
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
                      // The clock gives milliseconds, so dividing by 1000 gives the seconds the
                      // callback expects.
                      if (cb)
                          cb (juce::Time::getMillisecondCounterHiRes() / 1000.0);
                  })
{
}

float getStringWidth (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement arrangement;
    arrangement.addLineOfText (font, text, 0.0f, 0.0f);
    // Start 0 with -1 covers every glyph, and true counts whitespace, so trailing spaces add to
    // the width.
    return arrangement.getBoundingBox (0, -1, true).getWidth();
}

bool hasFontSignature (const void* data, size_t size) noexcept
{
    if (data == nullptr || size < 12)  // an sfnt header is at least its 12-byte offset table
        return false;

    // Only the first four bytes are compared against these tags, although at least 12 bytes are
    // required.
    static constexpr char signatures[][4] = { { 0, 1, 0, 0 }, { 't', 'r', 'u', 'e' },
                                              { 'O', 'T', 'T', 'O' }, { 't', 't', 'c', 'f' } };
    for (const auto& signature : signatures)
        if (std::memcmp (data, signature, 4) == 0)
            return true;
    return false;
}

} // namespace qm::compat
