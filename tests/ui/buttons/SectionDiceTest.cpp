/*
 * Checks SectionDice, which adds one randomize button per layout section and gathers the parameter
 * ids to randomize from the widgets tagged into that section's cells. The fixture solves a row of
 * sections, some without dice, with only refused ids or with no widgets. It then builds widgets
 * tagged the way the layout tags them, including nested, hidden, multi-id and cell-less ones.
 * attach makes the buttons, each named by its section plus "$dice", on top of the editor. collect
 * walks the editor's widgets, and a click passes the visible ids to the callback or runs a
 * per-section override instead.
 */
#include "ui/WidgetTestSupport.h"

#include "ui/foundation/ComponentProperties.h"
#include "ui/buttons/SectionDice.h"
#include "ui/layout/LayoutSolver.h"

#include <gtest/gtest.h>

namespace
{
using qm::layout::Band;
using qm::layout::BandItem;
using qm::layout::Node;

// Kind 0 is the default. Kind 6 is given only to the toggles cell.
BandItem cell (const char* id, int kind = 0)
{
    BandItem item;
    item.id = id;
    item.widgetKind = kind;
    return item;
}

// Each section is one band of its items. dice = false keeps the section out of the buttons, though
// its ids can still be collected.
Node section (const char* id, const char* title, std::initializer_list<BandItem> items, bool dice = true)
{
    auto node = Node::section (id, title, { Band (2, items, 2) });
    node.dice = dice;
    return node;
}

// Five sections solved side by side, and one widget per cell tagged as the layout tags them.
struct Fixture
{
    Fixture()
    {
        qm::layout::Spec spec;
        spec.roots.push_back (Node::row ({
            section ("tone", "Tone", { cell ("cutoff"), cell ("reso"), cell ("toggles", 6) }),
            section ("mix", "Mix", { cell ("level"), cell ("pan") }),
            section ("fixed", "Fixed", { cell ("tune") }, false),
            section ("locked", "Locked", { cell ("seed") }),
            section ("page", "Page", { cell ("h2pos") }),
            section ("empty", "Empty", { cell ("nothing-here") }),
        }));
        result = qm::layout::solve (spec);

        for (const auto* id : { "cutoff", "reso", "level", "pan", "tune", "seed", "h2pos" })
            knob (id, id);

        // A second view of the same parameter in the same section, inside a holder.
        auto& holder = own (std::make_unique<juce::Component>());
        editor.addAndMakeVisible (holder);
        auto& extra = own (std::make_unique<juce::Slider>());
        qm::layout::tagParameterView (extra, "cutoff", "cutoff");
        holder.addAndMakeVisible (extra);

        // A row of toggles: several ids in one cell.
        auto& toggles = own (std::make_unique<juce::Component>());
        qm::layout::tagSecondaryView (toggles, { "h1on", "h2on" }, "toggles");
        editor.addAndMakeVisible (toggles);

        // Tagged with ids but no cell: it sits in the cell of its first id.
        auto& untagged = own (std::make_unique<juce::Component>());
        untagged.getProperties().set (qm::props::parameterIDs, juce::Array<juce::var> { "pan", "width" });
        editor.addAndMakeVisible (untagged);

        // Another page's widget: hidden behind its holder.
        pageHolder = &own (std::make_unique<juce::Component>());
        editor.addAndMakeVisible (*pageHolder);
        pageHolder->addAndMakeVisible (*knobs["h2pos"]);
        pageHolder->setVisible (false);
    }

    // Tags the slider with its id and cell, adds it to the editor and records it in knobs by id.
    juce::Component& knob (const juce::String& id, const juce::String& cell)
    {
        auto& slider = own (std::make_unique<juce::Slider>());
        qm::layout::tagParameterView (slider, id, cell);
        editor.addAndMakeVisible (slider);
        knobs[id] = &slider;
        return slider;
    }

    // Keeps ownership in widgets and returns a reference, which stays valid because each widget
    // lives behind its own unique_ptr.
    template <typename C>
    C& own (std::unique_ptr<C> c)
    {
        auto& ref = *c;
        widgets.push_back (std::move (c));
        return ref;
    }

    // The filter refuses only "seed", and the callback records "section: ids" for each randomize
    // request.
    void attach (qm::SectionDice::Overrides overrides = {})
    {
        dice.attach (editor, result, [] (const juce::String& id) { return id != "seed"; },
                     [this] (const juce::String& section, const juce::StringArray& ids) { calls.push_back (section + ": " + ids.joinIntoString (" ")); },
                     std::move (overrides), "Randomize only this section");
    }

    // Finds a section's button by its cell name, the section id plus "$dice". It returns nullptr
    // when that section has no button.
    juce::Button* button (const juce::String& section) const
    {
        for (const auto& [cell, b] : dice.getButtons())
            if (cell == section + "$dice")
                return dynamic_cast<juce::Button*> (b.get());
        return nullptr;
    }

    juce::StringArray buttonCells() const
    {
        juce::StringArray cells;
        for (const auto& entry : dice.getButtons())
            cells.add (entry.first);
        return cells;
    }

    juce::Component editor;
    std::vector<std::unique_ptr<juce::Component>> widgets;
    std::map<juce::String, juce::Component*> knobs;
    juce::Component* pageHolder = nullptr;
    qm::layout::Result result;
    qm::SectionDice dice;
    std::vector<juce::String> calls;
};
} // namespace

TEST (SectionDice, OneDicePerSectionWithParametersToDice)
{
    Fixture f;
    f.attach();
    // "fixed" has no dice cell, "locked" only refused ids, "empty" no widgets; the hidden page counts.
    EXPECT_EQ (f.buttonCells(), (juce::StringArray { "tone$dice", "mix$dice", "page$dice" }));

    auto* tone = f.button ("tone");
    ASSERT_NE (tone, nullptr);
    EXPECT_EQ (tone->getParentComponent(), &f.editor);
    EXPECT_TRUE (tone->isVisible());
    // The buttons are appended after every widget, in section order, so the first of three sits
    // third from the front.
    EXPECT_EQ (f.editor.getIndexOfChildComponent (tone), f.editor.getNumChildComponents() - 3) << "in front of the widgets";
    EXPECT_EQ (tone->getProperties()[qm::props::helpName].toString(), "Random Tone");
    EXPECT_EQ (tone->getProperties()[qm::props::helpText].toString(), "Randomize only this section");

    // Attaching again replaces the buttons.
    f.attach();
    EXPECT_EQ (f.buttonCells().size(), 3);
    // 12 owned widgets, less the two nested ones (the extra slider and h2pos), plus three new
    // buttons. The old buttons are gone.
    EXPECT_EQ (f.editor.getNumChildComponents(), (int) f.widgets.size() - 2 + 3);
}

TEST (SectionDice, CollectsTheIdsOfTheSectionsWidgetsInTheOrderFound)
{
    Fixture f;
    f.attach();

    struct Case
    {
        const char* section;
        bool visibleOnly;
        juce::StringArray ids;
    };
    // Ids come in child order, depth first, and each id appears once.
    const Case cases[] = {
        { "tone", true, { "cutoff", "reso", "h1on", "h2on" } },   // the second cutoff view adds nothing
        { "mix", true, { "level", "pan", "width" } },             // several ids, no cell: the first id's cell
        { "locked", false, {} },                                  // refused by the filter
        { "page", true, {} },                                     // hidden now
        { "page", false, { "h2pos" } },
        { "fixed", true, { "tune" } },                            // collectable, just no dice
        { "nowhere", false, {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ (f.dice.collect (c.section, c.visibleOnly), c.ids) << c.section;
}

TEST (SectionDice, ClickRandomizesWhatIsVisibleOrRunsTheOverride)
{
    Fixture f;
    int overrideRuns = 0;
    // Each override gives a section its help text and its action. The one for "fixed" is never
    // used, because that section has no dice.
    f.attach ({ { "empty", { "Pick a random sample", [&] { ++overrideRuns; } } },
                { "fixed", { "never shown", [&] { ++overrideRuns; } } } });
    // The override gives "empty" a button even though it has no widgets.
    EXPECT_EQ (f.buttonCells(), (juce::StringArray { "tone$dice", "mix$dice", "page$dice", "empty$dice" }));
    EXPECT_EQ (f.button ("empty")->getProperties()[qm::props::helpText].toString(), "Pick a random sample");

    uitest::click (*f.button ("tone"));
    uitest::click (*f.button ("page"));  // its widgets are hidden: nothing to do
    f.pageHolder->setVisible (true);
    uitest::click (*f.button ("page"));
    uitest::click (*f.button ("empty"));
    // The hidden page's first click made no call at all, and the override ran instead of the
    // callback.
    EXPECT_EQ (f.calls, (std::vector<juce::String> { "tone: cutoff reso h1on h2on", "page: h2pos" }));
    EXPECT_EQ (overrideRuns, 1);

    // Without a callback the buttons are made and do nothing.
    f.dice.attach (f.editor, f.result, {}, {}, {}, {});
    EXPECT_EQ (f.buttonCells().size(), 4);
    EXPECT_NE (f.button ("locked"), nullptr) << "no filter: the seed is diced too";
    uitest::click (*f.button ("tone"));
    // A click with no callback adds no call.
    EXPECT_EQ (f.calls.size(), 2u);
}
