/*
 * Builds the sampler's window on the layout editor: it adds the global, per-head and lower
 * controls, wires the source bar's clicks and file drops to the processor's source picker, and
 * shows one of three pages of per-head controls at a time. A 100 ms timer and each new orbit frame
 * both read parameters and the shared view frame, dim controls that have no effect, and repaint
 * the head badges drawn over the children. The orbit and heads view share `viewState`. While the
 * editor exists it keeps the processor's `openEditorCount` raised and listens to the processor for
 * changes, which refresh the source label.
 */
#include "editor/SamplerHalcyraEditor.h"

#include "processor/HelpTexts.h"
#include "processor/SamplerHalcyraProcessor.h"
#include "processor/sources/BuiltinSources.h"
#include "ui/foundation/ComponentProperties.h"
#include "ui/foundation/Fonts.h"
#include "ui/foundation/Theme.h"

namespace sampler_halcyra
{
namespace
{
// Knob rows per head on the Play and Move pages; the Mix page uses only the first two rows.
constexpr int headCount = 6;
constexpr int headRows = 4;

// Heads are zero-based here and one-based in ids: head 0 with "-rev" gives "h1-rev".
juce::String headId (int head, const char* suffix)
{
    return "h" + juce::String (head + 1) + suffix;
}

juce::String headCell (int head)
{
    return "head" + juce::String (head + 1);
}

juce::String reverseCell (int head)
{
    return headId (head, "-rev");
}

// An unknown id reads as 0, so it counts as mode 0 or as a head that is off.
float rawValue (const lumora::BaseProcessor& processor, const juce::String& id)
{
    const auto* value = processor.apvts.getRawParameterValue (id);
    return value != nullptr ? value->load() : 0.0f;
}

bool hasAudioExtension (const juce::File& file)
{
    return file.hasFileExtension ("wav;aif;aiff;flac;ogg;mp3");
}

// The first existing file (not a folder) with an audio extension, in any letter case.
juce::String firstAudioFile (const juce::StringArray& files)
{
    for (const auto& path : files)
    {
        const juce::File file (path);
        if (file.existsAsFile() && hasAudioExtension (file))
            return path;
    }
    return {};
}
} // namespace

// The Selection starts the page bar at page 0 with three labelled pages.
SamplerHalcyraEditor::SamplerHalcyraEditor (SamplerHalcyraProcessor& owner)
    : InstrumentLayoutEditor (owner, makeEditorLayout(), &productHelpTable()),
      processor (owner),
      sourceBar (makeSourceItems()),
      viewState { &owner, {}, 0 },
      orbit (viewState, owner),
      headsView (owner, viewState),
      headPageBar (qm::layout::Selection { 0, "heads-page", { "Play", "Move", "Mix" }, 0 })
{
    qm::setHelp (orbit, "Phase orbit",
                 "Each ring is a head, one turn is one loop: the points drift in and out of phase. "
                 "The core glows with the output");
    qm::setHelp (headsView, "Heads",
                 "Top: the sample, each head's loop and read position. Bottom: the 16 s memory tape, "
                 "its write head and the heads that replay it");

    addChoiceButtons ("mode", { "Tape", "Constellation", "Memory" }, {});
    for (const auto* id : { "drift", "travel", "blend" })
        addKnob (id, parameterName (id), 0, {});
    addCombo ("key", {});
    addCombo ("scale", {});
    addKnob ("wander", "Wander", 2, {});
    addKnob ("root", "Root", 2, {});

    static constexpr const char* playIds[] = { "pos", "loop", "pitch", "level" };
    static constexpr const char* playLabels[] = { "Position", "Loop", "Pitch", "Level" };
    static constexpr const char* moveIds[] = { "speed", "travel", "drift", "blend" };
    static constexpr const char* moveLabels[] = { "Speed", "Travel", "Drift", "Blend" };
    static constexpr const char* mixIds[] = { "pan", "tone" };
    static constexpr const char* mixLabels[] = { "Pan", "Tone" };
    // All three pages place their knobs in the same `headRowCell` cells, so only `showPage` keeps
    // them from overlapping; each page's widgets are collected here for it.
    for (int head = 0; head < headCount; ++head)
    {
        addBadgeToggle (headCell (head), juce::String (head + 1), head, headId (head, "on"));
        for (int row = 0; row < headRows; ++row)
            pages[0].push_back (addKnob (headId (head, playIds[row]), playLabels[row], 2, headRowCell (head, row)));
        pages[0].push_back (addToggle (headId (head, "rev"), "Rev", reverseCell (head)));
        for (int row = 0; row < headRows; ++row)
            pages[1].push_back (addKnob (headId (head, moveIds[row]), moveLabels[row], 2, headRowCell (head, row)));
        for (int row = 0; row < 2; ++row)
            pages[2].push_back (addKnob (headId (head, mixIds[row]), mixLabels[row], 2, headRowCell (head, row)));
    }

    static constexpr const char* lowerIds[] = { "feedback", "erode", "attack", "release", "velsens", "tune", "seed" };
    static constexpr const char* lowerLabels[] = { "Feedback", "Erode", "Attack", "Release", "Velocity", "Tune", "Seed" };
    for (size_t i = 0; i < std::size (lowerIds); ++i)
        addKnob (lowerIds[i], lowerLabels[i], 2, {});
    for (const auto* id : { "wow", "tone", "spread", "space", "size", "volume" })
        addKnob (id, parameterName (id), 2, {});

    sourceBar.onClick = [this] (const juce::String& itemId) { onSourceBarClick (itemId); };
    sourceBar.isInterestedInFiles = [this] (const juce::StringArray& files) { return isInterestedInSourceDrop (files); };
    sourceBar.onFilesDropped = [this] (const juce::StringArray& files, const juce::String& itemId)
    { onSourceBarDrop (files, itemId); };
    // The clear item is optional in the bar; without it no help is set.
    if (auto* clear = sourceBar.getComponent ("clear"))
        qm::setHelp (*clear, "Clear memory", "Erase the 16 s memory tape");

    // Stored callbacks, so that source-bar clicks and the picker's menu both reach the browser
    // through one path.
    openFileBrowser = [this] { processor.sourcePicker.browse(); };
    openSourceMenu = [this] { processor.sourcePicker.showMenu (sourceBar, [this] { browseForSource(); }); };

    addCustom (sourceBar, "$source");
    addCustom (orbit, "heads-orbit");
    orbit.onNewFrame = [this] { onOrbitFrame(); };
    addCustom (headsView, "heads-view");
    makeOpaqueOnBackground (orbit);
    makeOpaqueOnBackground (headsView);
    addCustom (headPageBar, "heads-page");
    qm::setHelp (headPageBar, "Head page",
                 "Play: position, loop, pitch, level, reverse. Move: speed, travel, drift, blend. "
                 "Mix: pan and tone of each head");
    headPageBar.onSelect = [this] (int page) { onHeadPageChange (page); };
    // Hides the Move and Mix widgets that sit on top of the Play ones.
    showPage (0);

    onFileDropped = [this] (const juce::File& file, juce::Point<int> point) { onEditorFileDropped (file, point); };
    dropHighlightArea = [this] (juce::Point<int> point) { return getDropHighlightArea (point); };

    // Lowered again in the destructor, so the count stays balanced across any number of open
    // editors.
    ++processor.openEditorCount;
    processor.addChangeListener (this);
    updateSourceLabel();
    initialiseLayout (layout);
    // Runs once at once so that dimming and badges are right before the first timer tick.
    timerCallback();
    startTimer (100);
}

SamplerHalcyraEditor::~SamplerHalcyraEditor()
{
    stopTimer();
    processor.removeChangeListener (this);
    --processor.openEditorCount;
}

// A builtin index out of range is clamped, so a bad id shows the first or last name. For a file
// path, "C:\\Samples\\kick.v2.wav" splits at the last backslash into "kick.v2.wav" and loses its
// last extension to give "kick.v2"; ".wav" stays whole because the dot must come after position 0.
// Both suffixes can be added.
juce::String SamplerHalcyraEditor::sourceLabelFor (const juce::String& id, bool loading, bool missing)
{
    if (lumora::isNoneSource (id))
        return "Empty - drop audio here";

    juce::String text;
    if (id.startsWith ("builtin:"))
    {
        const auto row = juce::jlimit (0, lumora::kNumBuiltinSources - 1, lumora::builtinIndexFromId (id));
        text = lumora::builtinSources[row].name;
    }
    else
    {
        // Paths may come from either platform: a state saved elsewhere still names its file.
        const auto separator = juce::jmax (id.lastIndexOfChar ('/'), id.lastIndexOfChar ('\\'));
        const auto name = id.substring (separator + 1);
        const auto dot = name.lastIndexOfChar ('.');
        text = dot > 0 ? name.substring (0, dot) : name;
    }
    if (loading)
        text << " (loading)";
    if (missing)
        text << " (missing)";
    return text;
}

// The "src-name" item may be a button, label or combo; any other type gets no text.
void SamplerHalcyraEditor::updateSourceLabel()
{
    auto& picker = processor.sourcePicker;
    const auto text = sourceLabelFor (picker.getCurrentId(), picker.isLoading(), picker.isMissing());
    auto* component = sourceBar.getComponent ("src-name");
    if (auto* button = dynamic_cast<juce::Button*> (component))
        button->setButtonText (text);
    else if (auto* label = dynamic_cast<juce::Label*> (component))
        label->setText (text, juce::dontSendNotification);
    else if (auto* combo = dynamic_cast<juce::ComboBox*> (component))
        combo->setText (text, juce::dontSendNotification);
}

void SamplerHalcyraEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    updateSourceLabel();
}

void SamplerHalcyraEditor::setAlphaOfCell (const juce::String& cell, float alpha)
{
    // setAlpha repaints only when the value really changes.
    for (auto* control : controlsAt (cell))
        control->setAlpha (alpha);
}

void SamplerHalcyraEditor::timerCallback()
{
    // Mode is read as a float and truncated. Key, scale and wander are full strength only in mode
    // 1, feedback and erode only in mode 2.
    const auto mode = (int) rawValue (processor, "mode");
    for (const auto* cell : { "key", "scale", "wander" })
        setAlphaOfCell (cell, mode == 1 ? 1.0f : dimmedAlpha);
    for (const auto* cell : { "feedback", "erode" })
        setAlphaOfCell (cell, mode == 2 ? 1.0f : dimmedAlpha);

    for (int head = 0; head < headCount; ++head)
    {
        const auto alpha = rawValue (processor, headId (head, "on")) > 0.5f ? 1.0f : dimmedAlpha;
        for (int row = 0; row < headRows; ++row)
            setAlphaOfCell (headRowCell (head, row), alpha);
        setAlphaOfCell (reverseCell (head), alpha);
    }
    // Repaints only when the badge state has changed since the last call.
    repaintHeadRows();
}

// Bits 0 to 5 mark heads that are on; bits 8 to 13 mark heads with a marker above zero amplitude
// in the current view frame. The marker count is clamped to the array size, and a head index above
// 5 counts as head 5.
int SamplerHalcyraEditor::headMask() const
{
    int mask = 0;
    for (int head = 0; head < headCount; ++head)
        if (rawValue (processor, headId (head, "on")) > 0.5f)
            mask |= 1 << head;

    const auto& frame = viewState.frame;
    const auto count = juce::jlimit (0, (int) frame.markers.size(), frame.markerCount);
    for (int i = 0; i < count; ++i)
        if (frame.markers[(size_t) i].amplitude > 0.0f)
            mask |= 1 << (8 + juce::jmin ((int) frame.markers[(size_t) i].head, headCount - 1));

    // A sounding bit counts only where its head is on.
    return mask & ((mask & 0xff) * 257);
}

juce::Rectangle<int> SamplerHalcyraEditor::headCellPixels (int head) const
{
    return layout.boundsOf (headCell (head), getScale());
}

// Both the 100 ms timer and each orbit frame call this, so the mask comparison keeps unchanged
// badges from repainting. The area repainted is the union of the six head cells, grown by 2 px and
// clipped to the editor.
void SamplerHalcyraEditor::repaintHeadRows()
{
    const auto mask = headMask();
    if (mask == lastHeadMask)
        return;
    lastHeadMask = mask;

    juce::Rectangle<int> area;
    for (int head = 0; head < headCount; ++head)
    {
        const auto cell = headCellPixels (head);
        if (! cell.isEmpty())
            area = area.isEmpty() ? cell : area.getUnion (cell);
    }
    area = area.expanded (2).getIntersection (getLocalBounds());
    if (! area.isEmpty())
        repaint (area);
}

// The unit u is a sixteenth of the cell height after half a scale unit is trimmed from the top and
// bottom. A head that is on gets a dot whose centre is 8u from the right edge: a glow of radius 5u
// when sounding, a shadow set 0.4u lower, then the core. A head that is off gets an outline inset
// by half a pixel and its number in muted text.
void SamplerHalcyraEditor::paintHeadBadge (juce::Graphics& g, int head, int mask) const
{
    const auto scale = getScale();
    auto r = headCellPixels (head).toFloat();
    r = r.withTrimmedTop (0.5f * scale).withTrimmedBottom (0.5f * scale);
    if (r.isEmpty())
        return;
    const auto u = r.getHeight() / 16.0f;

    if ((mask & (1 << head)) != 0)
    {
        const juce::Point<float> c (r.getRight() - 8.0f * u, r.getCentreY());
        const auto colour = qm::sectionColour (head);
        const bool sounding = (mask & (1 << (head + 8))) != 0;
        if (sounding)
        {
            g.setGradientFill (juce::ColourGradient (colour.withAlpha ((juce::uint8) 0x8c), c,
                                                     colour.withAlpha ((juce::uint8) 0), c.translated (5.0f * u, 0.0f),
                                                     true));
            g.fillEllipse (juce::Rectangle<float> (10.0f * u, 10.0f * u).withCentre (c));
        }
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x73));
        g.fillEllipse (juce::Rectangle<float> (5.0f * u, 5.0f * u).withCentre (c.translated (0.0f, 0.4f * u)));
        g.setColour (sounding ? colour.interpolatedWith (qm::theme::text, 0.6f) : colour.withAlpha ((juce::uint8) 0x8c));
        g.fillEllipse (juce::Rectangle<float> (3.4f * u, 3.4f * u).withCentre (c));
        return;
    }

    const juce::Rectangle<float> outline (r.getX() + 0.5f, r.getY() + 0.5f, juce::jmax (0.0f, r.getWidth() - 1.0f),
                                          juce::jmax (0.0f, r.getHeight() - 1.0f));
    g.setColour (qm::theme::textMuted.withAlpha ((juce::uint8) 0x4c));
    g.drawRoundedRectangle (outline, 4.5f * u, juce::jmax (1.0f, 0.9f * u));
    g.setColour (qm::theme::textMuted);
    g.setFont (qm::makeFont (qm::mediumTypeface(), 11.5f * u, juce::Font::bold));
    g.drawText (juce::String (head + 1), r, juce::Justification::centred, false);
}

// The base paints first, so the badges lie over the drop highlight; heads whose cell the current
// layout lacks are skipped.
void SamplerHalcyraEditor::paintOverChildren (juce::Graphics& g)
{
    EditorBase::paintOverChildren (g);  // the drop highlight
    const auto mask = headMask();
    for (int head = 0; head < headCount; ++head)
        if (layout.findCell (headCell (head)) != nullptr)
            paintHeadBadge (g, head, mask);
}

void SamplerHalcyraEditor::showPage (int page)
{
    for (int i = 0; i < (int) pages.size(); ++i)
        for (auto* widget : pages[(size_t) i])
            widget->setVisible (i == page);
}

void SamplerHalcyraEditor::onHeadPageChange (int page)
{
    showPage (page);
}

// Selects each page in turn and fires `onSelect` so the widgets switch, runs the visitor, then
// restores the page that was shown and its visibility. `onSelect` is checked because it may be
// empty.
void SamplerHalcyraEditor::visitPages (const std::function<void()>& visitor)
{
    const auto remembered = headPageBar.getSelected();
    for (int i = 0; i < headPageBar.count; ++i)
    {
        headPageBar.setSelected (i);
        if (headPageBar.onSelect)
            headPageBar.onSelect (i);
        visitor();
    }
    headPageBar.setSelected (remembered);
    if (headPageBar.onSelect)
        headPageBar.onSelect (remembered);
}

// Both views size their drawing from `unit`, so each is repainted at the new scale.
void SamplerHalcyraEditor::scaleChanged (float scale)
{
    headsView.unit = scale;
    headsView.repaint();
    orbit.unit = scale;
    orbit.repaint();
}

// Any id not listed here, such as the name item, rescans sources and opens the menu. "clear" only
// raises the processor's request flag.
void SamplerHalcyraEditor::onSourceBarClick (const juce::String& itemId)
{
    auto& picker = processor.sourcePicker;
    if (itemId == "src-prev")
        picker.step (-1);
    else if (itemId == "src-next")
        picker.step (+1);
    else if (itemId == "src-dice")
        processor.diceSource (0);
    else if (itemId == "src-clear")
        picker.clear();
    else if (itemId == "src-load")
        openFileBrowser();
    else if (itemId == "clear")
        processor.clearMemoryRequest.exchange (true);
    else
    {
        picker.rescan();
        openSourceMenu();
    }
}

void SamplerHalcyraEditor::browseForSource()
{
    openFileBrowser();
}

// True only when at least one dropped path is an existing file with an audio extension.
bool SamplerHalcyraEditor::isInterestedInSourceDrop (const juce::StringArray& files) const
{
    return firstAudioFile (files).isNotEmpty();
}

void SamplerHalcyraEditor::onSourceBarDrop (const juce::StringArray& files, const juce::String&)
{
    const auto path = firstAudioFile (files);
    if (path.isNotEmpty())
        processor.sourcePicker.choose (path);
}

// A drop anywhere on the editor passes the path on without the extension check the source bar
// applies.
void SamplerHalcyraEditor::onEditorFileDropped (const juce::File& file, juce::Point<int>)
{
    processor.sourcePicker.choose (file.getFullPathName());
}

// The highlight always covers both views, wherever the pointer is.
juce::Rectangle<int> SamplerHalcyraEditor::getDropHighlightArea (juce::Point<int>) const
{
    return orbit.getBounds().getUnion (headsView.getBounds());
}

void SamplerHalcyraEditor::onOrbitFrame()
{
    // The heads view has no frame hook of its own: it repaints when a new frame arrives.
    headsView.repaint();
    // The badges' sounding bits come from the frame the orbit just took, so they are checked here
    // too.
    repaintHeadRows();
}

} // namespace sampler_halcyra
