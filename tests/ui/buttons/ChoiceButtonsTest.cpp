#include "ui/WidgetTestSupport.h"

#include "ui/buttons/BadgeButton.h"
#include "ui/buttons/ChoiceButtons.h"
#include "ui/foundation/ComponentProperties.h"
#include "ui/buttons/SelectionBar.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using uitest::click;

// Reads the toggle state of each button in index order, so the lighting of a whole row compares as
// one vector.
std::vector<bool> lit (const qm::ChoiceButtons& row)
{
    std::vector<bool> states;
    for (int i = 0; i < row.getNumButtons(); ++i)
        states.push_back (row.getButton (i)->getToggleState());
    return states;
}

// Records each onChange call as an (index, on) pair, in call order.
struct Changes
{
    explicit Changes (qm::ChoiceButtons& row)
    {
        // The lambda captures this, so a Changes must stay where it is for as long as the row can
        // fire.
        row.onChange = [this] (int index, bool on) { seen.emplace_back (index, on); };
    }
    std::vector<std::pair<int, bool>> seen;
};

const juce::StringArray modes { "Tape", "Constellation", "Memory" };
} // namespace

TEST (ChoiceButtons, RowIsOneSegmentedControlOfCompactButtons)
{
    // Exclusive row: before any binding the first choice is the one lit.
    qm::ChoiceButtons row (modes, false);
    EXPECT_EQ (lit (row), (std::vector<bool> { true, false, false }));
    // Only inner edges are connected, so the two outer corners of the segmented control stay
    // unjoined.
    EXPECT_EQ (row.getButton (0)->getConnectedEdgeFlags(), juce::Button::ConnectedOnRight);
    EXPECT_EQ (row.getButton (1)->getConnectedEdgeFlags(), juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    EXPECT_EQ (row.getButton (2)->getConnectedEdgeFlags(), juce::Button::ConnectedOnLeft);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE ((bool) row.getButton (i)->getProperties()[qm::props::compactChoice]);
        EXPECT_TRUE (row.getButton (i)->getClickingTogglesState());
    }

    // An independent row starts with every switch off, and it reports no value while nothing is
    // attached.
    qm::ChoiceButtons independent (modes, true);
    EXPECT_EQ (lit (independent), (std::vector<bool> { false, false, false }));
    EXPECT_FALSE (independent.getValue ("mode").has_value());
}

TEST (ChoiceButtons, ButtonsShareTheWidthRoundedToWholePixels)
{
    struct Case
    {
        int buttons, width;
        std::vector<int> xs, widths;
    };
    // Pixel edges are rounded from the exact shares. For 3 in 100 the edges are 0, 33.3→33,
    // 66.7→67 and 100, which gives widths 33, 34 and 33 that still sum to 100.
    const Case cases[] = {
        { 5, 100, { 0, 20, 40, 60, 80 }, { 20, 20, 20, 20, 20 } },
        { 3, 100, { 0, 33, 67 }, { 33, 34, 33 } },
        { 1, 57, { 0 }, { 57 } },
    };
    for (const auto& c : cases)
    {
        juce::StringArray choices;
        for (int i = 0; i < c.buttons; ++i)
            choices.add (juce::String (i));
        qm::ChoiceButtons row (choices, false);
        row.setSize (c.width, 24);
        for (int i = 0; i < c.buttons; ++i)
        {
            EXPECT_EQ (row.getButton (i)->getX(), c.xs[(size_t) i]) << c.buttons << " in " << c.width;
            EXPECT_EQ (row.getButton (i)->getWidth(), c.widths[(size_t) i]) << c.buttons << " in " << c.width;
            EXPECT_EQ (row.getButton (i)->getHeight(), 24);
        }
    }
}

TEST (ChoiceButtons, ExclusiveRowFollowsItsParameterBothWays)
{
    uitest::TestProcessor processor;
    // The parameter is moved before the row is bound, so the row must read the current choice when
    // it attaches.
    processor.automate ("mode", 1.0f);

    qm::ChoiceButtons row (modes, false);
    Changes changes (row);
    // An empty cell argument still yields "mode" as the layout cell (checked below).
    row.attach (processor.parameter ("mode"), "");
    EXPECT_EQ (lit (row), (std::vector<bool> { false, true, false })) << "shows the current choice at once";
    EXPECT_EQ (row.getProperties()[qm::props::parameterID].toString(), "mode");
    EXPECT_EQ (row.getProperties()[qm::props::layoutCell].toString(), "mode");
    EXPECT_EQ ((int) row.getProperties()[qm::props::choiceValue], 1);

    {
        // The log lives only in this block, so only the first click's gesture is recorded.
        uitest::ParameterLog log (processor.parameter ("mode"));
        click (*row.getButton (2));
        EXPECT_EQ (lit (row), (std::vector<bool> { false, false, true }));
        EXPECT_EQ (processor.parameter ("mode").convertFrom0to1 (processor.parameter ("mode").getValue()), 2.0f);
        // One click is one begin/end gesture with a single value. The logged value is normalised:
        // index 2, the last of three choices, is 1.00.
        EXPECT_EQ (log.events, (std::vector<juce::String> { "begin", "value 1.00", "end" }));
    }

    // The lit button stays lit when clicked again.
    click (*row.getButton (2));
    EXPECT_EQ (lit (row), (std::vector<bool> { false, false, true }));
    // onChange fires on every click, even when the choice does not change.
    EXPECT_EQ (changes.seen, (std::vector<std::pair<int, bool>> { { 2, true }, { 2, true } }));

    // The host moves the choice, on its own thread and on ours: the row follows, quietly.
    std::thread host ([&] { processor.automate ("mode", 0.0f); });
    host.join();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (lit (row), (std::vector<bool> { true, false, false }));
    // Automation on the message thread updates the row at once, with no loop needed.
    processor.automate ("mode", 1.0f);
    EXPECT_EQ (lit (row), (std::vector<bool> { false, true, false }));
    EXPECT_EQ (row.getValue ("mode"), 1);
    // Still only the two clicks: changes that come from the parameter never call onChange on an
    // exclusive row.
    EXPECT_EQ (changes.seen.size(), 2u);
}

TEST (ChoiceButtons, IndependentRowTogglesItsSwitchAndReportsOutsideChanges)
{
    uitest::TestProcessor processor;
    qm::ChoiceButtons row (juce::StringArray { "On" }, true);
    Changes changes (row);
    // A toggle binding takes its layout cell from the argument and stores the ids as a list.
    row.attachToggle (processor.parameter ("h2on"), "h2-row0");
    EXPECT_EQ (lit (row), (std::vector<bool> { false }));
    EXPECT_EQ (row.getProperties()[qm::props::layoutCell].toString(), "h2-row0");
    EXPECT_EQ (row.getProperties()[qm::props::parameterIDs].size(), 1);
    // A toggle binding does not set the single-parameter key.
    EXPECT_FALSE (row.getProperties().contains (qm::props::parameterID));

    auto& h2 = processor.parameter ("h2on");
    click (*row.getButton (0));
    EXPECT_TRUE (row.getButton (0)->getToggleState());
    EXPECT_EQ (h2.getValue(), 1.0f);
    click (*row.getButton (0));
    EXPECT_EQ (h2.getValue(), 0.0f);
    EXPECT_EQ (changes.seen, (std::vector<std::pair<int, bool>> { { 0, true }, { 0, false } }));

    // Automation and a state load move the button and tell the owner.
    processor.automate ("h2on", 1.0f);
    // getValue returns the bound parameter's current value as an int.
    EXPECT_EQ (row.getValue ("h2on"), 1);
    // The snapshot holds h2on on; it is restored after the parameter is turned off.
    auto saved = processor.state.copyState();
    processor.automate ("h2on", 0.0f);
    processor.state.replaceState (saved);
    EXPECT_TRUE (row.getButton (0)->getToggleState());
    // Traced: two clicks (on, off), automation to 1 and to 0, then the state load back to on. That
    // makes five reports, because on an independent row outside changes are reported too.
    EXPECT_EQ (changes.seen, (std::vector<std::pair<int, bool>> { { 0, true }, { 0, false }, { 0, true }, { 0, false }, { 0, true } }));
}

TEST (ChoiceButtons, BindingWhatIsNotThereDoesNothing)
{
    uitest::TestProcessor processor;

    // With no buttons there is nothing to bind, so no ids are stored and no value is reported.
    qm::ChoiceButtons empty (juce::StringArray {}, true);
    empty.attachToggle (processor.parameter ("h1on"), "cell");
    EXPECT_FALSE (empty.getProperties().contains (qm::props::parameterIDs));
    EXPECT_FALSE (empty.getValue ("h1on").has_value());

    qm::ChoiceButtons row (juce::StringArray { "On" }, true);
    // getParameter returns nullptr for an unknown id, and both kinds of binding must ignore it.
    row.attachToggle (processor.state.getParameter ("no-such-id"), "cell");
    row.attach (processor.state.getParameter ("no-such-id"), "cell");
    EXPECT_FALSE (row.getProperties().contains (qm::props::parameterIDs));
    // An unbound button still toggles on its own.
    click (*row.getButton (0));
    EXPECT_TRUE (row.getButton (0)->getToggleState());

    qm::ChoiceButtons exclusive (modes, false);
    // An index past the last choice leaves no button lit.
    exclusive.setSelected (7);
    EXPECT_EQ (lit (exclusive), (std::vector<bool> { false, false, false }));
}

TEST (SelectionBar, StartsAtItsSelectionAndReportsTheIndexOnly)
{
    qm::layout::Selection selection;
    selection.id = "heads-page";
    selection.choices = { "Play", "Move", "Mix" };
    selection.selected = 1;

    // The bar starts at the selection's index and takes its button count from the choices.
    qm::SelectionBar bar (selection);
    EXPECT_EQ (bar.count, 3);
    EXPECT_EQ (bar.getSelected(), 1);
    EXPECT_EQ (lit (bar), (std::vector<bool> { false, true, false }));

    std::vector<int> pages;
    bar.onSelect = [&] (int page) { pages.push_back (page); };
    click (*bar.getButton (2));
    click (*bar.getButton (2));
    // Clicking the already selected page reports it again, as an index only.
    EXPECT_EQ (pages, (std::vector<int> { 2, 2 }));
    EXPECT_EQ (lit (bar), (std::vector<bool> { false, false, true }));
}

TEST (BadgeButton, StartsOnAndTogglesAsItsSwitchFollows)
{
    uitest::TestProcessor processor;
    // The badge starts lit before anything is bound to it.
    qm::BadgeButton badge ("1", 3);
    EXPECT_TRUE (badge.getToggleState());
    EXPECT_EQ (badge.getName(), "1");

    // The attachment pushes the parameter's current off state onto the badge at once.
    juce::ButtonParameterAttachment attachment (processor.parameter ("h2on"), badge, nullptr);
    EXPECT_FALSE (badge.getToggleState());
    click (badge);
    EXPECT_EQ (processor.parameter ("h2on").getValue(), 1.0f);

    // Lit, the pill is brighter than unlit; nothing is drawn on the top pixel row.
    badge.setSize (40, 32);
    // Sums brightness weighted by alpha down the column at x = 4, so transparent pixels add
    // nothing.
    const auto lightness = [&badge]
    {
        const auto image = badge.createComponentSnapshot (badge.getLocalBounds(), false);
        float sum = 0.0f;
        for (int y = 0; y < 32; ++y)
            sum += image.getPixelAt (4, y).getBrightness() * image.getPixelAt (4, y).getFloatAlpha();
        return sum;
    };
    const auto on = lightness();
    badge.setToggleState (false, juce::dontSendNotification);
    EXPECT_GT (on, lightness());
}
