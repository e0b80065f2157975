/*
 * Tests the vary engine in the test processor. They cover which parameters it binds and how
 * newDraw advances a seed owned by the caller, filling draws only for parameters that have a
 * depth. They also cover how apply moves, clamps and rounds a value, and how depths and the rate
 * index are clamped, counted and stored in a state child. Each test builds a fresh TestProcessor
 * and finds parameters by id through indexOf, so the indices follow the product's layout rather
 * than fixed numbers.
 */
#include "ParameterTestSupport.h"
#include "processor/state/StateTags.h"

#include <gtest/gtest.h>

namespace
{
using halcyra_test::TestProcessor;
using halcyra_test::indexOf;

TEST (VaryEngine, BindsOnlyContinuousAndIntegerParameters)
{
    TestProcessor p;
    // Ids that are not bound and ids that do not exist both give -1, while bound ids give the same
    // index as the processor's own parameter list.
    EXPECT_EQ (p.vary.indexOfParameter ("mode"), -1);
    EXPECT_EQ (p.vary.indexOfParameter ("h1on"), -1);
    EXPECT_EQ (p.vary.indexOfParameter ("nothing"), -1);
    EXPECT_EQ (p.vary.indexOfParameter ("drift"), indexOf (p, "drift"));
    EXPECT_EQ (p.vary.indexOfParameter ("root"), indexOf (p, "root"));
    // intFlags uses that same parameter index and marks the integer parameters, the ones whose
    // varied values apply rounds.
    EXPECT_TRUE (p.vary.intFlags[indexOf (p, "seed")]);
    EXPECT_FALSE (p.vary.intFlags[indexOf (p, "drift")]);
}

TEST (VaryEngine, DrawStepsTheGeneratorOnlyForIndicesWithDepth)
{
    TestProcessor p;
    const int a = indexOf (p, "drift"), b = indexOf (p, "wow");
    p.vary.setDepth (a, 0.2f);
    p.vary.setDepth (b, 0.3f);

    // The array is not initialised, so the zero check below passes only if newDraw writes all
    // kMaxParameters entries, not only those with depth.
    float draw[qm::vary::kMaxParameters];
    uint32_t seed = 1;
    p.vary.newDraw (draw, seed);

    // The first xorshift32 step from 1 gives 0x42021.
    EXPECT_FLOAT_EQ (draw[a], (float) (0x42021u >> 8) / 8388608.0f - 1.0f);
    // b takes the next step from the state a left behind, so indices with depth use generator
    // steps in index order.
    uint32_t expected = 0x42021u;
    EXPECT_FLOAT_EQ (draw[b], qm::vary::bipolarFromState (qm::vary::xorshift32 (expected)));
    // newDraw writes its last state back into seed, so the next draw continues the sequence
    // instead of repeating it.
    EXPECT_EQ (seed, expected);

    for (int i = 0; i < qm::vary::kMaxParameters; ++i)
        if (i != a && i != b)
        {
            EXPECT_EQ (draw[i], 0.0f) << i;
        }
}

TEST (VaryEngine, ApplyMovesClampsAndRounds)
{
    TestProcessor p;
    const int drift = indexOf (p, "drift"), root = indexOf (p, "root");
    float draw[qm::vary::kMaxParameters] {};

    p.vary.setDepth (drift, 0.5f);
    draw[drift] = -1.0f;
    EXPECT_FLOAT_EQ (p.vary.apply (drift, 30.0f, draw), 0.0f); // 0.3 - 0.5 clamps at the minimum
    draw[drift] = 0.5f;
    // 30 rises by 25, which is depth 0.5 times draw 0.5 of a range 100 wide.
    EXPECT_FLOAT_EQ (p.vary.apply (drift, 30.0f, draw), 55.0f);
    draw[drift] = 0.0f;
    // With a draw of 0 the value comes back unchanged, and 30.3 keeps its fraction because drift
    // is not an integer parameter.
    EXPECT_FLOAT_EQ (p.vary.apply (drift, 30.3f, draw), 30.3f);

    p.vary.setDepth (root, 0.1f);
    draw[root] = 0.37f;
    const float varied = p.vary.apply (root, 60.0f, draw);
    EXPECT_EQ (varied, std::round (varied));
    // The expected value is 60 plus 0.1 × 0.37 of a 48-wide range, which is 61.776 and rounds to
    // 62 because root is an integer parameter.
    EXPECT_FLOAT_EQ (varied, std::round (60.0f + 48.0f * 0.037f));

    p.vary.setDepth (drift, 0.0f);
    draw[drift] = 0.5f;
    // Depth 0 leaves the value as it is, whatever the draw.
    EXPECT_FLOAT_EQ (p.vary.apply (drift, 30.0f, draw), 30.0f);
}

TEST (VaryEngine, DepthSetterClampsAndCounts)
{
    TestProcessor p;
    const int drift = indexOf (p, "drift");
    p.vary.setDepth (drift, 0.9f);
    // Depths above 0.5 clamp to 0.5, and activeCount counts the parameters with a non-zero depth.
    EXPECT_FLOAT_EQ (p.vary.getDepth (drift), 0.5f);
    EXPECT_EQ (p.vary.activeCount.load(), 1);
    p.vary.setDepth (indexOf (p, "mode"), 0.2f); // a choice never varies
    EXPECT_EQ (p.vary.activeCount.load(), 1);
    p.vary.setDepth (drift, std::numeric_limits<float>::quiet_NaN());
    // A NaN depth becomes 0 and brings the count back to 0.
    EXPECT_EQ (p.vary.getDepth (drift), 0.0f);
    EXPECT_EQ (p.vary.activeCount.load(), 0);
}

TEST (VaryEngine, WriteAndReadRoundTrip)
{
    TestProcessor p;
    juce::ValueTree state (lumora::kStateTag);

    p.vary.write (state);
    auto empty = state.getChildWithName (lumora::kVaryTag);
    ASSERT_TRUE (empty.isValid());
    // With nothing set, write still adds the vary child, but it holds no properties.
    EXPECT_EQ (empty.getNumProperties(), 0);

    p.vary.setDepth (indexOf (p, "wow"), 0.25f);
    p.vary.rateIndex = 4;
    p.vary.write (state);
    // A second write replaces the child instead of adding another one.
    EXPECT_EQ (state.getNumChildren(), 1);
    auto written = state.getChildWithName (lumora::kVaryTag);
    EXPECT_DOUBLE_EQ ((double) written["wow"], 0.25);
    EXPECT_EQ ((int) written["qm_rate"], 4);

    TestProcessor q;
    juce::ValueTree odd (lumora::kVaryTag);
    odd.setProperty ("wow", 0.25, nullptr);
    odd.setProperty ("drift", 3.0, nullptr);
    odd.setProperty ("blend", -1.0, nullptr);
    odd.setProperty ("mode", 0.3, nullptr);
    odd.setProperty ("travel", "nan", nullptr);
    odd.setProperty ("qm_rate", 40, nullptr);
    // Out-of-range depths clamp into 0 to 0.5, and the non-numeric one reads as 0. The choice
    // parameter is skipped and the rate index clamps to 16, so only wow and drift end up active.
    q.vary.read (odd);
    EXPECT_FLOAT_EQ (q.vary.getDepth (indexOf (q, "wow")), 0.25f);
    EXPECT_FLOAT_EQ (q.vary.getDepth (indexOf (q, "drift")), 0.5f);
    EXPECT_FLOAT_EQ (q.vary.getDepth (indexOf (q, "blend")), 0.0f);
    EXPECT_FLOAT_EQ (q.vary.getDepth (indexOf (q, "travel")), 0.0f);
    EXPECT_EQ (q.vary.rateIndex.load(), 16);
    EXPECT_EQ (q.vary.activeCount.load(), 2);

    // An invalid tree resets every depth to 0 and puts the rate index back to 13.
    q.vary.read (juce::ValueTree());
    EXPECT_EQ (q.vary.activeCount.load(), 0);
    EXPECT_EQ (q.vary.rateIndex.load(), 13);
}

} // namespace
