/*
 * Builds and solves the instrument's screen description. headPage makes one page per head: four
 * knob rows named through headRowCell, so callers outside this file can look up the same cell
 * names, then a reverse toggle. makeEditorLayout stacks two roots: the Motion and Harmony column
 * beside the heads section, then a row of Memory, Play and Output sections. It sets them in a Spec
 * with the source bar items and two work columns, and qm::layout::solve turns the Spec into the
 * Result.
 */
#include "editor/SamplerHalcyraEditor.h"

#include "ui/layout/LayoutSolver.h"

namespace sampler_halcyra
{
namespace
{
using qm::layout::Band;
using qm::layout::BandItem;
using qm::layout::Node;

// headRows is also the number of row cells headPage creates for each head, named row0 to row3.
constexpr int headCount = 6;
constexpr int headRows = 4;

// What the product puts in the cells of each kind.
constexpr int knob = qm::layout::widgetKinds::fill;
constexpr int combo = qm::layout::widgetKinds::tall;
constexpr int choices = qm::layout::widgetKinds::choices;
constexpr int toggle = qm::layout::widgetKinds::toggles;

// One knob cell per id, in the given order, each with the same second value 1; the memory, play
// and output bands and Harmony's second band are built here.
Band smallKnobs (std::initializer_list<const char*> ids)
{
    Band band;
    band.sizeClass = 2;
    band.widthClass = 2;
    for (auto* id : ids)
        band.items.push_back ({ id, 1, knob });
    return band;
}

// Head n's page: four rows whose knobs change with the head-page selection, then its reverse
// toggle. The cells carry no parameter id for that reason.
qm::layout::Page headPage (int head)
{
    qm::layout::Page page;
    // For head 0 this gives id "head1" and title "1"; colourIndex stays 0-based.
    page.id = "head" + juce::String (head + 1);
    page.title = juce::String (head + 1);
    page.colourIndex = head;
    page.roundHeader = true;
    for (int row = 0; row < headRows; ++row)
        page.bands.push_back (Band (2, { { SamplerHalcyraEditor::headRowCell (head, row), 1, knob } }, 2));
    // For head 0 the toggle's cell is "h1-rev", numbered from 1 like the row cells.
    page.bands.push_back (Band (3, { { "h" + juce::String (head + 1) + "-rev", 1, toggle } }, 2));
    return page;
}
} // namespace

juce::String SamplerHalcyraEditor::headRowCell (int head, int row)
{
    // Only the head is shifted to count from 1: headRowCell (0, 2) gives "h1-row2".
    return "h" + juce::String (head + 1) + "-row" + juce::String (row);
}

std::vector<qm::layout::SourceItem> SamplerHalcyraEditor::makeSourceItems()
{
    return {
        { "src-prev", "<", 8, 24.0f, 60 },
        { "src-name", "Source", 1, 220.0f, 60 },
        { "src-next", ">", 8, 24.0f, 60 },
        { "src-dice", "dice", 13, 24.0f, 60 },
        { "src-clear", "close", 13, 24.0f, 60 },
        { "src-load", "Load", 3, 64.0f, 60 },
        { "src-flex", {}, 11, 0.0f, 8 },
        { "clear", "Clear memory", 3, 110.0f, 60 },
    };
}

qm::layout::Result SamplerHalcyraEditor::makeEditorLayout()
{
    auto heads = Node::section ("heads", "Heads", {});
    heads.grow = true;
    // The six pages are pushed in head order, so page n of the heads section is head n + 1.
    heads.headerSelection = qm::layout::Selection { 0, "heads-page", { "Play", "Move", "Mix" }, 0 };
    for (int head = 0; head < headCount; ++head)
        heads.pages.push_back (headPage (head));

    const auto motion = Node::section ("motion", "Motion",
                                       { Band (3, { { "mode", 3, choices } }, 0),
                                         Band (0, { { "drift", 1, knob }, { "travel", 1, knob }, { "blend", 1, knob } }, 0) });
    const auto harmony = Node::section ("harmony", "Harmony",
                                        { Band (3, { BandItem { "key", 1, combo, "Key" }, BandItem { "scale", 2, combo, "Scale" } }, 1),
                                          smallKnobs ({ "wander", "root" }) });
    const auto memory = Node::section ("memory", "Memory", { smallKnobs ({ "feedback", "erode" }) });
    const auto play = Node::section ("play", "Play", { smallKnobs ({ "attack", "release", "velsens", "tune", "seed" }) });
    const auto output = Node::section ("output", "Output", { smallKnobs ({ "wow", "tone", "spread", "space", "size", "volume" }) });

    const auto motionAndHarmony = Node::column ({ motion, harmony });
    const auto top = Node::row ({ motionAndHarmony, heads });
    const auto bottom = Node::row ({ memory, play, output });

    qm::layout::Spec spec;
    // Order matters here: the top row comes first, the bottom row second.
    spec.roots = { top, bottom };
    spec.title = "Sampler Halcyra";
    spec.wideLeft = true;
    spec.wideRight = true;
    spec.sourceWidth = 0;
    spec.workHeight = 200;
    spec.sourceItems = makeSourceItems();
    spec.workColumns = { { 1, "heads-orbit", 0.0f, true, 0 }, { 0, "heads-view", 0.0f, false, 0 } };
    // Everything above is plain data until this call; callers get only the solved Result.
    return qm::layout::solve (spec);
}
} // namespace sampler_halcyra
