#pragma once

// A software renderer that notes every glyph it draws: the face and height of its font and
// where its baseline starts. The interface tests paint through it to see which faces a widget
// really draws with.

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
                            { t.getTranslationX(), t.getTranslationY() } });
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

} // namespace qm::test
