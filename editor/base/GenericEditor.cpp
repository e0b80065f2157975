/*
 * Builds one control per ranged host parameter and lays them out in a grid of fixed 104 × 122-unit
 * cells. The control type follows the parameter's class: a choice box for choice parameters, a
 * switch button for bool parameters and a knob for all others. columnsFor and designSizeFor turn
 * the control count into columns and a design size. The constructor sets these as the base's
 * design size, so the scale and resize limits follow them. layoutContent then fills the cells row
 * by row in creation order, centred across the content area.
 */
#include "editor/base/GenericEditor.h"

#include "editor/controls/Knob.h"
#include "editor/controls/ParamButton.h"
#include "editor/controls/ParamChoice.h"

namespace lumora
{

namespace
{
constexpr float cellWidth = 104.0f;
constexpr float cellHeight = 122.0f;
} // namespace

int GenericEditor::columnsFor (int n)
{
    // Examples: 3 controls give 3 columns, 6 give 4, 9 give 5, and 20 give 6.
    if (n <= 1)
        return 1;
    if (n <= 4)
        return n;
    if (n <= 8)
        return 4;
    if (n <= 10)
        return 5;
    return 6;
}

juce::Point<int> GenericEditor::designSizeFor (int n)
{
    const int c = columnsFor (n);
    // Rows round up. Example: 6 controls in 4 columns make 2 rows, width max(900, 4 × 104 + 44) =
    // 900, height 2 × 122 + 102 = 346. 0 controls give 1 column, 0 rows and height 102.
    const int r = (juce::jmax (0, n) + c - 1) / c;
    return { juce::jmax (900, (int) cellWidth * c + 44), (int) cellHeight * r + 102 };
}

GenericEditor::GenericEditor (BaseProcessor& p) : EditorBase (p)
{
    for (auto* parameter : p.getParameters())
    {
        // Parameters that are not ranged get no control.
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr)
            continue;

        const auto id = ranged->getParameterID();
        std::unique_ptr<juce::Component> control;
        // Choice parameters are tested before bool ones; every other ranged parameter becomes a
        // knob.
        if (dynamic_cast<juce::AudioParameterChoice*> (ranged) != nullptr)
            control = std::make_unique<ParamChoice> (p, id);
        else if (dynamic_cast<juce::AudioParameterBool*> (ranged) != nullptr)
            control = std::make_unique<ParamButton> (p, id);
        else
            control = std::make_unique<Knob> (p, id, juce::String());

        addAndMakeVisible (*control);
        controls.push_back (std::move (control));
    }

    const int n = (int) controls.size();
    columns = columnsFor (n);
    rows = (n + columns - 1) / columns;

    const auto size = designSizeFor (n);
    designWidth = size.x;
    designHeight = size.y;

    setResizable (true, true);
    setResizeLimits ((int) (0.6 * designWidth), (int) (0.6 * designHeight), (int) (2.5 * designWidth),
                     (int) (2.5 * designHeight));
    if (auto* limits = getConstrainer())
        limits->setFixedAspectRatio (designHeight > 0 ? (double) designWidth / (double) designHeight : 0.0);
    setSize (designWidth, designHeight);
}

GenericEditor::~GenericEditor()
{
    controls.clear();
}

void GenericEditor::layoutContent (juce::Rectangle<int> area)
{
    if (controls.empty())
        return;

    const float s = designWidth < 1 ? 1.0f : (float) getWidth() / (float) designWidth;
    const float cw = cellWidth * s;
    const float ch = cellHeight * s;
    const int inset = (int) (5.0f * s);
    const int boxWidth = juce::jmax (0, (int) cw - 2 * inset);
    const int boxHeight = juce::jmax (0, (int) ch - 2 * inset);

    // Example at s = 1, width 900, 4 columns: the grid is 416 wide and starts at x 242; a grid
    // wider than the area starts left of it.
    const float x0 = (float) area.getX() + ((float) area.getWidth() - (float) columns * cw) / 2.0f;
    const float y0 = (float) area.getY() + 16.0f * s;

    for (size_t k = 0; k < controls.size(); ++k)
    {
        const int column = (int) k % columns;
        const int row = (int) k / columns;
        const int x = (int) (x0 + (float) column * cw) + inset;
        int y = (int) (y0 + (float) row * ch) + inset;
        auto& control = *controls[k];

        // Buttons are 30 s and choice boxes 54 s high; knobs fill the box height.
        int height = boxHeight;
        if (dynamic_cast<ParamButton*> (&control) != nullptr)
            height = (int) (30.0f * s);
        else if (dynamic_cast<ParamChoice*> (&control) != nullptr)
            height = (int) (54.0f * s);
        // Centred vertically in the box: at s = 1 the box is 112 high, so a 30-high button moves
        // down 41.
        y += (boxHeight - height) / 2;
        control.setBounds (x, y, boxWidth, height);
    }
}

} // namespace lumora
