/*
 * Builds the shared editor frame. Construction adds the preset, random and help bars, and resized
 * places them by the generic or the layout header rule, gives the rest of the window to the
 * derived layoutContent and then places the dice. Painting goes through drawBackgroundPicture,
 * which keeps one physical-pixel image of backdrop, shading, header and paintContent. Views
 * registered with makeOpaqueOnBackground paint that same image beneath themselves. An image-cache
 * sweep starts at the first paint at a new size and ends in paintOverChildren. File drags count
 * only while onFileDropped is set; they draw a highlight while moving and hand the first accepted
 * audio file to that handler.
 */
#include "editor/base/EditorBase.h"

#include "ui/Compat.h"
#include "ui/foundation/ComponentProperties.h"
#include "ui/foundation/EmbeddedResources.h"
#include "ui/foundation/Fonts.h"
#include "ui/foundation/ImageCaches.h"
#include "ui/foundation/Painters.h"
#include "ui/foundation/Theme.h"

#include <algorithm>

namespace lumora
{

namespace
{
const char* const productTitle = "Halcyra";
const char* const productSubtitle = "Multi-head sampler";
const char* const genericTitle = "Sampler Halcyra";
const char* const diceHelp = "Randomize only this section, by the Random amount; undo restores it";

juce::Font titleFont (float height) { return qm::displayFont (height, 0).withExtraKerningFactor (0.3f); }
juce::Font subtitleFont (float height) { return qm::displayFont (height, 1).withExtraKerningFactor (0.26f); }

float textWidth (const juce::Font& font, const juce::String& text) { return font.getStringWidthFloat (text); }

juce::Colour withAlpha (juce::Colour colour, int alpha) { return colour.withAlpha ((juce::uint8) alpha); }
} // namespace

EditorBase::EditorBase (BaseProcessor& p)
    : juce::AudioProcessorEditor (p),
      processor (p),
      lookAndFeel (juce::Colour (p.accentColour)),
      presetBar (p),
      randomBar (p)
{
    qm::compat::makeWindowManagerAtoms();
    // The destructor sets this back to nullptr before the member lookAndFeel is destroyed, so no
    // component is left pointing at a deleted look-and-feel.
    setLookAndFeel (&lookAndFeel);
    addAndMakeVisible (presetBar);
    addAndMakeVisible (randomBar);
    qm::markOnDark (presetBar);
    qm::markOnDark (randomBar);
    // Repainted at once so the tagline shows before any hover text replaces it.
    helpBar.defaultText = processor.tagline;
    helpBar.repaint();
    addAndMakeVisible (helpBar);
}

EditorBase::~EditorBase()
{
    setLookAndFeel (nullptr);
}

float EditorBase::getScale() const
{
    // Example: design width 800 in a 1200-pixel window gives 1.5; every unit length in this file
    // is multiplied by it.
    return designWidth < 1 ? 1.0f : (float) getWidth() / (float) designWidth;
}

int EditorBase::getDesignUnitsWidth() const
{
    return designWidth < 1 ? getWidth() : designWidth;
}

juce::Rectangle<int> EditorBase::getContentArea() const
{
    const float s = getScale();
    const int top = (int) (36.0f * s);
    // Example at s = 1.5 in a 750-pixel-high window: top 54, help bar 39, height 750 - 54 - 39 =
    // 657; both subtractions clamp at 0 so a tiny window gives an empty area, not a negative one.
    const int height = juce::jmax (0, juce::jmax (0, getHeight() - top) - (int) (26.0f * s));
    return { 0, top, getWidth(), height };
}

void EditorBase::initialiseLayout (const qm::layout::Result& layout)
{
    // Set before setSize below, because setSize calls resized, which must already take the layout
    // branch.
    layoutMode = true;

    // Stored before setSize so that the resized it triggers can place the dice buttons.
    diceLayout = &layout;
    sectionDice.attach (*this, layout,
                        [this] (const juce::String& id) { return canDiceParameter (id); },
                        [this] (const juce::String& section, const juce::StringArray& ids) { diceSection (section, ids); },
                        {}, diceHelp);

    presetBar.useLayout();
    randomBar.useLayout();

    designWidth = layout.width;
    designHeight = layout.height;
    const auto w = (double) designWidth;
    const auto h = (double) designHeight;

    setResizable (true, true);
    // The window may shrink to 0.6 and grow to 2.5 times the design size; a ratio of 0 clears the
    // fixed aspect when the design height is 0.
    setResizeLimits (juce::roundToInt (0.6 * w), juce::roundToInt (0.6 * h), juce::roundToInt (2.5 * w),
                     juce::roundToInt (2.5 * h));
    if (auto* limits = getConstrainer())
        limits->setFixedAspectRatio (h > 0.0 ? w / h : 0.0);
    setSize (designWidth, designHeight);
}

bool EditorBase::canDiceParameter (const juce::String& parameterId) const
{
    return processor.isRandomizable (parameterId);
}

void EditorBase::diceSection (const juce::String&, const juce::StringArray& parameterIds)
{
    processor.randomizeSection (parameterIds);
}

void EditorBase::paintContent (juce::Graphics&, juce::Rectangle<int>) {}

//==============================================================================
int EditorBase::genericTitleWidth (float s)
{
    // The generic title's width in the header font at 15.5 s, plus 40 s of room around it.
    return (int) (textWidth (qm::headerFont (15.5f * s), genericTitle) + 40.0f * s);
}

EditorBase::HeaderBars EditorBase::genericHeaderBars (int width, int height, float s, int titleWidth)
{
    const int headerHeight = juce::jmin (height, (int) (36.0f * s));
    const float tenth = 0.3f * (float) headerHeight;
    // The brand height is 8 when 0.3 of the header is under 8, else the smaller of that and 11 s.
    const float brandHeight = tenth < 8.0f ? 8.0f : juce::jmin (11.0f * s, tenth);
    // Available is the width left after the brand and 30 s of margin, never below 0.
    const int available = juce::jmax (0, width - juce::jmin (width, (int) (30.0f * s + qm::brandWidth (brandHeight))));

    const int top = (int) (7.0f * s);
    const int barHeight = juce::jmax (0, headerHeight - 2 * top);

    const int x0 = juce::jmin (available, titleWidth);
    const int rest = available - x0;

    const int randomWidth = juce::jmin (rest, (int) (230.0f * s));
    const int gap = (int) (12.0f * s);
    // The gap shrinks to whatever is left after the random bar, so presetRoom never goes negative.
    const int presetRoom = rest - randomWidth - juce::jmin (rest - randomWidth, gap);
    const int presetWidth = juce::jmin (presetRoom, (int) (300.0f * s));

    // Example with s = 1, header 36, title 160 and available 780: rest 620, random bar 230 wide at
    // x 550, presetRoom 378, preset bar 300 wide centred in that room at x 160 + 39 = 199, both 22
    // high at y 7.
    return { { x0 + (presetRoom - presetWidth) / 2, top, presetWidth, barHeight },
             { x0 + rest - randomWidth, top, randomWidth, barHeight } };
}

float EditorBase::layoutTitleUnits (bool withSubtitle)
{
    // Measured at scale 1, so the result is in design units: the upper-case title plus 14, the
    // subtitle plus 14 when shown, and 20 more.
    float t = textWidth (titleFont (17.0f), juce::String (productTitle).toUpperCase()) + 14.0f;
    if (withSubtitle)
        t += textWidth (subtitleFont (10.0f), juce::String (productSubtitle).toUpperCase()) + 14.0f;
    return t + 20.0f;
}

float EditorBase::layoutBrandUnits (bool fullBrand)
{
    // Either the word mark at 12.5 units or the 32.2-unit mark, each with 12 units of margin on
    // both sides.
    return fullBrand ? qm::brandWidth (12.5f) + 24.0f : 56.2f;
}

EditorBase::HeaderBars EditorBase::layoutHeaderBars (float f, float t, float b, float s)
{
    const float right = f - b - 164.0f;
    const float presetWidth = juce::jmin (right - t - 8.0f, 244.0f);
    const float centred = f / 2.0f - presetWidth / 2.0f;
    // Example: f 1000, t 300, b 150 gives right 686, presetWidth 244, centred 378; t is not past
    // centred, so x is 378 (capped at 442). A title zone past the centre pushes the bar to start
    // at t instead.
    const float x = t > centred ? t : juce::jmin (right - presetWidth, centred);

    const auto px = [s] (float units) { return juce::roundToInt (units * s); };
    // A negative presetWidth, when the title and brand leave no room, becomes a zero-width bar.
    return { { px (x), px (7.0f), juce::jmax (0, px (presetWidth)), px (22.0f) },
             { px (f - b - 156.0f), px (7.0f), px (156.0f), px (22.0f) } };
}

void EditorBase::resized()
{
    const float s = getScale();
    // The header height in pixels is stored on the editor's properties under darkTop.
    getProperties().set (qm::props::darkTop, juce::roundToInt (36.0f * s));

    HeaderBars bars;
    int helpHeight = 0;
    if (layoutMode)
    {
        lookAndFeel.uiScale = s;
        lookAndFeel.useUiScale = true;

        const int units = getDesignUnitsWidth();
        // Width divided by s gives the full width in units. The title and brand zones are chosen
        // on the design width, so they match what paintHeader draws.
        bars = layoutHeaderBars ((float) getWidth() / s, layoutTitleUnits (units >= subtitleMinWidth),
                                 layoutBrandUnits (units >= fullBrandMinWidth), s);
        helpHeight = juce::jmin (getHeight(), juce::roundToInt (26.0f * s));
    }
    else
    {
        bars = genericHeaderBars (getWidth(), getHeight(), s, genericTitleWidth (s));
        helpHeight = juce::jmin (getHeight(), (int) (26.0f * s));
    }

    presetBar.setBounds (bars.presetBar);
    randomBar.setBounds (bars.randomBar);

    helpBar.scale = s;
    helpBar.repaint();
    helpBar.setBounds (0, getHeight() - helpHeight, getWidth(), helpHeight);

    layoutContent (getContentArea());

    // The dice need the layout that only initialiseLayout stores; each button is placed at its
    // cell at the current scale.
    if (layoutMode && diceLayout != nullptr)
        for (const auto& [cell, button] : sectionDice.getButtons())
            diceLayout->place (*button, cell, s);
}

//==============================================================================
void EditorBase::makeOpaqueOnBackground (qm::AnimatedComponent& view)
{
    jassert (view.getParentComponent() == this);
    view.setOpaque (true);
    // A view registered twice stays in the list once, so it gets one beneathChanged per rebuild.
    if (std::find (viewsOnBackground.begin(), viewsOnBackground.end(), &view) == viewsOnBackground.end())
        viewsOnBackground.emplace_back (&view);
    view.paintBeneath = [this, &view] (juce::Graphics& g)
    {
        // The editor's own transform, clipped to the view: the same image draw, the same pixels.
        juce::Graphics::ScopedSaveState saved (g);
        // Example: a view at (100, 40) sees the editor's pixel (100, 40) at its own (0, 0).
        g.setOrigin (-view.getPosition());
        drawBackgroundPicture (g);
    };
}

void EditorBase::paint (juce::Graphics& g)
{
    drawBackgroundPicture (g);
}

void EditorBase::drawBackgroundPicture (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // The display's pixel density, at least 1: an 800 × 500 window at density 2 is cached as 1600
    // × 1000.
    const float p = juce::jmax (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const int pw = juce::roundToInt (p * w), ph = juce::roundToInt (p * h);
    // A zero-sized window draws nothing and leaves the cached picture as it was.
    if (pw < 1 || ph < 1)
        return;

    // The backdrop, its shading, the header and the painted content fill the window with
    // gradients on every repaint of any widget; drawn once per size they cost one copy.
    const auto key = contentPaintKey();
    const int units = getDesignUnitsWidth();
    const bool newSize = background.image.getWidth() != pw || background.image.getHeight() != ph
                         || background.physicalScale != p || background.designUnits != units;
    if (newSize || background.contentKey != key)
    {
        // The first paint at a new size keeps, of the shared picture caches, what it uses.
        if (newSize && ! sweeping)
        {
            qm::startImageCacheSweep();
            sweeping = true;
        }
        background.image = {};  // the old picture goes before the new one is made
        // RGB without clearing: paintBackground fills every pixel first, so no alpha and no
        // initial clear are needed.
        background.image = juce::Image (juce::Image::RGB, pw, ph, false);
        juce::Graphics bg (background.image);
        // paintBackground then draws in window coordinates while filling the image at full
        // physical resolution.
        bg.addTransform (juce::AffineTransform::scale (p));
        paintBackground (bg, p);
        background.physicalScale = p;
        background.designUnits = units;
        background.contentKey = key;
        // Views already deleted show up as null SafePointers and are skipped.
        for (auto& view : viewsOnBackground)
            if (view != nullptr)
                view->beneathChanged();
    }

    g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
    g.setOpacity (1.0f);
    // Drawing the physical-size image into the window's logical rectangle maps it one-to-one onto
    // device pixels at density p.
    g.drawImage (background.image, { 0.0f, 0.0f, w, h }, juce::RectanglePlacement::stretchToFit);
}

void EditorBase::paintBackground (juce::Graphics& g, float p)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const float s = getScale();

    // Shows when the backdrop image is not available.
    g.fillAll (qm::theme::background);

    // Requested at the physical size so it needs no further scaling in the cached picture.
    const auto& backdrop = qm::loadImage ("backdrop_jpg", juce::roundToInt (p * w), juce::roundToInt (p * h));
    if (backdrop.isValid())
    {
        g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
        g.setOpacity (1.0f);
        g.drawImage (backdrop, { 0.0f, 0.0f, w, h }, juce::RectanglePlacement::stretchToFit);
    }

    const auto bg = qm::theme::background;
    // The shade grows more opaque from top to bottom, through stops at 28% and 55% of the height.
    juce::ColourGradient shade (withAlpha (bg, 0x2e), 0.0f, 0.0f, withAlpha (bg, 0xe6), 0.0f, h, false);
    shade.addColour (0.28, withAlpha (bg, 0x61));
    shade.addColour (0.55, withAlpha (bg, 0x9e));
    g.setGradientFill (shade);
    g.fillRect (0.0f, 0.0f, w, h);

    // The edge line is at least 1 unit thick: 1 at s = 1, 1.5 at s = 2.
    const float t = juce::jmax (1.0f, 0.75f * s);
    const auto glow = qm::theme::accentLight;
    g.setGradientFill (juce::ColourGradient (withAlpha (glow, 0x38), 0.0f, 0.0f, withAlpha (glow, 0x0a), 0.0f, h, false));
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, w, h), t);

    // The header and content come after the shading and edge, so they are drawn over them.
    paintHeader (g, w, h, s);
    paintContent (g, getContentArea());
}

void EditorBase::paintHeader (juce::Graphics& g, float w, float, float s)
{
    const float hd = juce::jmax (0.0f, 36.0f * s);
    const float t = juce::jmax (1.0f, 0.75f * s);
    const auto glow = qm::theme::accentLight;

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xa8000000), 0.0f, 0.0f, juce::Colour (0x75000000), 0.0f, hd, false));
    g.fillRect (0.0f, 0.0f, w, hd);

    // The rule along the header's lower edge fades to nothing at both ends and is stronger at 18%
    // than at 82% of the width.
    juce::ColourGradient rule (withAlpha (glow, 0), 0.0f, 0.0f, withAlpha (glow, 0), w, 0.0f, false);
    rule.addColour (0.18, withAlpha (glow, 0x4c));
    rule.addColour (0.82, withAlpha (glow, 0x1f));
    g.setGradientFill (rule);
    g.fillRect (0.0f, hd - t, w, t);

    const auto title = juce::String (productTitle).toUpperCase();
    // The title's height is capped at half the header height.
    const auto font = titleFont (juce::jmin (hd / 2.0f, 17.0f * s));
    const float titleWidth = textWidth (font, title);
    g.setFont (font);
    g.setColour (qm::theme::text);
    g.drawText (title, juce::Rectangle<float> (14.0f * s, 0.0f, titleWidth + 4.0f, hd), juce::Justification::centredLeft, false);

    // Decided on the design width, not on width / scale, which rounding puts on either side of
    // the threshold while the window is resized.
    const int units = getDesignUnitsWidth();
    if (units >= subtitleMinWidth)
    {
        const auto subtitle = juce::String (productSubtitle).toUpperCase();
        const auto small = subtitleFont (10.0f * s);
        // The subtitle starts 14 s after the title; a separator 12 s tall is centred in the header
        // 7 s to the left of it.
        const float x1 = 14.0f * s + titleWidth + 14.0f * s;
        g.setColour (withAlpha (glow, 0x40));
        g.fillRect (x1 - 7.0f * s, hd / 2.0f - 6.0f * s, t, 12.0f * s);
        g.setFont (small);
        g.setColour (qm::theme::helpText);
        g.drawText (subtitle, juce::Rectangle<float> (x1, 0.0f, textWidth (small, subtitle) + 4.0f, hd),
                    juce::Justification::centredLeft, false);
    }

    if (units >= fullBrandMinWidth)
    {
        // For a positive s, 0.42 × 36 s is 15.12 s, so the word mark is 12.5 s high.
        const float z = juce::jmin (0.42f * hd, 12.5f * s);
        const float bw = qm::brandWidth (z);
        qm::drawBrand (g, { w - 12.0f * s - bw, hd / 2.0f - z / 2.0f, bw, z }, withAlpha (qm::theme::text, 0xd1),
                       juce::Justification::centredRight);
    }
    else
    {
        // The mark is 32.2 s wide and 14 s high, centred in the header, 12 s from the right edge.
        qm::drawBrandMark (g, { w - 12.0f * s - 32.2f * s, hd / 2.0f - 7.0f * s, 32.2f * s, 14.0f * s }, qm::theme::brand);
    }
}

void EditorBase::paintOverChildren (juce::Graphics& g)
{
    // This runs after the children have painted, so images they load in this paint are among what
    // the sweep keeps.
    if (sweeping)
    {
        qm::finishImageCacheSweep();
        sweeping = false;
    }

    if (dropHighlight.getWidth() < 1 || dropHighlight.getHeight() < 1)
        return;

    const float s = getScale();
    const auto r = dropHighlight.toFloat();
    g.setColour (juce::Colour (processor.accentColour));
    // The outline is inset by s on each side, 1.5 s thick with 4 s corners, and its size never
    // goes below 0.
    g.drawRoundedRectangle (r.getX() + s, r.getY() + s, juce::jmax (0.0f, r.getWidth() - 2.0f * s),
                            juce::jmax (0.0f, r.getHeight() - 2.0f * s), 4.0f * s, 1.5f * s);
}

//==============================================================================
bool EditorBase::isAcceptedAudioFile (const juce::String& path)
{
    // juce::File expects an absolute path, so relative ones are rejected before one is built.
    if (! juce::File::isAbsolutePath (path))
        return false;
    const juce::File file (path);
    return file.existsAsFile() && file.hasFileExtension ("wav;aif;aiff;flac;ogg;mp3");
}

bool EditorBase::isInterestedInFileDrag (const juce::StringArray& files)
{
    // Without a handler no drag is accepted, so no highlight is ever drawn.
    if (onFileDropped == nullptr)
        return false;
    for (const auto& path : files)
        if (isAcceptedAudioFile (path))
            return true;
    return false;
}

void EditorBase::fileDragEnter (const juce::StringArray& files, int x, int y)
{
    fileDragMove (files, x, y);
}

void EditorBase::fileDragMove (const juce::StringArray&, int x, int y)
{
    // The derived editor may narrow the highlight to the spot under the pointer; a repaint happens
    // only when the area changes.
    const auto area = dropHighlightArea != nullptr ? dropHighlightArea ({ x, y }) : getContentArea();
    if (area != dropHighlight)
    {
        dropHighlight = area;
        repaint();
    }
}

void EditorBase::fileDragExit (const juce::StringArray&)
{
    dropHighlight = {};
    repaint();
}

void EditorBase::filesDropped (const juce::StringArray& files, int x, int y)
{
    // The highlight goes whether or not any file is accepted.
    dropHighlight = {};
    repaint();

    // Only the first accepted file is passed on; the rest are ignored.
    for (const auto& path : files)
    {
        if (isAcceptedAudioFile (path))
        {
            // Checked again, because the handler can be cleared between the drag test and the
            // drop.
            if (onFileDropped != nullptr)
                onFileDropped (juce::File (path), { x, y });
            return;
        }
    }
}

} // namespace lumora
