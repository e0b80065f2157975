/*
 * Drives the processor's undo history. pushUndoState records a snapshot, skips one equal to the
 * last and keeps at most 100; undo and redo move undoIndex through the entries; performUndoable
 * wraps a change as one step. The tests also cover unrecorded turns across undo and redo, pushes
 * made off the message thread, clamping of the random amount, and how randomize, randomizeSection,
 * diceSource and randomizeParameter move values.
 */
#include "StateTestSupport.h"

#include <map>
#include <thread>

namespace
{
using namespace halcyra_test;

struct UndoTest : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI juce;
    TestProcessor p;

    // One recorded step that sets drift.
    void step (float drift)
    {
        // Running the change inside performUndoable makes it one recorded step.
        p.performUndoable ([this, drift] { setPlain (p, "drift", drift); });
    }
};

TEST_F (UndoTest, HistoryRecordsChangesOnceAndCapsAtAHundred)
{
    p.pushUndoState();
    p.pushUndoState();
    // Two pushes of an unchanged state keep a single entry.
    EXPECT_EQ (p.undoHistory.size(), 1u);

    for (int i = 1; i <= 100; ++i)
    {
        setPlain (p, "drift", (float) i * 0.5f);
        p.pushUndoState();
    }
    // Each pass changes drift before pushing, so 100 new states join the first: 101 entries
    // trimmed to 100, with the index on the newest at 99.
    EXPECT_EQ (p.undoHistory.size(), 100u);
    EXPECT_EQ (p.undoIndex, 99);
    // The very first (default) state was dropped: the oldest now holds drift 0.5.
    EXPECT_DOUBLE_EQ ((double) p.undoHistory.front().getChildWithProperty ("id", "drift")["value"], 0.5);
}

TEST_F (UndoTest, UndoAndRedoStepThroughEntries)
{
    step (10.0f);
    step (20.0f);
    step (30.0f);
    p.undo();
    // From drift 30, each undo steps back one recorded state: first to 20, then to 10.
    EXPECT_FLOAT_EQ (plain (p, "drift"), 20.0f);
    p.undo();
    EXPECT_FLOAT_EQ (plain (p, "drift"), 10.0f);
    p.redo();
    EXPECT_FLOAT_EQ (plain (p, "drift"), 20.0f);

    // A new action after undos drops the redo entries.
    p.undo();
    step (50.0f);
    // After an undo to 10 and a new step to 50, redo has nothing left, so drift stays 50 and the
    // index stays on the last entry.
    const auto size = p.undoHistory.size();
    p.redo();
    EXPECT_FLOAT_EQ (plain (p, "drift"), 50.0f);
    EXPECT_EQ (p.undoHistory.size(), size);
    EXPECT_EQ (p.undoIndex, (int) size - 1);

    // At either end nothing changes.
    for (int i = 0; i < 10; ++i)
        p.undo();
    EXPECT_EQ (p.undoIndex, 0);
    // The oldest entry is the state before the first step, with drift at its default.
    EXPECT_FLOAT_EQ (plain (p, "drift"), defaultPlain (p, "drift"));
}

TEST_F (UndoTest, UnrecordedKnobTurnSurvivesUndoAndRedo)
{
    step (10.0f);
    setPlain (p, "drift", 44.0f); // a knob turn: no snapshot
    p.undo();
    // Undo still lands on 10, and the unrecorded 44 is kept so redo can bring it back.
    EXPECT_FLOAT_EQ (plain (p, "drift"), 10.0f);
    p.redo();
    EXPECT_FLOAT_EQ (plain (p, "drift"), 44.0f);
}

TEST_F (UndoTest, RedoRecordsATurnMadeAfterAnUndoInsteadOfDroppingIt)
{
    step (10.0f);
    step (20.0f);
    p.undo();
    setPlain (p, "drift", 66.0f); // turned after the undo
    p.redo();
    // The turn to 66 takes the place of the 20 entry: redo gives 66 at the end of the history, and
    // undo returns to 10.
    EXPECT_FLOAT_EQ (plain (p, "drift"), 66.0f);
    EXPECT_EQ (p.undoIndex, (int) p.undoHistory.size() - 1);
    p.undo();
    EXPECT_FLOAT_EQ (plain (p, "drift"), 10.0f);
}

TEST_F (UndoTest, PushOffTheMessageThreadIsIgnored)
{
    std::thread worker ([this] { p.performUndoable ([this] { setPlain (p, "drift", 5.0f); }); });
    worker.join();
    EXPECT_TRUE (p.undoHistory.empty());
    // The change itself still applies from the worker thread; only the history push is skipped.
    EXPECT_FLOAT_EQ (plain (p, "drift"), 5.0f);
}

TEST_F (UndoTest, RandomAmountIsClampedAndNeverNonFinite)
{
    // NaN and infinity fall back to 0.3, and other values are clamped into 0..1.
    const std::pair<float, float> cases[] { { 0.5f, 0.5f }, { -1.0f, 0.0f }, { 3.0f, 1.0f },
                                            { std::nanf (""), 0.3f }, { INFINITY, 0.3f } };
    for (const auto& [given, stored] : cases)
    {
        p.setRandomAmount (given);
        EXPECT_FLOAT_EQ (p.getRandomAmount(), stored) << given;
    }
    p.setRandomAmount (0.7f);
    const auto before = p.undoHistory.size();
    p.undo();
    // The amount is not part of any snapshot, so undo leaves 0.7; undo may add at most one entry.
    EXPECT_FLOAT_EQ (p.getRandomAmount(), 0.7f); // not part of any snapshot
    EXPECT_LE (p.undoHistory.size(), before + 1);
}

TEST_F (UndoTest, AmountZeroMovesNothingAndIsOneStep)
{
    p.setRandomAmount (0.0f);
    const auto before = p.makeStateSnapshot();
    p.randomize();
    // At amount 0, randomize changes nothing yet still records exactly one entry.
    EXPECT_TRUE (lumora::statesEquivalent (before, p.makeStateSnapshot()));
    EXPECT_EQ (p.undoHistory.size(), 1u);
}

TEST_F (UndoTest, RandomizeMovesWithinTheAmountAndNeverTouchesExclusions)
{
    p.random.setSeed (7); // the flip share below is checked to about three sigma: fixed draws, no flakes
    const juce::StringArray excluded { "volume", "tune", "seed", "key", "mode", "root" };
    std::map<juce::String, float> held;
    for (const auto& id : excluded)
    {
        parameter (p, id).setValueNotifyingHost (0.4f);
        // held stores getValue after the set, since a stepped parameter may snap 0.4 to a nearby
        // step.
        held[id] = parameter (p, id).getValue();
    }

    int flips = 0, switches = 0;
    for (int round = 0; round < 40; ++round)
    {
        // Even rounds use amount 0.2 to check step size; odd rounds use 1.0 to count switch flips.
        p.setRandomAmount (round % 2 == 0 ? 0.2f : 1.0f);
        std::vector<float> before;
        for (auto* param : p.getParameters())
            before.push_back (param->getValue());

        p.randomize();

        for (auto* param : p.getParameters())
        {
            // Every parameter is taken to be ranged; a parameter that isn't would give null here.
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param);
            const auto i = (size_t) param->getParameterIndex();
            if (excluded.contains (ranged->getParameterID()))
                EXPECT_EQ (param->getValue(), held[ranged->getParameterID()]) << ranged->getParameterID();
            else if (dynamic_cast<juce::AudioParameterBool*> (param) != nullptr)
            {
                if (round % 2 == 1)
                {
                    ++switches;
                    flips += param->getValue() != before[i] ? 1 : 0;
                }
            }
            else if (dynamic_cast<juce::AudioParameterChoice*> (param) == nullptr && round % 2 == 0)
            {
                // At amount 0.2 a continuous parameter moves at most 0.2 in 0..1 units; choice
                // parameters are left out of this check.
                EXPECT_LE (std::abs (param->getValue() - before[i]), 0.2f + 1.0e-4f) << ranged->getParameterID();
            }
        }
    }
    // At amount 1 a switch flips with chance one half.
    EXPECT_NEAR ((double) flips / switches, 0.5, 0.1);
    // 40 randomizes, each one step, plus the first entry make 41.
    EXPECT_EQ (p.undoHistory.size(), 41u);
}

TEST_F (UndoTest, SectionRandomizesOnlyItsRandomizableIds)
{
    p.setRandomAmount (1.0f);
    const auto before = p.makeStateSnapshot();
    bool driftMoved = false;
    // Loops up to ten times because a single draw may leave drift at its default.
    for (int i = 0; i < 10 && ! driftMoved; ++i)
    {
        // volume and mode are on the excluded list and drift is named twice, so drift is the only
        // id that may move.
        p.randomizeSection ({ "drift", "volume", "mode", "drift" });
        driftMoved = plain (p, "drift") != defaultPlain (p, "drift");
    }
    EXPECT_TRUE (driftMoved);
    for (auto* param : p.getParameters())
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter*> (param)->getParameterID();
        if (id != "drift")
        {
            // Every other parameter must still match the snapshot taken before.
            EXPECT_FLOAT_EQ (plain (p, id), (float) (double) before.getChildWithProperty ("id", id)["value"]) << id;
        }
    }
}

TEST_F (UndoTest, SourceDiceIsOneUndoableStep)
{
    p.source = "builtin:0";
    int guard = 0;
    // Rolls up to 49 times, since a roll may pick the source that is already set.
    while (p.source == "builtin:0" && ++guard < 50)
        p.diceSource (0);
    ASSERT_NE (p.source, "builtin:0");
    EXPECT_EQ (p.lastDiceSlot, 0);
    const auto diced = p.source;
    p.undo();
    // A single undo moves away from the diced source.
    EXPECT_NE (p.source, diced);
}

TEST (RandomizeParameter, FollowsTheRulePerKind)
{
    juce::ScopedJuceInitialiser_GUI juce;
    TestProcessor p;
    juce::Random random (42);

    auto& mode = parameter (p, "mode");
    std::array<int, 3> seen {};
    // mode has three choices, so 600 draws at amount 1 should land about 200 times on each, within
    // 50.
    for (int i = 0; i < 600; ++i)
    {
        lumora::randomizeParameter (mode, 1.0f, random);
        ++seen[(size_t) juce::roundToInt (plain (p, "mode"))];
    }
    for (int count : seen)
        EXPECT_NEAR (count, 200, 50);

    auto& root = parameter (p, "root");
    lumora::randomizeParameter (root, 0.5f, random);
    // root must land on a whole value even at half amount.
    EXPECT_FLOAT_EQ (plain (p, "root"), std::round (plain (p, "root")));

    auto& drift = parameter (p, "drift");
    drift.setValueNotifyingHost (0.5f);
    // A NaN amount must not make the value NaN.
    lumora::randomizeParameter (drift, std::nanf (""), random);
    EXPECT_TRUE (std::isfinite (drift.getValue()));
}

} // namespace
