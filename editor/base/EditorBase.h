#pragma once

/*  The frame every editor window of the maker's instruments shares: the look-and-feel with its
    colours, the painted background, the 36-unit header with title, subtitle and brand, the
    preset and random bars in the header, the help bar along the bottom, scaling from a design
    size, and audio-file drops whose effect the derived editor decides.

    Generic mode (after construction) places the bars by a simple header rule; initialiseLayout
    switches to layout mode for good: compact bars, the layout's size as the design size, a
    resizable window with a fixed aspect ratio, and one dice button per layout section.

    Geometry is in design units, multiplied by the scale s = width / designWidth (1 when the
    design width is below 1).

    Threads: message thread only.
*/

#include "editor/bars/PresetBar.h"
#include "editor/bars/RandomBar.h"
#include "processor/state/BaseProcessor.h"
#include "ui/bars/HelpBar.h"
#include "ui/foundation/AnimatedComponent.h"
#include "ui/lookandfeel/LumoraLookAndFeel.h"
#include "ui/buttons/SectionDice.h"
#include "ui/layout/LayoutResult.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace lumora
{

class EditorBase : public juce::AudioProcessorEditor,
                   public juce::FileDragAndDropTarget
{
public:
    // Where the header rule puts the two bars, in pixels.
    struct HeaderBars
    {
        juce::Rectangle<int> presetBar, randomBar;
    };

    static constexpr int headerUnits = 36;
    static constexpr int helpBarUnits = 26;
    static constexpr int subtitleMinWidth = 900;   // design widths from here show the subtitle
    static constexpr int fullBrandMinWidth = 680;  // design widths from here show the word mark

    explicit EditorBase (lumora::BaseProcessor& processor);
    ~EditorBase() override;

    // Switches to layout mode; the layout must outlive the editor (the dice keep a pointer).
    void initialiseLayout (const qm::layout::Result& layout);

    // The window less the header and the help bar.
    juce::Rectangle<int> getContentArea() const;

    // width / designWidth, or 1 when the design width is below 1.
    float getScale() const;

    // The width in units that decides the subtitle and the brand: the design width (the width
    // itself when there is no design width), so a resize never flips them by rounding.
    int getDesignUnitsWidth() const;

    // Pure forms of the two header rules, for the editor and its tests.
    // Generic mode: window size in pixels, scale, title width T in pixels.
    static HeaderBars genericHeaderBars (int width, int height, float scale, int titleWidth);
    // Generic mode's title width for a scale: the product title in the header font plus 40 s.
    static int genericTitleWidth (float scale);
    // Layout mode: full width F, title zone T and brand zone B in units, and the scale.
    static HeaderBars layoutHeaderBars (float fullUnits, float titleUnits, float brandUnits, float scale);
    // Layout mode's title zone and brand zone in units, with or without subtitle / word mark.
    static float layoutTitleUnits (bool withSubtitle);
    static float layoutBrandUnits (bool fullBrand);

    // The derived editor's hooks: place the content (called last in resized, but for the dice)
    // and paint it (called last in paint). What paint draws, paintContent included, is kept in
    // one picture and redrawn only when the size, the display scale or contentPaintKey changes:
    // a derived editor whose paintContent follows some state returns a key that changes with it
    // and repaints; anything that moves belongs in its children or in paintOverChildren.
    virtual void layoutContent (juce::Rectangle<int> contentArea) = 0;
    virtual void paintContent (juce::Graphics& g, juce::Rectangle<int> contentArea);
    virtual juce::int64 contentPaintKey() const { return 0; }

    // Makes an animated view, a child of this editor that no other child lies under, opaque: it
    // paints the window's background picture beneath itself, pixel for pixel as this editor would,
    // so its frames repaint neither this editor nor the host's wrapper under it.
    void makeOpaqueOnBackground (qm::AnimatedComponent& view);

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    // An existing file (not a folder) with an audio extension, in any letter case.
    static bool isAcceptedAudioFile (const juce::String& path);

    std::function<void (const juce::File&, juce::Point<int>)> onFileDropped;
    std::function<juce::Rectangle<int> (juce::Point<int>)> dropHighlightArea;
    lumora::BaseProcessor& processor;
    lumora::LookAndFeel lookAndFeel;
    lumora::PresetBar presetBar;
    lumora::RandomBar randomBar;
    qm::HelpBar helpBar;
    int designWidth = 800;
    int designHeight = 500;
    bool layoutMode = false;
    juce::Rectangle<int> dropHighlight;
    qm::SectionDice sectionDice;

private:
    bool canDiceParameter (const juce::String& parameterId) const;
    void diceSection (const juce::String& sectionId, const juce::StringArray& parameterIds);
    void drawBackgroundPicture (juce::Graphics& g);
    void paintBackground (juce::Graphics& g, float physicalScale);
    void paintHeader (juce::Graphics& g, float width, float height, float scale);

    const qm::layout::Result* diceLayout = nullptr;

    // What paint last drew, at physical pixels, and what it was drawn for.
    struct Background
    {
        juce::Image image;
        float physicalScale = 0.0f;
        int designUnits = 0;
        juce::int64 contentKey = 0;
    };
    Background background;
    std::vector<juce::Component::SafePointer<qm::AnimatedComponent>> viewsOnBackground;
    bool sweeping = false;  // a paint at a new size is under way

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorBase)
};

} // namespace lumora
