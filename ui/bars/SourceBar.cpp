/*
 * Builds a row of widgets from layout items, one widget per item. Spacers get none, but a null
 * still goes into `components`, so components[i] always belongs to items[i]. Widgets report
 * through onClick and onChoice with the item's id. resized places them left to right in design
 * units scaled to the bar's height, with fixed-width items first and the rest shared out. The bar
 * also accepts file drags and reports which item a drop landed on.
 */
#include "ui/bars/SourceBar.h"

#include "ui/buttons/ChoiceButtons.h"
#include "ui/foundation/ComponentProperties.h"
#include "ui/foundation/Fonts.h"
#include "ui/buttons/IconButton.h"
#include "ui/foundation/Painters.h"
#include "ui/foundation/Theme.h"
#include "ui/layout/Rounding.h"

#include <cmath>

namespace qm
{

namespace
{
namespace kinds = layout::widgetKinds;

// All sizes are in design units for a 40-unit-tall bar; u = height / 40 converts them to pixels.
constexpr float designHeight = 40.0f;
constexpr float margin = 8.0f;
constexpr float gap = 4.0f;
} // namespace

SourceBar::SourceBar (std::vector<layout::SourceItem> itemsIn)
    : items (std::move (itemsIn))
{
    for (const auto& item : items)
    {
        // makeWidget returns null for spacers; they still take their width in resized.
        auto widget = makeWidget (item);
        if (widget != nullptr)
        {
            widget->setName (item.id);

            if (item.kind == kinds::icon && item.text == "dice")
                setHelp (*widget, "Random source", "A random sample for this slot; the parameters stay");
            else if (item.kind == kinds::icon && item.text == "close")
                setHelp (*widget, "Empty", "Empty this slot: no sample, silence");
            else
                setHelp (*widget, item.text, {});

            addAndMakeVisible (*widget);
        }
        // Pushed even when null, to keep the indices aligned with `items`.
        components.push_back (std::move (widget));
    }
}

SourceBar::~SourceBar()
{
    // Destroys the child widgets in the body, before the other members and the juce::Component
    // base are torn down.
    components.clear();
}

int SourceBar::iconFor (const juce::String& text)
{
    if (text == "dice")
        return IconButton::dice;
    if (text == "close")
        return IconButton::cross;
    if (text == "folder")
        return IconButton::folder;
    // Any unrecognised text gets the plus icon.
    return IconButton::plus;
}

juce::Colour SourceBar::labelTextColour (juce::Colour background)
{
    const auto r = background.getFloatRed();
    const auto g = background.getFloatGreen();
    const auto b = background.getFloatBlue();
    // A weighted perceived brightness: white gives 1.0 and gets dark text, pure red gives about
    // 0.49 and keeps light text, and pure green gives about 0.83 and gets dark text.
    const auto brightness = std::sqrt (0.241f * r * r + 0.691f * g * g + 0.068f * b * b);
    return brightness > 0.55f ? juce::Colour (0xff111215) : theme::text;
}

std::unique_ptr<juce::Component> SourceBar::makeWidget (const layout::SourceItem& item)
{
    const auto id = item.id;

    if (item.kind == kinds::spacer)
        return nullptr;

    if (item.kind == kinds::tall && ! item.choices.isEmpty())
    {
        auto box = std::make_unique<juce::ComboBox>();
        // Item ids start at 1 because ComboBox treats id 0 as "nothing selected". onChange
        // subtracts 1, so choice indices start at 0 and no selection reports -1.
        for (int i = 0; i < item.choices.size(); ++i)
            box->addItem (item.choices[i], i + 1);
        box->setTextWhenNothingSelected (item.text);
        box->getProperties().set (props::boxed, true);
        box->onChange = [this, id, b = box.get()]
        {
            if (onChoice)
                onChoice (id, b->getSelectedId() - 1);
        };
        return box;
    }

    if (item.kind == kinds::icon)
    {
        auto button = std::make_unique<IconButton> (id, iconFor (item.text));
        button->onClick = [this, id]
        {
            if (onClick)
                onClick (id);
        };
        return button;
    }

    if (item.kind == kinds::label || item.kind == kinds::pageHeader)
    {
        auto label = std::make_unique<juce::Label>();
        label->setText (item.text, juce::dontSendNotification);
        label->setJustificationType (item.kind == kinds::label ? juce::Justification::centredLeft : juce::Justification::centred);
        // Labels pass clicks through to the bar.
        label->setInterceptsMouseClicks (false, false);
        if (item.kind == kinds::pageHeader)
        {
            // A negative colour index is clamped to section 0.
            const auto ground = sectionColour (juce::jmax (item.colour, 0));
            label->setColour (juce::Label::backgroundColourId, ground);
            label->setColour (juce::Label::textColourId, labelTextColour (ground));
        }
        return label;
    }

    if (item.kind == kinds::choices || item.kind == kinds::toggles)
    {
        // The second argument is true only for the toggles kind; the callback drops the bool and
        // forwards only the index.
        auto row = std::make_unique<ChoiceButtons> (item.choices, item.kind == kinds::toggles);
        row->onChange = [this, id] (int index, bool)
        {
            if (onChoice)
                onChoice (id, index);
        };
        return row;
    }

    // Every other kind, including a tall item without choices, becomes a plain text button.
    auto button = std::make_unique<juce::TextButton> (item.text);
    button->onClick = [this, id]
    {
        if (onClick)
            onClick (id);
    };
    return button;
}

// With duplicate ids, the first item that has a widget wins; spacers never match.
juce::Component* SourceBar::getComponent (const juce::String& itemId) const
{
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].id == itemId && components[i] != nullptr)
            return components[i].get();
    return nullptr;
}

juce::String SourceBar::itemAt (juce::Point<int> position) const
{
    // Positions are in the bar's coordinates. Margins, gaps and spacers return an empty id.
    for (size_t i = 0; i < items.size(); ++i)
        if (components[i] != nullptr && components[i]->getBounds().contains (position))
            return items[i].id;
    return {};
}

void SourceBar::resized()
{
    const auto h = (float) getHeight();
    // A zero height would make u zero and the division below meaningless.
    if (h < 1.0f)
        return;

    const auto u = h / designHeight;
    float fixed = gap * (float) juce::jmax ((int) items.size() - 1, 0);
    int flexibleCount = 0;
    for (const auto& item : items)
    {
        if (item.width > 0.0f)
            fixed += item.width;
        else
            ++flexibleCount;
    }
    // Example at height 40 (u = 1) and width 300, with items of width 24, 0 and 24: fixed = 2 gaps
    // × 4 + 48 = 56, so the flexible item gets 300 − 16 − 56 = 228. The max with 1 avoids dividing
    // by zero when nothing is flexible.
    const auto flexible = ((float) getWidth() / u - 2.0f * margin - fixed) / (float) juce::jmax (flexibleCount, 1);

    const auto round = [] (float v) { return (int) layout::roundHalfEven (v); };
    auto x = margin;
    for (size_t i = 0; i < items.size(); ++i)
    {
        const auto& item = items[i];
        const auto iw = item.width > 0.0f ? item.width : flexible;

        if (auto* widget = components[i].get())
        {
            const auto ih = item.kind == kinds::pageHeader ? 16.0f : 24.0f;
            // Each edge is rounded on its own and the width is taken as right minus left, so
            // neighbours line up without adding up rounding error.
            const auto left = round (x * u);
            // Widgets are 24 units tall (page headers 16), centred: a top of 8 units at u = 1.
            const auto top = round ((designHeight - ih) / 2.0f * u);
            const auto right = round ((x + iw) * u);
            widget->setBounds (left, top, right - left, round (ih * u));

            if (auto* label = dynamic_cast<juce::Label*> (widget))
                label->setFont (makeFont (regularTypeface(), (item.kind == kinds::pageHeader ? 10.5f : 12.0f) * u));
        }

        // Advances for spacers as well, so they keep their space.
        x += iw + gap;
    }
}

void SourceBar::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto u = bounds.getHeight() / designHeight;
    drawCard (g, bounds, {}, u);

    if (dragOver)
    {
        g.setColour (sectionColour (0));
        // The drag highlight is inset by one unit and clamped, so it never gets a negative size.
        g.drawRoundedRectangle (juce::Rectangle<float> (u, u, juce::jmax (bounds.getWidth() - 2.0f * u, 0.0f),
                                                        juce::jmax (bounds.getHeight() - 2.0f * u, 0.0f)),
                                4.0f * u, 1.5f * u);
    }
}

bool SourceBar::isInterestedInFileDrag (const juce::StringArray& files)
{
    // A custom predicate decides when set; otherwise any files are accepted exactly when a drop
    // handler exists.
    if (isInterestedInFiles)
        return isInterestedInFiles (files);
    return onFilesDropped != nullptr;
}

void SourceBar::fileDragEnter (const juce::StringArray&, int, int)
{
    dragOver = true;
    repaint();
}

void SourceBar::fileDragExit (const juce::StringArray&)
{
    dragOver = false;
    repaint();
}

void SourceBar::filesDropped (const juce::StringArray& files, int x, int y)
{
    dragOver = false;
    // Empty when the drop lands between widgets.
    const auto target = itemAt ({ x, y });
    if (onFilesDropped)
        onFilesDropped (files, target);
    repaint();
}

} // namespace qm
