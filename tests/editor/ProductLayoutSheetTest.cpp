#include "editor/SamplerHalcyraEditor.h"

#include "ui/foundation/Theme.h"
#include "ui/UiTestHelpers.h"

#include <gtest/gtest.h>

namespace
{
// The solved screen for a person to look at: the layout's own decoration, every cell outlined
// in a colour by its widget kind and named.
TEST (ProductLayoutSheet, WritesTheSolvedLayoutAsAPicture)
{
    const auto layout = sampler_halcyra::SamplerHalcyraEditor::makeEditorLayout();
    constexpr float scale = 1.5f;
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) layout.width * scale), juce::roundToInt ((float) layout.height * scale), true);
    {
        juce::Graphics g (image);
        g.fillAll (qm::theme::background);
        layout.paint (g, scale, [] (const juce::String& id) { return id != "head6"; });

        g.setFont (juce::Font (10.0f));
        for (const auto& cell : layout.cells)
        {
            const auto r = cell.bounds() * scale;
            const auto colour = cell.widgetKind == 0 ? juce::Colour (0xff7fc8ff)
                              : cell.widgetKind == 4 ? juce::Colour (0xff9aa0a6)
                              : cell.widgetKind == 7 ? qm::sectionColour (cell.colourIndex)
                                                     : juce::Colour (0xfff0c060);
            g.setColour (colour.withAlpha (0.85f));
            g.drawRect (r, 1.0f);
            g.setColour (juce::Colours::white.withAlpha (0.8f));
            // The source bar and the work area hold other cells: their names go to the bottom right.
            const auto corner = cell.widgetKind == 4 && cell.name.startsWithChar ('$') ? juce::Justification::bottomRight
                                                                                        : juce::Justification::topLeft;
            g.drawFittedText (cell.name, r.reduced (2.0f).toNearestInt(), corner, 2, 0.6f);
        }
    }

    EXPECT_TRUE (qm::test::writeContactSheet (image, "layout.png"));
}
} // namespace
