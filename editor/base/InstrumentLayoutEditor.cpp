/*
 * Builds the widgets of an instrument editor whose layout is already solved, and keeps them in
 * step with that layout. Each add call makes one widget, binds it to its parameter, gives it help
 * text and a tag, and hands it to registerControl, which stores it under a cell name in controls.
 * addCustom keeps a borrowed component in customViews instead. layoutContent places both lists
 * through the layout at the current scale. paintContent and contentPaintKey ask isCellVisible,
 * which reads the switch parameters that addBadgeToggle records in toggleParameters.
 */
#include "editor/base/InstrumentLayoutEditor.h"

#include "ui/buttons/BadgeButton.h"
#include "ui/foundation/ComponentProperties.h"
#include "ui/knobs/KnobMetrics.h"

namespace lumora
{

InstrumentLayoutEditor::InstrumentLayoutEditor (lumora::BaseProcessor& owner, qm::layout::Result&& solved,
                                                const std::vector<lumora::HelpEntry>* table)
    : EditorBase (owner), layout (std::move (solved)), helpTable (table)
{
}

InstrumentLayoutEditor::~InstrumentLayoutEditor()
{
    // Attachments first, so that none outlives the widget it drives.
    toggleParameters.clear();
    buttonAttachments.clear();
    comboAttachments.clear();
}

juce::RangedAudioParameter& InstrumentLayoutEditor::parameterFor (const juce::String& parameterId) const
{
    // Every caller dereferences the result, so in debug builds the assertion stops at an id the
    // parameter tree does not hold.
    auto* parameter = processor.apvts.getParameter (parameterId);
    jassert (parameter != nullptr);  // the product passes only ids of its own parameter set
    return *parameter;
}

juce::String InstrumentLayoutEditor::parameterName (const juce::String& parameterId) const
{
    return parameterFor (parameterId).getName (32);
}

juce::String InstrumentLayoutEditor::productHelp (const juce::String& parameterId) const
{
    // Gives empty text when the editor was built without a help table, otherwise whatever
    // lookupHelp returns for the id.
    return helpTable != nullptr ? lumora::lookupHelp (*helpTable, parameterId) : juce::String();
}

void InstrumentLayoutEditor::registerControl (std::unique_ptr<juce::Component> component, const juce::String& cell)
{
    // addChildComponent leaves visibility as it is, so the widget is made visible first. controls
    // then owns it, and the same cell name may be registered more than once.
    component->setVisible (true);
    addChildComponent (*component);
    controls.emplace_back (cell, std::move (component));
}

lumora::Knob* InstrumentLayoutEditor::addKnob (const juce::String& parameterId, const juce::String& label, int role,
                                               const juce::String& cell)
{
    auto knob = std::make_unique<lumora::Knob> (processor, parameterId, label);
    knob->metrics = qm::knobMetrics (role);
    knob->cellMode = true;
    knob->slider.getProperties().set (qm::props::knobRole, role);
    knob->slider.setWantsKeyboardFocus (true);
    knob->slider.setMouseClickGrabsKeyboardFocus (false);
    knob->slider.setRepaintsOnMouseActivity (true);
    knob->label.setVisible (false);
    // Lays the knob out again now that cellMode and metrics are set, since its bounds logic
    // depends on both.
    knob->resized();

    const auto range = parameterFor (parameterId).getNormalisableRange();
    // A span of at least 40 counts as wide: a parameter from -24 to 24 spans 48 and is wide, one
    // from 0 to 1 is not.
    knob->wideRange = range.end - range.start >= 40.0f;

    qm::setHelp (*knob, label, productHelp (parameterId));
    // An empty cell falls back to the parameter id, so the widget is tagged and registered under
    // the same name.
    const auto name = cell.isNotEmpty() ? cell : parameterId;
    qm::layout::tagParameterView (*knob, parameterId, name);
    auto* result = knob.get();
    registerControl (std::move (knob), name);
    return result;
}

juce::ComboBox* InstrumentLayoutEditor::addCombo (const juce::String& parameterId, const juce::String& cell)
{
    auto& parameter = parameterFor (parameterId);
    auto combo = std::make_unique<juce::ComboBox>();
    combo->addItemList (parameter.getAllValueStrings(), 1);
    combo->getProperties().set (qm::props::boxed, true);
    combo->setJustificationType (juce::Justification::centred);
    // The attachment holds a reference to the combo, so it stays in comboAttachments until the
    // destructor clears it.
    comboAttachments.push_back (std::make_unique<juce::ComboBoxParameterAttachment> (parameter, *combo));

    qm::setHelp (*combo, parameter.getName (32), productHelp (parameterId));
    const auto name = cell.isNotEmpty() ? cell : parameterId;
    qm::layout::tagParameterView (*combo, parameterId, name);
    auto* result = combo.get();
    registerControl (std::move (combo), name);
    return result;
}

qm::ChoiceButtons* InstrumentLayoutEditor::addChoiceButtons (const juce::String& parameterId,
                                                             const juce::StringArray& choices,
                                                             const juce::String& cell)
{
    auto& parameter = parameterFor (parameterId);
    auto buttons = std::make_unique<qm::ChoiceButtons> (choices, false);
    const auto name = cell.isNotEmpty() ? cell : parameterId;
    buttons->attach (parameter, name);
    qm::setHelp (*buttons, parameter.getName (32), productHelp (parameterId));
    auto* result = buttons.get();
    registerControl (std::move (buttons), name);
    return result;
}

juce::Component* InstrumentLayoutEditor::addToggle (const juce::String& parameterId, const juce::String& label,
                                                    const juce::String& cell)
{
    auto& parameter = parameterFor (parameterId);
    auto toggle = std::make_unique<qm::ChoiceButtons> (juce::StringArray { label }, true);
    // Registered under the cell exactly as passed, with no fallback to the parameter id.
    toggle->attachToggle (parameter, cell);
    qm::setHelp (*toggle, parameter.getName (32), productHelp (parameterId));
    auto* result = toggle.get();
    registerControl (std::move (toggle), cell);
    return result;
}

void InstrumentLayoutEditor::addBadgeToggle (const juce::String& cell, const juce::String& text, int colourIndex,
                                             const juce::String& parameterId)
{
    auto& parameter = parameterFor (parameterId);
    auto badge = std::make_unique<qm::BadgeButton> (text, colourIndex);
    badge->setClickingTogglesState (true);
    // Starts switched on; the button attachment then sets the state from the parameter's current
    // value.
    badge->setToggleState (true, juce::dontSendNotification);
    buttonAttachments.push_back (std::make_unique<juce::ButtonParameterAttachment> (parameter, *badge));
    qm::setHelp (*badge, parameter.getName (32), productHelp (parameterId));
    qm::layout::tagParameterView (*badge, parameterId, cell);
    // A click changes whether this cell's page header is lit, and the editor paints that header,
    // so the whole editor is repainted.
    badge->onClick = [this] { repaint(); };
    // Links the cell to its switch for isCellVisible; a second badge on the same cell replaces the
    // earlier parameter.
    toggleParameters[cell] = parameterId;
    registerControl (std::move (badge), cell);
}

void InstrumentLayoutEditor::addCustom (juce::Component& component, const juce::String& cell)
{
    component.setVisible (true);
    addChildComponent (component);
    // Only a pointer is kept and the editor does not own it, so the component must stay alive as
    // long as layoutContent can place it.
    customViews.emplace_back (cell, &component);
}

void InstrumentLayoutEditor::layoutContent (juce::Rectangle<int>)
{
    // The solved layout already leaves room for the header and the bars.
    const auto scale = getScale();
    // Owned controls are placed first, then custom views; the content area argument is not used.
    for (auto& [cell, component] : controls)
        layout.place (*component, cell, scale);
    for (auto& [cell, component] : customViews)
        layout.place (*component, cell, scale);
    // Subclasses get the scale only after every widget has its new bounds.
    scaleChanged (scale);
}

void InstrumentLayoutEditor::paintContent (juce::Graphics& g, juce::Rectangle<int>)
{
    // The visibility callback lets the layout draw a switched-off badge's page header unlit.
    layout.paint (g, getScale(), [this] (const juce::String& cell) { return isCellVisible (cell); });
}

juce::int64 InstrumentLayoutEditor::contentPaintKey() const
{
    jassert (layout.pageHeaders.size() <= 63);
    juce::int64 key = 0;
    // Each header owns one bit, and only indices 0 to 62 are tracked. Example: headers 0 and 2 lit
    // and header 1 unlit give 0b101, i.e. 5.
    for (size_t i = 0; i < layout.pageHeaders.size() && i < 63; ++i)
        if (isCellVisible (layout.pageHeaders[i].id))
            key |= juce::int64 { 1 } << i;
    return key;
}

void InstrumentLayoutEditor::scaleChanged (float) {}

void InstrumentLayoutEditor::visitPages (const std::function<void()>& visitor)
{
    // There is a single page set, so the visitor runs exactly once.
    visitor();
}

bool InstrumentLayoutEditor::isCellVisible (const juce::String& cell) const
{
    const auto found = toggleParameters.find (cell);
    // A cell with no badge switch is always visible. A switch counts as on when its raw value is
    // above 0.5, and a missing parameter counts as off.
    if (found == toggleParameters.end())
        return true;
    const auto* value = processor.apvts.getRawParameterValue (found->second);
    return value != nullptr && value->load() > 0.5f;
}

std::vector<juce::Component*> InstrumentLayoutEditor::controlsAt (const juce::String& cell) const
{
    std::vector<juce::Component*> found;
    // A linear scan over owned controls in registration order; custom views are not included.
    for (const auto& [name, component] : controls)
        if (name == cell)
            found.push_back (component.get());
    return found;
}

} // namespace lumora
