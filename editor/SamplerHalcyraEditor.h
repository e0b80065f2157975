#pragma once

/*  The instrument's window: the solved product layout filled with one widget per parameter cell,
    the source bar, the orbit and heads views and the three head pages (Play, Move, Mix) that
    share one grid of head columns. Every 100 ms it dims the controls the current mode does not
    use and the rows of switched-off heads, and it marks which heads are on and sounding. The
    source bar and audio-file drops reach the processor's source picker. While the window exists
    the processor publishes view frames for it.

    Threads: message thread only. The audio thread shares only atomics with it: the open-editor
    count, the clear-memory request and the parameters' raw values, which it only reads.
*/

#include "editor/views/HeadsView.h"
#include "editor/base/InstrumentLayoutEditor.h"
#include "editor/views/PhaseOrbit.h"
#include "editor/views/ViewState.h"
#include "ui/buttons/SelectionBar.h"
#include "ui/bars/SourceBar.h"
#include "ui/layout/LayoutResult.h"
#include "ui/layout/LayoutDescription.h"

#include <array>
#include <functional>
#include <vector>

namespace sampler_halcyra
{
class SamplerHalcyraProcessor;

class SamplerHalcyraEditor : public lumora::InstrumentLayoutEditor,
                             public juce::ChangeListener,
                             public juce::Timer
{
public:
    static constexpr float dimmedAlpha = 0.55f;

    explicit SamplerHalcyraEditor (SamplerHalcyraProcessor& processor);
    ~SamplerHalcyraEditor() override;

    // The source bar's items, left to right; the layout and the source bar both ask for them.
    static std::vector<qm::layout::SourceItem> makeSourceItems();

    // The whole screen (sections, head pages, source bar, work area), solved.
    static qm::layout::Result makeEditorLayout();

    // Cell of row `row` on the head pages of head `head` (both counted from 0): "h1-row0" ...
    static juce::String headRowCell (int head, int row);

    // What the source bar shows for a source id: the built-in's name, or a file's name without
    // its folder (either separator) and extension, then " (loading)" and " (missing)".
    static juce::String sourceLabelFor (const juce::String& id, bool loading, bool missing);

    void paintOverChildren (juce::Graphics& g) override;
    void scaleChanged (float scale) override;
    void visitPages (const std::function<void()>& visitor) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;

    void updateSourceLabel();
    // Bits 0-5: head 1 to 6 is on; bits 8-13: it is on and one of its markers sounds.
    int headMask() const;
    void repaintHeadRows();
    void showPage (int page);

    void onSourceBarClick (const juce::String& itemId);
    void browseForSource();
    bool isInterestedInSourceDrop (const juce::StringArray& files) const;
    void onSourceBarDrop (const juce::StringArray& files, const juce::String& itemId);
    void onOrbitFrame();
    void onHeadPageChange (int page);
    void onEditorFileDropped (const juce::File& file, juce::Point<int> point);
    juce::Rectangle<int> getDropHighlightArea (juce::Point<int> point) const;

    // What "Load" and the source menu do; tests replace them, as neither can run headless.
    std::function<void()> openFileBrowser;
    std::function<void()> openSourceMenu;

    int lastHeadMask = -1;
    SamplerHalcyraProcessor& processor;
    qm::SourceBar sourceBar;
    ViewState viewState;
    PhaseOrbit orbit;
    HeadsView headsView;
    qm::SelectionBar headPageBar;
    std::array<std::vector<juce::Component*>, 3> pages;

private:
    void setAlphaOfCell (const juce::String& cell, float alpha);
    juce::Rectangle<int> headCellPixels (int head) const;
    void paintHeadBadge (juce::Graphics& g, int head, int mask) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SamplerHalcyraEditor)
};
} // namespace sampler_halcyra
