#pragma once

// A software renderer that notes every glyph it draws: the face and height of its font and
// where its baseline starts. The interface tests paint through it to see which faces a widget
// really draws with.

#include "ui/Compat.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace qm::test
{

struct DrawnGlyph
{
    juce::Typeface* face;
    std::string faceName;
    float height;
    float horizontalScale;
    juce::Point<float> origin;
    int glyph;
};

class GlyphRecorder : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    using juce::LowLevelGraphicsSoftwareRenderer::LowLevelGraphicsSoftwareRenderer;

    void drawGlyph (int glyphNumber, const juce::AffineTransform& t) override
    {
        const auto& font = getFont();
        const auto face = font.getTypefacePtr();
        glyphs.push_back ({ face.get(), (face->getName() + " " + face->getStyle()).toStdString(), font.getHeight(), font.getHorizontalScale(),
                            { t.getTranslationX(), t.getTranslationY() }, glyphNumber });
        juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyphNumber, t);
    }

    std::vector<DrawnGlyph> glyphs;
};

inline std::vector<DrawnGlyph> recordGlyphs (int w, int h, const std::function<void (juce::Graphics&)>& paint)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    GlyphRecorder recorder (image);
    {
        juce::Graphics g (recorder);
        paint (g);
    }
    return recorder.glyphs;
}

inline std::set<juce::Typeface*> facesOf (const std::vector<DrawnGlyph>& glyphs)
{
    std::set<juce::Typeface*> faces;
    for (const auto& glyph : glyphs)
        faces.insert (glyph.face);
    return faces;
}

inline std::string faceNamesOf (const std::vector<DrawnGlyph>& glyphs)
{
    std::set<std::string> names;
    for (const auto& glyph : glyphs)
        names.insert (glyph.faceName);
    std::string s;
    for (const auto& n : names)
        s += "[" + n + "] ";
    return s;
}

// Whether the glyph is the empty box its face draws for a character that neither it nor any
// installed face has; the noncharacter U+10FFFF stands for one.
inline bool isBox (const DrawnGlyph& drawn)
{
    juce::Path outline, box;
    drawn.face->getOutlineForGlyph (drawn.glyph, outline);
    drawn.face->getOutlineForGlyph (0x10FFFF, box);
    return outline.toString() == box.toString();
}

// The characters of the text drawn as boxes, for a failure message; empty when none is.
inline juce::String boxedCharacters (const std::vector<DrawnGlyph>& glyphs)
{
    juce::String boxed;
    for (const auto& g : glyphs)
        if (isBox (g))
            boxed << juce::String::charToString ((juce::juce_wchar) g.glyph);
    return boxed;
}

// Names users give their samples and presets, in the scripts the embedded faces carry and in
// some they do not. The CJK name is checked only where an installed face has its characters.
struct UserName
{
    const char* language;
    const char* utf8;
    bool needsInstalledCjkFace = false;

    juce::String text() const { return juce::String::fromUTF8 (utf8); }
    bool checkable() const { return ! needsInstalledCjkFace || qm::compat::findSystemFace (text()[0], {}).file != juce::File(); }
};

inline const std::vector<UserName>& userNames()
{
    static const std::vector<UserName> names {
        { "Polish", "Łódź ścieżka" },
        { "Czech", "Příliš žluťoučký kůň" },
        { "Turkish", "Işık İstanbul ğül" },
        { "Vietnamese", "Tiếng Việt đẹp" },
        { "Russian", "Дождь и снег" },
        { "Greek", "Καλημέρα κόσμε" },
        { "Japanese", "夢の音", true },
    };
    return names;
}

} // namespace qm::test
