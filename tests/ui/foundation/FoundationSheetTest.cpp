// Paints the foundation (pictures, palette, faces, painters) onto one sheet for a person to
// look at: HALCYRA_CONTACT_SHEET_DIR/foundation.png.

#include "ui/foundation/EmbeddedResources.h"
#include "ui/foundation/Fonts.h"
#include "ui/foundation/Painters.h"
#include "ui/foundation/Theme.h"
#include "ui/UiTestHelpers.h"

#include <gtest/gtest.h>

namespace
{

// Writes a muted caption in the regular face at size 13, left-aligned in a 400 by 16 box whose
// top-left corner is at x, y.
void label (juce::Graphics& g, const juce::String& text, float x, float y)
{
    g.setColour (qm::theme::textMuted);
    g.setFont (qm::makeFont (qm::regularTypeface(), 13.0f));
    g.drawText (text, juce::Rectangle<float> (x, y, 400.0f, 16.0f), juce::Justification::centredLeft, false);
}

void drawPictures (juce::Graphics& g)
{
    // An image that fails to load is skipped, but its caption is still written, so the gap on the
    // sheet shows the failure.
    if (const auto& backdrop = qm::loadImage ("backdrop_jpg", 720, 480); backdrop.isValid())
        g.drawImageAt (backdrop, 20, 30);
    label (g, "backdrop 1536 x 1024, at 720 x 480", 20, 512);

    if (const auto& field = qm::loadImage ("orbitfield_jpg", 480, 480); field.isValid())
        g.drawImageAt (field, 760, 30);
    label (g, "orbit field 768 x 768, at 480 x 480", 760, 512);

    // Each knob body is drawn into a square, 256 for the large one and 128 for the small, one
    // above the other in the right column.
    const struct { qm::EmbeddedBytes bytes; float side; float y; } knobs[] = {
        { qm::knobBodyPng(), 256.0f, 30.0f }, { qm::knobBodySmallPng(), 128.0f, 330.0f } };
    for (const auto& k : knobs)
    {
        // The embedded bytes are decoded on every pass; an image that fails to decode draws
        // nothing.
        const auto image = juce::ImageFileFormat::loadFrom (k.bytes.data, (size_t) k.bytes.size);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (image, { 1260.0f, k.y, k.side, k.side });
    }
    label (g, "knob bodies 512 and 256, at half size", 1260, 512);
}

void drawPaletteAndFaces (juce::Graphics& g)
{
    // Six section swatches, 40 wide on a 46 step, so the row ends at 20 + 5 × 46 + 40 = 290, just
    // before the caption at 300.
    for (int i = 0; i < 6; ++i)
    {
        g.setColour (qm::sectionColour (i));
        g.fillRoundedRectangle (20.0f + 46.0f * (float) i, 550.0f, 40.0f, 24.0f, 4.0f);
    }
    label (g, "section palette 0..5", 300, 554);

    const juce::Colour theme[] = { qm::theme::text, qm::theme::textSoft, qm::theme::textMuted, qm::theme::textDim,
                                   qm::theme::helpText, qm::theme::accent, qm::theme::accentLight, qm::theme::accentDeep,
                                   qm::theme::brand, qm::theme::titleWarm, qm::theme::line, qm::theme::control,
                                   qm::theme::controlEdge, qm::theme::well, qm::theme::warmGrey };
    // Fifteen theme swatches, 24 wide on a 28 step, spanning x = 20 to 20 + 14 × 28 + 24 = 436.
    for (size_t i = 0; i < std::size (theme); ++i)
    {
        g.setColour (theme[i]);
        g.fillRect (20.0f + 28.0f * (float) i, 584.0f, 24.0f, 16.0f);
    }

    // Each face writes its own name in its own font, followed by the readableLabel form of a
    // sample label.
    const struct { juce::Font font; const char* name; } faces[] = {
        { qm::displayFont (22.0f, 0), "Sora Light" }, { qm::displayFont (22.0f, 1), "Sora Regular" },
        { qm::displayFont (22.0f, 2), "Sora Medium" }, { qm::displayFont (22.0f, 3), "Sora SemiBold" },
        { qm::makeFont (qm::regularTypeface(), 20.0f), "Archivo Regular" },
        { qm::makeFont (qm::mediumTypeface(), 20.0f), "Archivo Medium" },
        { qm::makeFont (qm::italicTypeface(), 20.0f), "Archivo Italic" },
        { qm::headerFont (20.0f), "Archivo Expanded SemiBold" },
        { qm::valueFont (20.0f, false), "JetBrains Mono Regular  -12.5 dB" },
        { qm::valueFont (20.0f, true), "JetBrains Mono Medium  440.0 Hz" },
    };
    // Rows start below the swatches and step 30 per face, so ten rows end at 614 + 9 × 30 + 28 =
    // 912.
    float y = 614.0f;
    for (const auto& f : faces)
    {
        g.setColour (qm::theme::text);
        g.setFont (f.font);
        g.drawText (juce::String (f.name) + "  " + qm::readableLabel ("FILTER LFO RATE"),
                    juce::Rectangle<float> (20.0f, y, 560.0f, 28.0f), juce::Justification::centredLeft, false);
        y += 30.0f;
    }
}

void drawPainters (juce::Graphics& g)
{
    // Brand at three sizes, on the dark ground.
    qm::drawBrand (g, { 620.0f, 556.0f, 400.0f, 28.0f }, qm::theme::text, juce::Justification::left);
    qm::drawBrand (g, { 620.0f, 600.0f, 400.0f, 18.0f }, qm::theme::textSoft, juce::Justification::left);
    // The third brand gets an area only 120 wide at height 14, which shows how drawBrand cuts a
    // brand that does not fit.
    qm::drawBrand (g, { 620.0f, 630.0f, 120.0f, 14.0f }, qm::theme::textSoft, juce::Justification::left);
    label (g, "brand: 28, 18, and 14 cut to 120 wide", 1040, 560);

    // Pills: on, on hovered, off, off hovered, in each section colour.
    for (int i = 0; i < 6; ++i)
        for (int state = 0; state < 4; ++state)
            qm::drawPill (g, { 620.0f + 74.0f * (float) i, 660.0f + 34.0f * (float) state, 66.0f, 24.0f }, 6.0f,
                          qm::sectionColour (i), state < 2, state % 2 == 1, "HEAD " + juce::String (i + 1),
                          qm::makeFont (qm::mediumTypeface(), 12.0f), 1.0f);

    // A card with a title and a screen inside it, then titles that shrink.
    qm::drawCard (g, { 1080.0f, 600.0f, 480.0f, 300.0f }, "Tape heads", 1.5f);
    // The screen sits inside the card below its title strip, at the same scale of 1.5.
    qm::drawScreen (g, { 1100.0f, 650.0f, 440.0f, 150.0f }, 1.5f);
    // The last argument picks the title style, 1 here and 0 below, which the two captions name
    // warm and muted.
    qm::drawCardTitle (g, { 1100.0f, 820.0f, 220.0f, 30.0f }, "warm style, cut without ellipsis at this width", 1.5f,
                       juce::Justification::centredLeft, 1);
    qm::drawCardTitle (g, { 1100.0f, 850.0f, 120.0f, 30.0f }, "muted shrinks", 1.5f, juce::Justification::centredLeft, 0);
    // An empty title gives a card with nothing drawn in its strip.
    qm::drawCard (g, { 620.0f, 820.0f, 420.0f, 90.0f }, {}, 1.0f);
    label (g, "card without a title", 640, 855);

    // Arcs the way a knob uses them: a track, a value and a vary span.
    for (int i = 0; i < 3; ++i)
    {
        const juce::Point<float> centre (120.0f + 140.0f * (float) i, 1000.0f);
        // Angles are in radians: the track runs from -2.35 to 2.35, and the value ends 1.5, 3.0
        // and 4.5 past the start, that is at -0.85, 0.65 and 2.15.
        const float start = -2.35f, end = 2.35f, value = -2.35f + 1.5f * (float) (i + 1);
        qm::strokeArc (g, centre, 44.0f, 6.0f, start, end, qm::theme::line);
        qm::strokeArc (g, centre, 44.0f, 6.0f, start, value, qm::sectionColour (i));
        // The vary span is given end first, 0.5 either side of the value, on a wider radius
        // outside the track.
        qm::strokeArcSpan (g, centre, 52.0f, 3.0f, value + 0.5f, value - 0.5f, qm::theme::accentLight, 1.0f);
    }
    label (g, "arcs: track, value, vary span", 20, 1060);
}

TEST (ContactSheet, Foundation)
{
    // At 1090 high the sheet holds the lowest row: arc centres at 1000 with outer radius 52, and
    // the arc caption from 1060 to 1076.
    juce::Image sheet (juce::Image::ARGB, 1600, 1090, true);
    {
        // The Graphics context lives in its own scope, so it is gone before the sheet is written.
        juce::Graphics g (sheet);
        g.fillAll (qm::theme::background);
        drawPictures (g);
        drawPaletteAndFaces (g);
        drawPainters (g);
    }

    // The test passes only when writeContactSheet reports the file written.
    EXPECT_TRUE (qm::test::writeContactSheet (sheet, "foundation.png"));
}

} // namespace
