#pragma once

/*  The editor base of instruments laid out by the layout engine. It owns the solved layout,
    makes the parameter widgets one cell at a time (bound, helped from the product's table,
    tagged for the section dice and the help bar), places every registered widget at its cell
    whenever the window is laid out, and paints the layout's cards, page headers and captions
    under them. A cell may hold several widgets (one per page); the product shows one at a time.

    Threads: message thread only.
*/

#include "editor/base/EditorBase.h"
#include "editor/controls/Knob.h"
#include "processor/HelpTexts.h"
#include "ui/buttons/ChoiceButtons.h"
#include "ui/layout/LayoutEditor.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace lumora
{

class InstrumentLayoutEditor : public lumora::EditorBase,
                               public qm::layout::Editor
{
public:
    InstrumentLayoutEditor (lumora::BaseProcessor& processor, qm::layout::Result&& layout,
                            const std::vector<lumora::HelpEntry>* helpTable);
    ~InstrumentLayoutEditor() override;

    void layoutContent (juce::Rectangle<int> contentArea) override;
    void paintContent (juce::Graphics& g, juce::Rectangle<int> contentArea) override;
    // One bit per page header, set while its page is lit.
    juce::int64 contentPaintKey() const override;

    // Called at the end of every layoutContent with the editor's scale.
    virtual void scaleChanged (float scale);

    const qm::layout::Result& getLayout() const override { return layout; }
    void visitPages (const std::function<void()>& visitor) override;

    // The add operations: each widget ends visible, a child of the editor and registered under
    // its cell (the parameter id when the cell is empty).
    lumora::Knob* addKnob (const juce::String& parameterId, const juce::String& label, int role,
                           const juce::String& cell);
    juce::ComboBox* addCombo (const juce::String& parameterId, const juce::String& cell);
    qm::ChoiceButtons* addChoiceButtons (const juce::String& parameterId, const juce::StringArray& choices,
                                         const juce::String& cell);
    juce::Component* addToggle (const juce::String& parameterId, const juce::String& label,
                                const juce::String& cell);
    void addCustom (juce::Component& component, const juce::String& cell);

    // False only for a badge's cell while its switch is off: its page header is drawn unlit.
    bool isCellVisible (const juce::String& cell) const;

    // Every widget registered under the cell, in registration order (widgets made here only).
    std::vector<juce::Component*> controlsAt (const juce::String& cell) const;

    // The parameter's name cut to 32 characters, as help names and labels show it.
    juce::String parameterName (const juce::String& parameterId) const;

protected:
    void addBadgeToggle (const juce::String& cell, const juce::String& text, int colourIndex,
                         const juce::String& parameterId);

    qm::layout::Result layout;
    const std::vector<lumora::HelpEntry>* helpTable = nullptr;
    std::vector<std::pair<juce::String, std::unique_ptr<juce::Component>>> controls;
    std::vector<std::pair<juce::String, juce::Component*>> customViews;
    // Declared after the widget lists so that they detach before any widget goes.
    std::vector<std::unique_ptr<juce::ComboBoxParameterAttachment>> comboAttachments;
    std::vector<std::unique_ptr<juce::ButtonParameterAttachment>> buttonAttachments;
    std::map<juce::String, juce::String> toggleParameters;

private:
    juce::RangedAudioParameter& parameterFor (const juce::String& parameterId) const;
    juce::String productHelp (const juce::String& parameterId) const;
    void registerControl (std::unique_ptr<juce::Component> component, const juce::String& cell);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InstrumentLayoutEditor)
};

} // namespace lumora
