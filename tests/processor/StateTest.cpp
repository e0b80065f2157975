/*
 * Exercises the processor's save and load path. getStateInformation writes a blob made of a
 * four-byte magic, a length, XML text and a trailing zero byte. setStateInformation reads it back,
 * gives unlisted parameters their defaults and posts a follow-up to the message thread that resets
 * the undo history. The tests round-trip state, inspect the blob layout, feed partial and
 * malformed blobs, call applyState directly and pin down what statesEquivalent compares.
 */
#include "StateTestSupport.h"
#include "processor/state/StateTags.h"

namespace
{
using namespace halcyra_test;

struct StateTest : ::testing::Test
{
    // Declared before p, so the JUCE runtime exists before the processor is built and is torn down
    // after it.
    juce::ScopedJuceInitialiser_GUI juce;
    TestProcessor p;

    // Returns the current state exactly as a host would receive it.
    juce::MemoryBlock save()
    {
        juce::MemoryBlock blob;
        p.getStateInformation (blob);
        return blob;
    }
};

TEST_F (StateTest, SavedStateRestoresEverythingIntoAFreshInstance)
{
    // Moves every kind of state off its default so the round trip covers each one: the program,
    // plain parameter values, a switch turned off, a vary depth and rate, the random amount and
    // the source string.
    p.setCurrentProgram (4);
    setPlain (p, "drift", 61.5f);
    setPlain (p, "h3on", 0.0f);
    setPlain (p, "root", 48.0f);
    p.vary.setDepth (indexOf (p, "space"), 0.25f);
    p.vary.rateIndex = 7;
    p.setRandomAmount (0.65f);
    p.source = "builtin:5";
    const auto blob = save();
    const auto before = p.makeStateSnapshot();

    // A second instance that never saw these edits, so everything it reports must have come from
    // the blob.
    TestProcessor fresh;
    load (fresh, blob);

    EXPECT_TRUE (lumora::statesEquivalent (before, fresh.makeStateSnapshot()));
    EXPECT_FLOAT_EQ (plain (fresh, "drift"), 61.5f);
    EXPECT_FLOAT_EQ (plain (fresh, "h3on"), 0.0f);
    EXPECT_FLOAT_EQ (plain (fresh, "root"), 48.0f);
    EXPECT_EQ (fresh.getCurrentProgram(), 4);
    // Restoring program 4 also brings back its name.
    EXPECT_EQ (fresh.getPresetName(), "Constellation");
    EXPECT_FLOAT_EQ (fresh.getRandomAmount(), 0.65f);
    EXPECT_FLOAT_EQ (fresh.vary.getDepth (indexOf (fresh, "space")), 0.25f);
    EXPECT_EQ (fresh.vary.rateIndex.load(), 7);
    EXPECT_EQ (fresh.source, "builtin:5");

    // And saves back the same bytes' worth of state.
    juce::MemoryBlock again;
    fresh.getStateInformation (again);
    // MemoryBlock equality compares size and contents, so loading and then saving again must not
    // add, drop or reorder anything.
    EXPECT_EQ (again, blob);
}

TEST_F (StateTest, BlobIsBinaryXmlWithParamsThenExtraThenVary)
{
    const auto blob = save();
    const auto* bytes = static_cast<const char*> (blob.getData());
    // The layout is bytes 0-3 magic, bytes 4-7 a little-endian length, then the XML text, then one
    // zero byte. The length field is therefore the size minus 9 (4 + 4 + 1): a 1000-byte blob
    // would carry 991.
    ASSERT_GT (blob.getSize(), 9u);
    EXPECT_EQ (juce::String (bytes, 4), "VC2!");
    EXPECT_EQ ((size_t) juce::ByteOrder::littleEndianInt (bytes + 4), blob.getSize() - 9);
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);

    // Reads from byte 8 up to the trailing zero byte, which ends the text.
    const juce::String text (juce::CharPointer_UTF8 (bytes + 8));
    EXPECT_TRUE (text.startsWith ("<?xml"));
    // The XML is written on a single line.
    EXPECT_FALSE (text.containsChar ('\n'));

    // readStateBinary returns the parsed XML element, which is turned into a tree here so the root
    // tag and its properties can be checked.
    auto tree = juce::ValueTree::fromXml (*lumora::readStateBinary (blob.getData(), (int) blob.getSize()));
    EXPECT_EQ (tree.getType().toString(), lumora::kStateTag);
    // A fresh instance saves program 0 named Init with amount 0.3. The amount is compared against
    // the double of the float 0.3 because it is stored from a float.
    EXPECT_EQ ((int) tree["preset"], 0);
    EXPECT_EQ (tree[lumora::kPresetNameKey].toString(), "Init");
    EXPECT_DOUBLE_EQ ((double) tree[lumora::kRandomAmountKey], (double) 0.3f);
    // The 93 PARAM children, one per parameter, come first, with EXTRA and VARY last; this order
    // is part of the saved format.
    const int n = tree.getNumChildren();
    ASSERT_EQ (n, 95);
    for (int i = 0; i < 93; ++i)
        EXPECT_TRUE (tree.getChild (i).hasType (lumora::kParameterTag));
    EXPECT_TRUE (tree.getChild (93).hasType (lumora::kExtraTag));
    EXPECT_TRUE (tree.getChild (94).hasType (lumora::kVaryTag));
    EXPECT_EQ (tree.getChild (94).getNumProperties(), 0); // no depths, rate 13
}

TEST_F (StateTest, PartialStateResetsTheRestAndFillsInDefaults)
{
    // State is moved off its defaults first, so a load that left earlier values in place would
    // fail the checks below.
    setPlain (p, "drift", 80.0f);
    setPlain (p, "wow", 90.0f);
    p.setCurrentProgram (3);
    p.setRandomAmount (0.9f);

    // Lower-case root, only "wow" listed, no "randomAmount", "presetName" or "preset".
    load (p, blobOf (R"(<?xml version="1.0" encoding="UTF-8"?><params><PARAM id="wow" value="42.0"/></params>)"));

    // Only wow is listed, so everything else goes back to its default rather than keeping its old
    // value, drift included.
    EXPECT_FLOAT_EQ (plain (p, "wow"), 42.0f);
    EXPECT_FLOAT_EQ (plain (p, "drift"), defaultPlain (p, "drift"));
    EXPECT_FLOAT_EQ (plain (p, "h1pitch"), defaultPlain (p, "h1pitch"));
    EXPECT_EQ (p.getPresetName(), "Init");
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_FLOAT_EQ (p.getRandomAmount(), 0.3f);
    // The source resets too when the blob has no EXTRA child.
    EXPECT_EQ (p.source, "none");
    // The snapshot uses the standard root tag whatever root name the blob had.
    EXPECT_EQ (p.makeStateSnapshot().getType().toString(), lumora::kStateTag);
}

TEST_F (StateTest, LoadResetsUndoHistoryOnlyWhenThePostedCallRuns)
{
    p.randomize();
    p.randomize();
    // Pumping first lets posted calls finish, so the count of 3 is settled before the load.
    pump();
    ASSERT_EQ (p.undoHistory.size(), 3u);

    const auto blob = save();
    load (p, blob);
    // The load leaves the history alone; only the call it posts, run by the next pump, cuts the
    // history to one entry at index 0.
    EXPECT_EQ (p.undoHistory.size(), 3u);
    pump();
    EXPECT_EQ (p.undoHistory.size(), 1u);
    EXPECT_EQ (p.undoIndex, 0);
}

// Named AfterDestruction*: the test command runs these under AddressSanitizer, which is what
// sees a use of freed memory here.
TEST_F (StateTest, AfterDestructionPostedFollowUpDoesNothing)
{
    auto other = std::make_unique<TestProcessor>();
    // The load posts a follow-up call. Destroying the processor before pumping leaves that call
    // queued for an object that is gone, and running it must do nothing.
    load (*other, save());
    other.reset();
    pump(); // would touch freed memory without the weak reference
}

TEST_F (StateTest, SnapshotLeavesOutHostOnlyProperties)
{
    // A fresh snapshot holds parameters, EXTRA and VARY, but none of the host-side root
    // properties.
    const auto before = p.makeStateSnapshot();
    EXPECT_FALSE (before.hasProperty (lumora::kRandomAmountKey));
    EXPECT_FALSE (before.hasProperty (lumora::kPresetNameKey));
    EXPECT_FALSE (before.hasProperty ("preset"));
    EXPECT_TRUE (before.getChildWithName (lumora::kExtraTag).isValid());
    EXPECT_TRUE (before.getChildWithName (lumora::kVaryTag).isValid());

    load (p, save());
    // After a load the root does carry preset, so snapshot comparisons must not depend on root
    // properties.
    EXPECT_TRUE (p.makeStateSnapshot().hasProperty ("preset"));
}

TEST_F (StateTest, ApplyStateSetsListedValuesDefaultsTheRestAndReadsDepths)
{
    setPlain (p, "drift", 80.0f);
    setPlain (p, "wow", 5.0f);
    juce::ValueTree snapshot (lumora::kStateTag);
    // A hand-built snapshot that lists only three parameters, one with no value and one out of
    // range, plus EXTRA and VARY.
    snapshot.appendChild (juce::ValueTree (lumora::kParameterTag, { { "id", "wow" }, { "value", 55.0 } }), nullptr);
    snapshot.appendChild (juce::ValueTree (lumora::kParameterTag, { { "id", "travel" } }), nullptr); // no value: 0
    snapshot.appendChild (juce::ValueTree (lumora::kParameterTag, { { "id", "attack" }, { "value", 999.0 } }), nullptr);
    snapshot.appendChild (juce::ValueTree (lumora::kExtraTag, { { "source", "builtin:2" } }), nullptr);
    snapshot.appendChild (juce::ValueTree (lumora::kVaryTag, { { "blend", 0.2 } }), nullptr);
    // travel is set to 50 after the snapshot is built, so the check shows a missing value reads as
    // 0 instead of leaving 50 in place.
    setPlain (p, "travel", 50.0f);

    p.applyState (snapshot);

    EXPECT_FLOAT_EQ (plain (p, "wow"), 55.0f);
    EXPECT_FLOAT_EQ (plain (p, "travel"), 0.0f);
    // 999 comes back as 10, so applyState pulls the value into range.
    EXPECT_FLOAT_EQ (plain (p, "attack"), 10.0f);
    EXPECT_FLOAT_EQ (plain (p, "drift"), defaultPlain (p, "drift"));
    EXPECT_EQ (p.source, "builtin:2");
    EXPECT_FLOAT_EQ (p.vary.getDepth (indexOf (p, "blend")), 0.2f);
    // applyState does not touch the preset name.
    EXPECT_EQ (p.getPresetName(), "Init");
}

// Each malformed blob must leave the instrument sane; "ignored" ones must change nothing.
TEST_F (StateTest, MalformedBlobsLeaveASaneState)
{
    const juce::String header = R"(<?xml version="1.0" encoding="UTF-8"?>)";
    // Wraps the given inner XML in a PARAMS root carrying the optional root attributes, after the
    // XML header.
    auto params = [&] (const juce::String& inner, const juce::String& attributes = {})
    { return header + "<PARAMS" + attributes + ">" + inner + "</PARAMS>"; };

    // Builds 200000 nested opening tags with no closing ones.
    const auto deep = juce::String::repeatedString ("<a>", 200000);

    juce::MemoryBlock invalidUtf8 = blobOf (params (R"(<PARAM id="drift" value="1"/>)"));
    // Offset 20 is 12 bytes into the text, inside the XML header; 0xFF is never a valid UTF-8
    // byte.
    static_cast<char*> (invalidUtf8.getData())[20] = (char) 0xFF;

    // U+007F written in two bytes: the string class counts one byte for it but copies two.
    juce::MemoryBlock overlongUtf8 = blobOf (params (R"(<PARAM id="drift" value="1"/>)", " presetName=\"??\""));
    {
        auto* text = static_cast<char*> (overlongUtf8.getData());
        // The search starts after the 8-byte blob header and finds the two placeholder characters
        // in the presetName value, which are then overwritten in place.
        auto* marks = std::strstr (text + 8, "??");
        marks[0] = (char) 0xC1;
        marks[1] = (char) 0xBF;
    }

    // ignored marks blobs that must leave the processor exactly as it was; check, when set, runs
    // extra assertions after the load.
    struct Case
    {
        const char* name;
        juce::MemoryBlock blob;
        bool ignored;
        std::function<void (TestProcessor&)> check;
    };

    const auto wellFormed = params (R"(<PARAM id="drift" value="12"/>)");
    juce::MemoryBlock truncated = blobOf (wellFormed);
    // Cut in half, so the length field claims more bytes than follow and the closing tag is gone.
    truncated.setSize (truncated.getSize() / 2);

    // Builds a check that drift reads v in plain units.
    auto driftIs = [] (float v) { return [v] (TestProcessor& q) { EXPECT_FLOAT_EQ (plain (q, "drift"), v); }; };

    const std::vector<Case> cases {
        { "empty", {}, true, {} },
        { "eight bytes", juce::MemoryBlock ("VC2!\x05\0\0\0", 8), true, {} },
        { "wrong magic", blobOf (wellFormed, std::nullopt, 0x21324357), true, {} },
        { "zero length", blobOf (wellFormed, 0), true, {} },
        { "negative length", blobOf (wellFormed, -5), true, {} },
        { "huge length cut to data", blobOf (wellFormed, 0x7fffffff), false, driftIs (12.0f) },
        { "truncated", truncated, true, {} },
        { "not xml", blobOf ("this is not xml at all"), true, {} },
        { "other root", blobOf (header + R"(<STATE><PARAM id="drift" value="12"/></STATE>)"), true, {} },
        { "deep nesting", blobOf (header + "<PARAMS>" + deep), true, {} },
        { "document type", blobOf (header + R"(<!DOCTYPE x [<!ENTITY a "&a;&a;">]><PARAMS><PARAM id="drift" value="&a;"/></PARAMS>)"), true, {} },
        { "invalid utf-8", invalidUtf8, true, {} },
        { "instruction before text", blobOf (params ("<?pi?> text")), true, {} },
        { "overlong utf-8", overlongUtf8, true, {} },
        { "hex reference cut by the end", blobOf (header + R"(<PARAMS presetName="&#x)"), true, {} },
        { "references naming no character", blobOf (params (R"(<PARAM id="drift" value="&#xD800;&#0;&#1114112;&#x;"/>)")), true, {} },
        { "sound references load",
          blobOf (params (R"(<PARAM id="drift" value="&#49;&#x32;"/>)", R"( presetName="a&#10;b")")), false,
          [] (TestProcessor& q)
          {
              // The references &#49; and &#x32; decode to the digits 1 and 2, so the value text is
              // 12. &#10; becomes a newline in the name.
              EXPECT_FLOAT_EQ (plain (q, "drift"), 12.0f);
              EXPECT_EQ (q.getPresetName(), "a\nb");
          } },
        { "duplicate ids: first wins",
          blobOf (params (R"(<PARAM id="drift" value="12"/><PARAM id="drift" value="77"/>)")), false,
          [] (TestProcessor& q)
          {
              EXPECT_FLOAT_EQ (plain (q, "drift"), 12.0f);
              // Counts the snapshot children with id drift, so a kept second duplicate would make
              // the count 2.
              int n = 0;
              for (const auto& c : q.makeStateSnapshot())
                  n += c["id"] == juce::var ("drift") ? 1 : 0;
              EXPECT_EQ (n, 1);
          } },
        { "duplicate EXTRA and VARY: first wins",
          blobOf (params (R"(<EXTRA source="a"/><VARY wow="0.2"/><EXTRA source="b"/><VARY wow="0.4"/>)")), false,
          [] (TestProcessor& q)
          {
              EXPECT_EQ (q.source, "a");
              EXPECT_FLOAT_EQ (q.vary.getDepth (indexOf (q, "wow")), 0.2f);
              // After a save only one EXTRA comes out, so the second duplicate is dropped rather
              // than carried along.
              juce::MemoryBlock saved;
              q.getStateInformation (saved);
              const auto tree = juce::ValueTree::fromXml (*lumora::readStateBinary (saved.getData(), (int) saved.getSize()));
              int extras = 0;
              for (const auto& c : tree)
                  extras += c.hasType (lumora::kExtraTag) ? 1 : 0;
              EXPECT_EQ (extras, 1);
          } },
        { "repeated attributes and ids: first wins, and saves as it plays",
          blobOf (params (R"(<PARAM id="drift" value="12" value="77"/><EXTRA source="a" source="b"/><X id="" value="" value="4"/>)"
                          R"(<Y id="other"/><Y id="other" value="3"/>)")), false,
          [] (TestProcessor& q)
          {
              // Each repeated attribute resolves to its first value, and the X and Y elements with
              // empty or repeated ids must not break the load.
              EXPECT_FLOAT_EQ (plain (q, "drift"), 12.0f);
              EXPECT_EQ (q.source, "a");
              const auto loaded = q.makeStateSnapshot();
              // Saving what was loaded and loading it into a fresh instance must give an
              // equivalent state, so whatever the odd children became survives a round trip
              // unchanged.
              juce::MemoryBlock saved;
              q.getStateInformation (saved);
              TestProcessor fresh;
              load (fresh, saved);
              EXPECT_TRUE (lumora::statesEquivalent (loaded, fresh.makeStateSnapshot()));
          } },
        // A state from a later version keeps what this one does not know through a save.
        { "unknown ids kept", blobOf (params (R"(<PARAM id="later" value="3"/><PARAM id="drift" value="12"/>)")), false,
          [] (TestProcessor& q)
          {
              // An id this build doesn't know is not applied as a parameter, but the next save
              // writes it back with its value and the snapshot carries it too.
              EXPECT_FLOAT_EQ (plain (q, "drift"), 12.0f);
              juce::MemoryBlock saved;
              q.getStateInformation (saved);
              const auto tree = juce::ValueTree::fromXml (*lumora::readStateBinary (saved.getData(), (int) saved.getSize()));
              const auto later = tree.getChildWithProperty (lumora::kIdKey, "later");
              EXPECT_TRUE (later.hasType (lumora::kParameterTag));
              EXPECT_DOUBLE_EQ ((double) later.getProperty (lumora::kValueKey), 3.0);
              EXPECT_TRUE (q.makeStateSnapshot().getChildWithProperty (lumora::kIdKey, "later").isValid());
          } },
        { "values out of range", blobOf (params (R"(<PARAM id="drift" value="1000"/><PARAM id="h1tone" value="-5"/><PARAM id="mode" value="9"/>)")), false,
          [] (TestProcessor& q)
          {
              // Each out-of-range value is pulled back into range: drift 1000 to 100, h1tone -5 to
              // 400, mode 9 to 2.
              EXPECT_FLOAT_EQ (plain (q, "drift"), 100.0f);
              EXPECT_FLOAT_EQ (plain (q, "h1tone"), 400.0f);
              EXPECT_FLOAT_EQ (plain (q, "mode"), 2.0f);
          } },
        { "non-numeric value", blobOf (params (R"(<PARAM id="drift" value="lots"/>)")), false, driftIs (0.0f) },
        { "non-finite values read as defaults",
          blobOf (params (R"(<PARAM id="drift" value="nan"/><PARAM id="wow" value="inf"/><PARAM id="blend" value="1e999"/><VARY space="nan"/>)",
                          R"( randomAmount="nan")")), false,
          [] (TestProcessor& q)
          {
              // nan, inf and the overflowing 1e999 all fall back to parameter defaults. A NaN
              // depth reads as 0 and a NaN amount as 0.3.
              EXPECT_FLOAT_EQ (plain (q, "drift"), defaultPlain (q, "drift"));
              EXPECT_FLOAT_EQ (plain (q, "wow"), defaultPlain (q, "wow"));
              EXPECT_FLOAT_EQ (plain (q, "blend"), defaultPlain (q, "blend"));
              EXPECT_FLOAT_EQ (q.vary.getDepth (indexOf (q, "space")), 0.0f);
              EXPECT_FLOAT_EQ (q.getRandomAmount(), 0.3f);
          } },
        { "random amount out of range", blobOf (params ({}, R"( randomAmount="7")")), false,
          [] (TestProcessor& q) { EXPECT_FLOAT_EQ (q.getRandomAmount(), 1.0f); } },
        { "preset past the programs", blobOf (params (R"(<PARAM id="drift" value="12"/>)", R"( preset="50" presetName="Mine")")), false,
          [] (TestProcessor& q)
          {
              // A preset index past the programs falls back to 0, but the stored name and the
              // listed parameters still load.
              EXPECT_EQ (q.getCurrentProgram(), 0);
              EXPECT_EQ (q.getPresetName(), "Mine");
              EXPECT_FLOAT_EQ (plain (q, "drift"), 12.0f);
          } },
        { "negative preset", blobOf (params ({}, R"( preset="-3")")), false,
          [] (TestProcessor& q) { EXPECT_EQ (q.getCurrentProgram(), 0); } },
        { "numeric nonsense preset", blobOf (params ({}, R"( preset="99999999999999999999")")), false,
          [] (TestProcessor& q) { EXPECT_EQ (q.getCurrentProgram(), 0); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TestProcessor q;
        // Each case starts from program 2 and drift 33, both off their defaults, so any change a
        // load makes shows up against the snapshot.
        q.setCurrentProgram (2);
        setPlain (q, "drift", 33.0f);
        const auto before = q.makeStateSnapshot();
        // extraLoads must rise by exactly one for an accepted blob and not at all for an ignored
        // one.
        const int loadsBefore = q.extraLoads.load();

        load (q, c.blob);
        // Runs the follow-up the load posts, so its effects are included in the checks.
        pump (5);

        if (c.ignored)
        {
            EXPECT_TRUE (lumora::statesEquivalent (before, q.makeStateSnapshot()));
            EXPECT_EQ (q.extraLoads.load(), loadsBefore);
            // An ignored blob must not even reset the program.
            EXPECT_EQ (q.getCurrentProgram(), 2);
        }
        else
        {
            EXPECT_EQ (q.extraLoads.load(), loadsBefore + 1);
        }
        if (c.check)
            c.check (q);
        // Every case, accepted or ignored, must end finite, in range and able to save.
        expectSane (q);
    }
}

TEST (StatesEquivalent, ComparesValuesExtraAndVaryButNotRootProperties)
{
    // Builds a snapshot with a preset root property, two PARAMs, an EXTRA with the given source,
    // and a VARY that holds a drift depth only when depth is above 0.
    auto snapshot = [] (double drift, juce::var source = "none", double depth = 0.0)
    {
        juce::ValueTree t (lumora::kStateTag, { { "preset", 1 } });
        t.appendChild (juce::ValueTree (lumora::kParameterTag, { { "id", "drift" }, { "value", drift } }), nullptr);
        t.appendChild (juce::ValueTree (lumora::kParameterTag, { { "id", "wow" }, { "value", 20.0 } }), nullptr);
        t.appendChild (juce::ValueTree (lumora::kExtraTag, { { "source", source } }), nullptr);
        juce::ValueTree varyTree (lumora::kVaryTag);
        if (depth > 0.0)
            varyTree.setProperty ("drift", depth, nullptr);
        t.appendChild (varyTree, nullptr);
        return t;
    };

    const auto a = snapshot (0.5);
    auto otherPreset = snapshot (0.5);
    otherPreset.setProperty ("preset", 7, nullptr);
    auto extraChild = snapshot (0.5);
    // Inserted at the front, so the child lists differ in length as well as in order.
    extraChild.addChild (juce::ValueTree (lumora::kParameterTag, { { "id", "blend" }, { "value", 1.0 } }), 0, nullptr);
    auto noExtra = snapshot (0.5);
    noExtra.removeChild (noExtra.getChildWithName (lumora::kExtraTag), nullptr);

    struct Case { const char* name; juce::ValueTree b; bool equivalent; };
    // At 0.5 a difference of 0.000005 passes and 0.00002 fails; the preset root property may
    // differ freely.
    const Case cases[] {
        { "itself", a, true },
        { "within tolerance", snapshot (0.500005), true },
        { "past tolerance", snapshot (0.50002), false },
        { "other preset property", otherPreset, true },
        { "an extra PARAM", extraChild, false },
        { "other source", snapshot (0.5, "builtin:1"), false },
        { "missing EXTRA", noExtra, false },
        { "other depth", snapshot (0.5, "none", 0.1), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (lumora::statesEquivalent (a, c.b), c.equivalent) << c.name;

    // The tolerance scales with the first value: 100 vs 100.0009 passes, 0 vs 0.0009 does not.
    EXPECT_TRUE (lumora::statesEquivalent (snapshot (100.0), snapshot (100.0009)));
    EXPECT_FALSE (lumora::statesEquivalent (snapshot (0.0), snapshot (0.0009)));
}

} // namespace
