/*
 * Turns a layout description into a Result of named cell rectangles. solve measures every root
 * node bottom-up: Node::measure sums children along a row or column and takes the largest value
 * across it. It then rounds the window up to multiples of 8 units and works downward: the source
 * bar and work area go under the header, and each root goes to placeNode, which recurses through
 * placeRow and placeColumn to placeSection and placeBand. Spare width and height are shared out on
 * the way down, so each level fills exactly the area it is given. Every placement appends to the
 * same Result, so cell order follows placement order, and placeSection relies on that to collect
 * its section's cells.
 */
#include "ui/layout/LayoutSolver.h"

#include "ui/Compat.h"
#include "ui/foundation/Fonts.h"
#include "ui/knobs/KnobMetrics.h"
#include "ui/layout/Rounding.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace qm::layout
{
namespace
{
// Frame and card geometry, in layout units.
constexpr float outerMargin = 12.0f;
constexpr float headerBottom = 48.0f;
constexpr float sourceBarHeight = 40.0f;
constexpr float sourceInnerMargin = 8.0f;
constexpr float sourceGap = 4.0f;
constexpr float gap = 8.0f;
constexpr float windowOverhead = 86.0f; // header 48 plus the bottom reserve of 38
constexpr float titleStrip = 24.0f;
constexpr float sectionBaseHeight = 36.0f; // title strip plus bottom margin
constexpr float sectionMargin = 12.0f;
constexpr float descriptionHeight = 48.0f;
constexpr float pageHeaderStrip = 20.0f;
constexpr float stripControlTop = 3.0f;
constexpr float stripControlHeight = 20.0f;
constexpr float diceSide = 18.0f;
constexpr float captionHeight = 14.0f;
// A section taller than its measured height by more than this gets a warning; the extra height is
// still spread between its bands.
constexpr float slackLimit = 48.0f;

// Size class given to the cells the solver makes itself, outside the knob classes 0 to 2 that
// isKnobClass accepts.
constexpr int solverSizeClass = 3;

bool isKnobClass (int sizeClass) { return sizeClass >= 0 && sizeClass <= 2; }

// The knob role whose cell a size class matches; strips line up with the medium knob.
int roleOfSizeClass (int sizeClass) { return isKnobClass (sizeClass) ? sizeClass : 1; }

// Maps a band's width class to a knob role: 0 and 2 keep their own role, and any other class uses
// role 1. The knob cell width is truncated to whole units, so a band's natural width is always an
// integer multiple of it.
int widthUnit (int widthClass)
{
    const int role = widthClass == 0 ? 0 : (widthClass == 2 ? 2 : 1);
    return (int) knobMetrics (role).cellWidth;
}

// Height of one band row: 40 for a strip, 60 for a size-class-2 row inside a page, otherwise the
// knob's full cell height. measure and the placement code must pass the same inPage flag, or band
// positions would drift from the measured section height.
float bandHeight (int sizeClass, bool inPage)
{
    if (! isKnobClass (sizeClass))
        return 40.0f;
    if (inPage && sizeClass == 2)
        return 60.0f; // page rows keep only the dial and its caption
    return knobMetrics (sizeClass).cellHeight;
}

int spanSum (const Band& band)
{
    int spans = 0;
    for (const auto& item : band.items)
        spans += item.span;
    return spans;
}

// The width a band needs with every item at its unit width; spans 1, 2 and 1 at a 50-unit width
// need 200.
int naturalWidth (const Band& band) { return spanSum (band) * widthUnit (band.widthClass); }

// The header's title is sized by a character-class estimate, not by a font, so the design size
// never depends on which fonts the machine has.
double titleEstimate (const juce::String& title)
{
    const juce::String narrow (" il.,:;'|!");
    double weight = 0.0;
    for (auto c : title.toUpperCase())
    {
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            weight += 0.66;
        else if (narrow.containsChar (c))
            weight += 0.30;
        else
            weight += 0.54;
    }
    // Worked example: "AB" weighs 1.32, times 14.04 gives about 18.5, plus 46 gives about 64.5
    // units.
    return weight * 13.0 * 1.08 + 46.0;
}

float stripTextWidth (const juce::String& text)
{
    // Unlike titleEstimate, this measures with the real regular face at 10.5, so the widths of
    // strip controls follow that font's metrics.
    return compat::getStringWidth (makeFont (regularTypeface(), 10.5f, juce::Font::plain), text);
}

void addCell (Result& result, const juce::String& name, juce::Rectangle<float> r, int sizeClass, int kind, int colour)
{
    result.cells.push_back ({ name, r.getX(), r.getY(), r.getWidth(), r.getHeight(), sizeClass, kind, colour });
}

void addSolverCell (Result& result, const juce::String& name, juce::Rectangle<float> r, int kind)
{
    addCell (result, name, r, solverSizeClass, kind, -1);
}

// Lays the bar cell across the window under the header, then its items left to right; items with a
// positive width keep it and the rest share what remains equally. Example: a 476-wide bar with
// three items, one fixed at 100, has fixed = 100 plus two 4-unit gaps = 108, so each flexible item
// gets (476 - 16 - 108) / 2 = 176.
void placeSourceBar (Result& result, const Spec& spec)
{
    const auto barWidth = (float) result.width - 2.0f * outerMargin;
    addSolverCell (result, "$source", { outerMargin, headerBottom, barWidth, sourceBarHeight }, widgetKinds::label);

    const auto count = (int) spec.sourceItems.size();
    float fixed = sourceGap * (float) std::max (count - 1, 0);
    int flexible = 0;
    for (const auto& item : spec.sourceItems)
    {
        if (item.width > 0.0f)
            fixed += item.width;
        else
            ++flexible;
    }

    // max(flexible, 1) keeps the division defined when every item has a fixed width; the result is
    // then never used.
    const float flexibleWidth = (barWidth - 2.0f * sourceInnerMargin - fixed) / (float) std::max (flexible, 1);
    float x = outerMargin + sourceInnerMargin;
    for (const auto& item : spec.sourceItems)
    {
        const float w = item.width > 0.0f ? item.width : flexibleWidth;
        // A spacer still advances x by its width plus the gap, but gets no cell.
        if (item.kind != widgetKinds::spacer)
        {
            // Page header items are 16 tall and other items 24, both centred in the 40-unit bar.
            const float h = item.kind == widgetKinds::pageHeader ? 16.0f : 24.0f;
            addSolverCell (result, item.id, { x, headerBottom + (sourceBarHeight - h) / 2.0f, w, h }, item.kind);
        }
        x += w + sourceGap;
    }
}

// Places the work area frame with the window's rounding slack added to its height, then its
// columns left to right. Square columns are as wide as that height, positive widths are kept, and
// the other columns share the rest. Returns the y at which the next block starts.
float placeWorkArea (Result& result, const Spec& spec, float y, float slack)
{
    const float height = (float) spec.workHeight + slack;
    const float areaWidth = (float) result.width - 2.0f * outerMargin;
    addSolverCell (result, "$work", { outerMargin, y, areaWidth, height }, widgetKinds::label);

    const auto count = (int) spec.workColumns.size();
    float fixed = gap * (float) std::max (count - 1, 0);
    int flexible = 0;
    for (const auto& column : spec.workColumns)
    {
        if (column.square)
            fixed += height;
        else if (column.width > 0.0f)
            fixed += column.width;
        else
            ++flexible;
    }

    float x = outerMargin;
    for (const auto& column : spec.workColumns)
    {
        const float w = column.square ? height
                                      : (column.width > 0.0f ? column.width
                                                             : (areaWidth - fixed) / (float) std::max (flexible, 1));
        addSolverCell (result, column.name, { x, y, w, height }, widgetKinds::label);
        if (column.rows >= 1)
        {
            // A column with rows gets cells named column/0, column/1 and so on, 4 units apart; a
            // height of 100 with 3 rows gives rows of (100 - 8) / 3, about 30.67.
            const float rowHeight = (height - 4.0f * (float) (column.rows - 1)) / (float) column.rows;
            for (int j = 0; j < column.rows; ++j)
                addSolverCell (result, column.name + "/" + juce::String (j),
                               { x, y + (rowHeight + 4.0f) * (float) j, w, rowHeight }, widgetKinds::label);
        }
        x += w + gap;
    }

    // Overflow is only reported; the placement above is not corrected.
    if (fixed > areaWidth)
        result.warnings.add ("Workspace narrower than its fixed parts");

    return y + height + gap;
}

// Places one section card: records it in sections, fills its body with the description and the
// bands or pages, then fills the title strip from the right. Every cell appended from firstCell on
// is listed in the section's parameterIds, except the dice cell.
void placeSection (Result& result, const Node& node, juce::Rectangle<float> area)
{
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    const auto sectionIndex = result.sections.size();
    result.sections.push_back ({ node.id, node.title, area, node.height, {}, {} });
    const auto firstCell = result.cells.size();

    // Height of the area beyond the measured height. With slack 30 and three bands, bandGap is 10:
    // the first band starts 5 below the body top, each later one starts 10 below the previous one,
    // and 5 is left at the bottom. A negative slack counts as 0.
    const float slack = h - node.height;
    if (slack > slackLimit + 0.01f)
        result.warnings.add (node.id + ": vertical slack >" + juce::String ((int) slackLimit));

    const bool paged = ! node.pages.empty();
    // A paged section takes its band count from the first page only, matching measure, which sums
    // only the first page's band heights.
    const auto bandCount = paged ? node.pages.front().bands.size() : node.bands.size();
    const float bandGap = bandCount > 0 ? std::max (slack, 0.0f) / (float) bandCount : 0.0f;

    float top = y + titleStrip;
    if (node.description.isNotEmpty())
    {
        addSolverCell (result, node.description, { x + sectionMargin, top, w - 2.0f * sectionMargin, descriptionHeight }, widgetKinds::label);
        top += descriptionHeight;
    }

    if (! paged)
    {
        float bandTop = top + bandGap / 2.0f;
        for (const auto& band : node.bands)
        {
            placeBand (result, band, x + sectionMargin, bandTop, w - 2.0f * sectionMargin, false, -1);
            bandTop += bandHeight (band.sizeClass, false) + bandGap;
        }
    }
    else
    {
        // Pages share the inner width equally, whatever width each page measured.
        const float pageWidth = (w - 2.0f * sectionMargin) / (float) node.pages.size();
        for (size_t j = 0; j < node.pages.size(); ++j)
        {
            const auto& page = node.pages[j];
            const float px = x + sectionMargin + (float) j * pageWidth;
            // A negative colour index makes the page's position its colour, so the third page gets
            // colour 2.
            const int colour = page.colourIndex < 0 ? (int) j : page.colourIndex;

            float controlsWidth = 0.0f;
            for (const auto& control : page.headerControls)
                controlsWidth += (float) control.size + 2.0f;
            // The header pill leaves 4 units on each side plus room for its controls at size + 2
            // each; two 14-unit controls on a 120-wide page leave a pill of 120 - 8 - 32 = 80.
            const float headerWidth = pageWidth - 8.0f - controlsWidth;

            const juce::Rectangle<float> header { px + 4.0f, top + 2.0f, headerWidth, 16.0f };
            addSolverCell (result, page.id, header, widgetKinds::pageHeader);
            result.pageHeaders.push_back ({ page.id, page.title, header, colour, page.roundHeader });

            float cx = px + 4.0f + headerWidth + 2.0f;
            for (const auto& control : page.headerControls)
            {
                const auto side = (float) control.size;
                addSolverCell (result, control.id, { cx, top + (pageHeaderStrip - side) / 2.0f, side, side }, widgetKinds::control);
                cx += side + 2.0f;
            }

            float bandTop = top + pageHeaderStrip + bandGap / 2.0f;
            for (const auto& band : page.bands)
            {
                // Page bands span the full page width without the section margin, and carry the
                // page's colour index into their cells.
                placeBand (result, band, px, bandTop, pageWidth, true, colour);
                bandTop += bandHeight (band.sizeClass, true) + bandGap;
            }
        }
    }

    // The title strip fills from the right: dice, then the selection, then the buttons.
    float right = x + w - sectionMargin;
    const float controlY = y + stripControlTop;
    // Index of the dice cell, so the collection loop at the end can skip it; with no dice it stays
    // empty and every cell is kept.
    std::optional<size_t> diceCell;
    if (node.dice)
    {
        right -= diceSide;
        diceCell = result.cells.size();
        addSolverCell (result, node.id + "$dice", { right, controlY, diceSide, diceSide }, widgetKinds::control);
        result.sections[sectionIndex].diceCell = node.id + "$dice";
        right -= 4.0f;
    }

    if (node.headerSelection.has_value())
    {
        float selectionWidth = 0.0f;
        for (const auto& choice : node.headerSelection->choices)
            selectionWidth += std::max (stripTextWidth (choice) + 24.0f, 16.0f);
        right -= selectionWidth;
        addSolverCell (result, node.headerSelection->id, { right, controlY, selectionWidth, stripControlHeight }, widgetKinds::selection);
        right -= 3.0f;
    }

    // Buttons are walked in reverse, so the last one in the description ends up rightmost and the
    // first leftmost.
    for (auto button = node.headerButtons.rbegin(); button != node.headerButtons.rend(); ++button)
    {
        const float buttonWidth = stripTextWidth (button->text) + 14.0f;
        right -= buttonWidth;
        addSolverCell (result, button->id, { right, controlY, buttonWidth, stripControlHeight },
                       button->isSelection ? widgetKinds::selection : widgetKinds::control);
        right -= 3.0f;
    }

    // Collects every cell placed from firstCell on: the description, page headers and their
    // controls, band items, the selection and the buttons.
    auto& ids = result.sections[sectionIndex].parameterIds;
    for (auto i = firstCell; i < result.cells.size(); ++i)
        if (diceCell != i)
            ids.add (result.cells[i].name);
}

// Lays children left to right at the row's full height, giving each its measured width plus a
// share of the spare width. When any child grows, only the growing children share; otherwise all
// of them do.
void placeRow (Result& result, const Node& node, juce::Rectangle<float> area)
{
    if (node.children.empty())
        return;

    bool growing = false;
    for (const auto& child : node.children)
        growing = growing || child.grows();

    auto shares = [growing] (const Node& child) { return ! growing || child.grows(); };

    float total = 0.0f;
    size_t last = 0;
    for (size_t i = 0; i < node.children.size(); ++i)
    {
        if (shares (node.children[i]))
        {
            total += node.children[i].width;
            last = i;
        }
    }

    // Only empty children (rows or columns with nothing in them) measure 0 wide; they share
    // nothing, and the last one takes the remainder as always.
    if (total <= 0.0f && node.children.size() > 1)
        result.warnings.add ("Row whose sharing members are all empty");

    // Spare is negative when the area is narrower than measured; children then shrink by the same
    // proportional rule.
    const float spare = area.getWidth() - node.width;
    float given = 0.0f;
    float x = area.getX();
    for (size_t i = 0; i < node.children.size(); ++i)
    {
        const auto& child = node.children[i];
        float share = 0.0f;
        if (shares (child))
        {
            // The last sharing child takes whatever rounding left over, so the shares add up to
            // spare exactly. Spare 10 over widths 100 and 200 gives the first child
            // roundHalfEven(3.33) = 3 and the last 7.
            if (i == last)
                share = spare - given;
            else if (total > 0.0f)
                share = roundHalfEven (spare * child.width / total);
            given += share;
        }
        placeNode (result, child, { x, area.getY(), child.width + share, area.getHeight() });
        x += child.width + share + gap;
    }
}

// Stacks children top to bottom at the column's full width, splitting the spare height evenly with
// rounding; the last child takes the remainder, so spare 10 over three children gives 3, 3 and 4.
void placeColumn (Result& result, const Node& node, juce::Rectangle<float> area)
{
    if (node.children.empty())
        return;

    const auto count = node.children.size();
    const float spare = area.getHeight() - node.height;
    const float extra = std::floor (spare / (float) count + 0.5f);
    float y = area.getY();
    for (size_t i = 0; i < count; ++i)
    {
        const auto& child = node.children[i];
        const float childExtra = i + 1 < count ? extra : spare - extra * (float) (count - 1);
        placeNode (result, child, { area.getX(), y, area.getWidth(), child.height + childExtra });
        y += child.height + childExtra + gap;
    }
}
} // namespace

// Fills width and height, plus pageWidth for paged sections, from the node's contents. Children
// are measured before they are summed, so one call on a root measures its whole tree.
void Node::measure()
{
    if (kind == sectionKind)
    {
        // A section's height is the 36-unit title strip and margin, the 48-unit description if
        // any, the band heights and, for pages, the 20-unit header strip. Its width is its widest
        // band plus a 12-unit margin on each side.
        float h = description.isEmpty() ? sectionBaseHeight : sectionBaseHeight + descriptionHeight;
        int widest = 0;
        if (pages.empty())
        {
            for (const auto& band : bands)
            {
                widest = std::max (widest, naturalWidth (band));
                h += bandHeight (band.sizeClass, false);
            }
            width = (float) widest;
        }
        else
        {
            // Every page is as wide as the widest band on any page, so three pages whose widest
            // band is 200 measure 600 plus the margins.
            for (const auto& page : pages)
                for (const auto& band : page.bands)
                    widest = std::max (widest, naturalWidth (band));
            pageWidth = (float) widest;
            width = (float) (widest * (int) pages.size());
            h += pageHeaderStrip;
            for (const auto& band : pages.front().bands)
                h += bandHeight (band.sizeClass, true);
        }
        width += 2.0f * sectionMargin;
        height = h;
        return;
    }

    float along = 0.0f, across = 0.0f;
    for (auto& child : children)
        child.measure();

    for (const auto& child : children)
    {
        if (kind == rowKind)
        {
            along += child.width;
            across = std::max (across, child.height);
        }
        else
        {
            along += child.height;
            across = std::max (across, child.width);
        }
    }
    // Gaps sit only between children: three children add 16 along the axis, while zero or one
    // child add nothing.
    along += gap * (float) std::max ((int) children.size() - 1, 0);

    width = kind == rowKind ? along : across;
    height = kind == rowKind ? across : along;
}

bool Node::grows() const
{
    // A node grows when its own flag is set or any descendant's is, so a row counts as growing
    // when something deep inside it does.
    return grow || std::any_of (children.begin(), children.end(), [] (const Node& child) { return child.grows(); });
}

void placeNode (Result& result, const Node& node, juce::Rectangle<float> area)
{
    switch (node.kind)
    {
        case Node::sectionKind: placeSection (result, node, area); break;
        case Node::rowKind:     placeRow (result, node, area); break;
        // Any kind other than section or row is placed as a column.
        default:                placeColumn (result, node, area); break;
    }
}

// Strip bands (non-knob size classes) start at the left and stretch their items over the width in
// proportion to span. Knob bands keep unit widths and are centred, with half the spare on each
// side. For width 300, unit 60 and spans 3, a strip item of span 2 gets 120 + 2 × 120 / 3 = 200,
// while a knob band starts 60 in.
void placeBand (Result& result, const Band& band, float x0, float y0, float width, bool inPage, int colourIndex)
{
    const bool strip = ! isKnobClass (band.sizeClass);
    const auto unit = (float) widthUnit (band.widthClass);
    const int spans = spanSum (band);
    const float spare = width - (float) spans * unit;
    const float bandH = bandHeight (band.sizeClass, inPage);
    const auto knob = knobMetrics (roleOfSizeClass (band.sizeClass));

    // A band without span units has nothing to share its width over: its items stay empty.
    if (spans <= 0)
        result.warnings.add ("Empty band at " + juce::String (x0) + ", " + juce::String (y0));

    float cursor = strip ? x0 : x0 + spare / 2.0f;
    for (const auto& item : band.items)
    {
        float w = (float) item.span * unit;
        if (strip && spans > 0)
            w += (float) item.span * spare / (float) spans;

        juce::Rectangle<float> r;
        // Fill kinds take the whole slot; other kinds are inset 4 on each side, 24 tall (26 for
        // tall), and centred in the band.
        if (item.widgetKind == widgetKinds::fill || item.widgetKind == widgetKinds::fillToo)
        {
            r = { cursor, y0, w, bandH };
        }
        else
        {
            const float controlHeight = item.widgetKind == widgetKinds::tall ? 26.0f : 24.0f;
            r = { cursor + 4.0f, y0 + (bandH - controlHeight) / 2.0f, std::max (w - 8.0f, 0.0f), controlHeight };
        }

        // Knob-aligned items, fill excepted, centre on the dial centre line of the matching knob
        // role, so they sit level with the dials in the row.
        if (item.alignToKnob && item.widgetKind != widgetKinds::fill)
            r.setY (y0 + knob.topPad + knob.diameter / 2.0f - r.getHeight() / 2.0f);

        if (item.caption.isNotEmpty())
        {
            // A captioned item without knob alignment drops to the band bottom, so the 14-unit
            // caption fits above it. An aligned item whose caption would rise above the band uses
            // the knob's own caption position instead.
            if (! item.alignToKnob)
                r.setY (y0 + bandH - r.getHeight());
            float captionY = r.getY() - captionHeight;
            if (item.alignToKnob && captionY < y0)
                captionY = y0 + knob.captionY;
            // The caption spans the whole slot, not just the inset control.
            result.captions.push_back ({ item.caption, { cursor, captionY, w, captionHeight } });
        }

        addCell (result, item.id, r, band.sizeClass, item.widgetKind, colourIndex);
        cursor += w;
    }
}

// spec is taken by value because its roots are measured in place and sourceWidth may be
// overwritten.
Result solve (Spec spec)
{
    Result result;

    if (! spec.sourceItems.empty())
    {
        // Bar width from its items: margins, gaps, fixed widths and each flexible item's minimum
        // width, rounded up.
        double needed = 2.0 * sourceInnerMargin + sourceGap * (double) (spec.sourceItems.size() - 1);
        for (const auto& item : spec.sourceItems)
            needed += item.width > 0.0f ? (double) item.width : (double) item.minWidth;
        spec.sourceWidth = (int) std::ceil (needed);
    }

    float widestRoot = 0.0f, rootHeights = 0.0f;
    for (auto& root : spec.roots)
    {
        root.measure();
        widestRoot = std::max (widestRoot, root.width);
        rootHeights += root.height;
        // A child shorter than its row root by more than 48 units gets a warning; it is still
        // stretched to the row height when placed.
        if (root.kind == Node::rowKind)
            for (const auto& child : root.children)
                if (root.height - child.height > 48.0f)
                    result.warnings.add ("Unbalanced band: " + child.id + " " + juce::String ((double) child.height)
                                         + " of " + juce::String ((double) root.height));
    }

    // Header width estimate: a left block of 198 or 120, the title estimate plus 8, an 8-unit gap,
    // and a right block of 190 or 40.
    const double headerWidth = (spec.wideLeft ? 198.0 : 120.0) + (titleEstimate (spec.title) + 8.0) + 8.0
                             + (spec.wideRight ? 190.0 : 40.0);
    const double needed = std::max ({ headerWidth, spec.sourceWidth + 24.0, (double) widestRoot + 24.0 });
    // The design width is the largest need rounded up to a multiple of 8, so 500.5 becomes 504.
    result.width = 8 * (int) std::ceil (needed / 8.0);

    const auto rootCount = (int) spec.roots.size();
    // The 86 covers the header and bottom reserve; the source bar adds its 40 plus a gap, and the
    // work area adds its height plus a gap.
    float neededHeight = windowOverhead + rootHeights + gap * (float) std::max (rootCount - 1, 0);
    if (spec.sourceWidth != 0)
        neededHeight += 48.0f;
    if (spec.workHeight != 0)
        neededHeight += (float) spec.workHeight + gap;
    result.height = 8 * (int) std::ceil (neededHeight / 8.0f);
    // Rounding slack is at least 0 and under 8: a need of 603 gives a 608 window and slack 5. The
    // slack goes to the work area when there is one, otherwise to the first root.
    const float slack = (float) result.height - neededHeight;

    // Order matters here: each block starts where the previous one ended plus a gap.
    float y = headerBottom;
    if (spec.sourceWidth != 0)
    {
        placeSourceBar (result, spec);
        y = headerBottom + sourceBarHeight + gap;
    }

    if (spec.workHeight != 0)
        y = placeWorkArea (result, spec, y, slack);

    for (int i = 0; i < rootCount; ++i)
    {
        const auto& root = spec.roots[(size_t) i];
        const float h = root.height + (i == 0 && spec.workHeight == 0 ? slack : 0.0f);
        placeNode (result, root, { outerMargin, y, (float) result.width - 2.0f * outerMargin, h });
        y += h + gap;
    }

    return result;
}
} // namespace qm::layout
