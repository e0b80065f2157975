#pragma once

/*  A one-line bar of controls built from source items, laid out left to right with fixed and
    flexible widths inside a card. Clicks and choices are reported by item id; it takes file
    drops and reports the item the files landed on.

    Threads: message thread only.
*/

#include "ui/layout/LayoutDescription.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace qm
{

class SourceBar : public juce::Component,
                  public juce::FileDragAndDropTarget
{
public:
    std::function<void (const juce::String& itemId)> onClick;
    std::function<void (const juce::String& itemId, int index)> onChoice;
    std::function<bool (const juce::StringArray& files)> isInterestedInFiles;
    std::function<void (const juce::StringArray& files, const juce::String& itemId)> onFilesDropped;

    explicit SourceBar (std::vector<layout::SourceItem> items);
    ~SourceBar() override;

    // The widget made for an item, or null for a spacer or an unknown id.
    juce::Component* getComponent (const juce::String& itemId) const;

    // The id of the first item whose widget contains the point, or empty.
    juce::String itemAt (juce::Point<int> position) const;

    bool isDragOver() const noexcept { return dragOver; }

    // The icon an icon item shows for its text: "dice", "close", "folder", else a plus.
    static int iconFor (const juce::String& text);

    // Lettering for a coloured label: dark on a light ground, light on a dark one.
    static juce::Colour labelTextColour (juce::Colour background);

    void paint (juce::Graphics& g) override;
    void resized() override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

private:
    std::unique_ptr<juce::Component> makeWidget (const layout::SourceItem& item);

    std::vector<layout::SourceItem> items;
    std::vector<std::unique_ptr<juce::Component>> components;  // one per item, null for a spacer
    bool dragOver = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SourceBar)
};

} // namespace qm
