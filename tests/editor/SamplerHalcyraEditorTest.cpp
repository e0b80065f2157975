/*
 * Drives the product editor over a real processor from ViewFixture, with a test standing in for
 * the host, the timer and the audio thread. Parameters are set through the host path and applied
 * by calling timerCallback directly. View frames are published and then pulled in by one orbit
 * tick, and source bar clicks are followed by runs of the message loop. The checks cover parameter
 * binding, dimming, head badges, source labels and drops, head pages and scaling, and two pictures
 * are written for a person to look at.
 */
#include "ViewTestSupport.h"

#include "editor/SamplerHalcyraEditor.h"
#include "processor/sources/BuiltinSources.h"
#include "ui/foundation/ComponentProperties.h"
#include "ui/foundation/Theme.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>

#include <set>

namespace
{
using sampler_halcyra::SamplerHalcyraEditor;
using halcyra_test::makeMarker;

// Delivers queued messages for the given time, such as posted button clicks and the picker's load
// results, which otherwise never arrive in a test.
void runMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Head numbers here start from 1, so head 2's switch is "h2on".
juce::String headOn (int n) { return "h" + juce::String (n) + "on"; }

// Takes a plain value, maps it into the parameter's 0..1 range and sets it the way host automation
// does, so mode 2 lands on the third choice.
void setRaw (sampler_halcyra::SamplerHalcyraProcessor& processor, const juce::String& id, float plain)
{
    auto* parameter = processor.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

// Base classes are built before members, so the processor exists when the editor member is made
// over it.
struct EditorFixture : halcyra_test::ViewFixture, ::testing::Test
{
    std::unique_ptr<SamplerHalcyraEditor> editor = std::make_unique<SamplerHalcyraEditor> (*processor);

    // Returns the one alpha shared by all widgets placed at a cell. The test fails if the cell has
    // none, in which case -1 comes back, or if two widgets differ.
    float alphaOf (const juce::String& cell) const
    {
        const auto controls = editor->controlsAt (cell);
        EXPECT_FALSE (controls.empty()) << cell;
        float alpha = -1.0f;
        for (auto* control : controls)
        {
            // The first widget only records its alpha, and each later one must match it.
            if (alpha >= 0.0f)
            {
                EXPECT_FLOAT_EQ (alpha, control->getAlpha()) << cell;  // every widget of a cell alike
            }
            alpha = control->getAlpha();
        }
        return alpha;
    }

    // The centre of head n's LED in editor pixels (n from 1).
    juce::Point<int> ledCentre (int n) const
    {
        // The badge is trimmed by half a unit top and bottom. The LED sits 8/16 of the remaining
        // height in from the right edge, at mid height: a 16-pixel badge gives u = 1 and a point 8
        // pixels from its right.
        auto r = editor->getLayout().boundsOf ("head" + juce::String (n), editor->getScale()).toFloat();
        r = r.withTrimmedTop (0.5f * editor->getScale()).withTrimmedBottom (0.5f * editor->getScale());
        const auto u = r.getHeight() / 16.0f;
        return juce::Point<float> (r.getRight() - 8.0f * u, r.getCentreY()).roundToInt();
    }

    // The orbit takes the newest frame into the view state and tells the editor, as a display frame does.
    void deliver (const sampler_halcyra::ViewSnapshot& frame)
    {
        // The order matters: the orbit tick reads the newest published frame, so ticking before
        // publishing would show the previous one.
        publish (frame);
        editor->orbit.update (1.0 / 60.0);
    }
};

TEST_F (EditorFixture, OpensAtTheDesignSizeWithAWidgetForEveryParameter)
{
    EXPECT_EQ (944, editor->getWidth());
    EXPECT_EQ (808, editor->getHeight());
    // The fixture's editor is the only one open so far.
    EXPECT_EQ (1, processor->openEditorCount.load());

    // Every parameter of the instrument is edited by some widget that carries its help text.
    std::set<juce::String> bound;
    // A std::function lets the lambda call itself to walk every descendant of the editor.
    std::function<void (juce::Component&)> collect = [&] (juce::Component& component)
    {
        const auto& properties = component.getProperties();
        if (properties.contains (qm::props::parameterID))
        {
            bound.insert (properties[qm::props::parameterID].toString());
            EXPECT_TRUE (properties[qm::props::helpText].toString().isNotEmpty())
                << properties[qm::props::parameterID].toString();
        }
        // A widget that edits several parameters lists them under parameterIDs; those count as
        // bound but are not checked for help text.
        if (const auto* ids = properties[qm::props::parameterIDs].getArray())
            for (const auto& id : *ids)
                bound.insert (id.toString());
        for (auto* child : component.getChildren())
            collect (*child);
    };
    collect (*editor);
    // Parameters without an ID are skipped by the cast.
    for (auto* parameter : processor->getParameters())
    {
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
        {
            // A std::set holds each id at most once, so a count of 1 means some widget edits this
            // parameter.
            EXPECT_EQ (1u, bound.count (withId->paramID)) << withId->paramID;
        }
    }

    // A second window raises the count; closing either keeps the frames flowing for the other.
    auto second = std::make_unique<SamplerHalcyraEditor> (*processor);
    EXPECT_EQ (2, processor->openEditorCount.load());
    second.reset();
    EXPECT_EQ (1, processor->openEditorCount.load());
    // Resetting the fixture's editor leaves none open, and the count reaches zero.
    editor.reset();
    EXPECT_EQ (0, processor->openEditorCount.load());
}

TEST_F (EditorFixture, DimsWhatTheModeAndTheHeadSwitchesLeaveUnused)
{
    struct Case
    {
        int mode;
        float harmony, memory;
    };
    const float dim = SamplerHalcyraEditor::dimmedAlpha;
    // Mode 0 dims both the harmony and memory groups, mode 1 lights only harmony, and mode 2
    // lights only memory.
    for (const auto& c : { Case { 0, dim, dim }, Case { 1, 1.0f, dim }, Case { 2, dim, 1.0f } })
    {
        setRaw (*processor, "mode", (float) c.mode);
        // Calling the timer directly applies the dimming now instead of on the next timer tick.
        editor->timerCallback();
        for (const auto* cell : { "key", "scale", "wander" })
            EXPECT_NEAR (c.harmony, alphaOf (cell), 0.01f) << "mode " << c.mode << " " << cell;
        for (const auto* cell : { "feedback", "erode" })
            EXPECT_NEAR (c.memory, alphaOf (cell), 0.01f) << "mode " << c.mode << " " << cell;
        // Cells outside the two groups stay fully lit in every mode.
        for (const auto* cell : { "drift", "root", "mode", "volume" })
            EXPECT_EQ (1.0f, alphaOf (cell)) << "mode " << c.mode << " " << cell;
    }

    // Head 2 off: all eleven of its page widgets dim, on every page; head 1 stays lit.
    setRaw (*processor, headOn (2), 0.0f);
    editor->timerCallback();
    int dimmed = 0;
    for (const auto* suffix : { "-row0", "-row1", "-row2", "-row3", "-rev" })
    {
        for (auto* control : editor->controlsAt ("h2" + juce::String (suffix)))
        {
            EXPECT_NEAR (dim, control->getAlpha(), 0.01f);
            ++dimmed;
        }
        EXPECT_EQ (1.0f, alphaOf ("h1" + juce::String (suffix)));
    }
    // Eleven widgets: four rows on the first page, four on the second, two on the third, plus the
    // reverse switch, which only the first page has.
    EXPECT_EQ (11, dimmed);
    EXPECT_EQ (1.0f, alphaOf ("head2"));  // the badge itself is never dimmed

    // Switching the head back on undoes the dimming on the next tick.
    setRaw (*processor, headOn (2), 1.0f);
    editor->timerCallback();
    EXPECT_EQ (1.0f, alphaOf ("h2-row3"));
}

TEST_F (EditorFixture, HeadBadgesShowWhichHeadsAreOnAndSounding)
{
    // The default program: heads 1-4 on, 5 and 6 off. Head 1 sounds; head 5 has a sounding
    // marker although it is off, which must not light it; head 2 is on but silent.
    sampler_halcyra::ViewSnapshot frame;
    // Markers name heads from 0: the first is head 1 sounding at 0.8, the second head 5 sounding,
    // and the third head 2 at amplitude 0.
    frame.markerCount = 3;
    frame.markers[0] = makeMarker (0, 0, 0.3f, 0.1f, 0.5f, 0.8f);
    frame.markers[1] = makeMarker (4, 0, 0.3f, 0.1f, 0.5f, 0.8f);
    frame.markers[2] = makeMarker (1, 0, 0.3f, 0.1f, 0.5f, 0.0f);
    deliver (frame);

    // The low bits are the heads that are on (0x0f for heads 1-4), and bit 8 + n marks head n+1 as
    // sounding. Head 5's marker sets nothing because head 5 is off.
    EXPECT_EQ (0x0f | (1 << 8), editor->headMask());
    EXPECT_EQ (editor->headMask(), editor->lastHeadMask);  // the new frame repainted the badges

    // Snapshotting at scale 1 on the 944-wide editor makes ledCentre's pixels match the image's.
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    const auto led = [&] (int n) { return image.getPixelAt (ledCentre (n).x, ledCentre (n).y); };
    // A sounding LED is its head's section colour mixed 60% toward the text colour.
    const auto sounding = qm::sectionColour (0).interpolatedWith (qm::theme::text, 0.6f);
    EXPECT_LT ((float) qm::test::colourDistance (led (1), sounding), 40.0f);
    // On and silent: a dim LED, darker than a sounding one would be.
    EXPECT_LT (qm::test::brightness (led (2)), qm::test::brightness (qm::sectionColour (1)) - 20.0f);
    EXPECT_GT ((float) qm::test::colourDistance (led (2), qm::sectionColour (1).interpolatedWith (qm::theme::text, 0.6f)), 40.0f);
    // Off heads show no LED: the outline and number are muted, nowhere near the section colour.
    for (const int n : { 5, 6 })
        EXPECT_GT ((float) qm::test::colourDistance (led (n), qm::sectionColour (n - 1).interpolatedWith (qm::theme::text, 0.6f)), 60.0f) << n;

    // A head switched on again lights from the next tick.
    setRaw (*processor, headOn (5), 1.0f);
    editor->timerCallback();
    // With head 5 on, its marker from the last frame now counts: 0x1f for heads 1-5 and bit 8 + 4
    // = 12 for its sound.
    EXPECT_EQ (0x1f | (1 << 8) | (1 << 12), editor->headMask());
}

TEST (SourceLabelTest, NamesTheSourceWithItsState)
{
    struct Case
    {
        const char* id;
        bool loading, missing;
        juce::String expected;
    };
    // "none" reads the same whatever the flags. Built-in ids show a table name, and the test
    // expects id 9 to show entry 7's name. Paths lose their folders (either slash) and only their
    // last extension, so a leading-dot name stays whole. Flags append " (loading)" and then "
    // (missing)".
    const Case cases[] = {
        { "none", false, false, "Empty - drop audio here" },
        { "none", true, true, "Empty - drop audio here" },
        { "builtin:0", false, false, lumora::builtinSources[0].name },
        { "builtin:9", false, false, lumora::builtinSources[7].name },
        { "builtin:3", true, false, juce::String (lumora::builtinSources[3].name) + " (loading)" },
        { "C:\\Samples\\rain.field.wav", false, false, "rain.field" },
        { "/home/me/Music/Orvane/rain.field.wav", false, false, "rain.field" },
        { "/home/me/Music/Orvane/noext", false, false, "noext" },
        { "/home/me/.hidden", false, false, ".hidden" },
        { "/home/me/a.dir\\b/take 3.flac", false, false, "take 3" },
        { "/gone/kick.wav", true, true, "kick (loading) (missing)" },
        { "/gone/kick.wav", false, true, "kick (missing)" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.expected, SamplerHalcyraEditor::sourceLabelFor (c.id, c.loading, c.missing)) << c.id;
}

// Uses the picker on the fixture's processor, so a choice made here is the one the editor's bar
// shows.
TEST_F (EditorFixture, SourceBarActionsReachThePicker)
{
    auto& picker = processor->sourcePicker;
    auto* name = dynamic_cast<juce::Button*> (editor->sourceBar.getComponent ("src-name"));
    ASSERT_NE (nullptr, name);
    // A built-in source is made on the loader thread the first time: wait until it arrives.
    const auto settle = [&]
    {
        // Waits first, then keeps waiting in 20 ms steps for up to 5 seconds while a load is still
        // running.
        runMessages (20);
        for (int waited = 0; waited < 5000 && picker.isLoading(); waited += 20)
            runMessages (20);
    };
    const auto click = [&] (const char* itemId)
    {
        auto* button = dynamic_cast<juce::Button*> (editor->sourceBar.getComponent (itemId));
        ASSERT_NE (nullptr, button) << itemId;
        // triggerClick only posts the click, so settle is needed before checking its effect.
        button->triggerClick();
        settle();
    };

    picker.choose (lumora::makeBuiltinId (2));
    settle();
    // The text is compared up to " (" so a loading or missing suffix does not matter.
    EXPECT_EQ (juce::String (lumora::builtinSources[2].name), name->getButtonText().upToFirstOccurrenceOf (" (", false, false));

    // Next from source 2 gives 3, and two steps back give 1.
    click ("src-next");
    EXPECT_EQ (lumora::makeBuiltinId (3), picker.getCurrentId());
    click ("src-prev");
    click ("src-prev");
    EXPECT_EQ (lumora::makeBuiltinId (1), picker.getCurrentId());

    click ("src-clear");
    EXPECT_EQ (juce::String ("none"), picker.getCurrentId());
    EXPECT_EQ (juce::String ("Empty - drop audio here"), name->getButtonText());

    click ("src-dice");
    // The dice only has to pick some source; which one is not checked.
    EXPECT_NE (juce::String ("none"), picker.getCurrentId());

    int browsed = 0, menus = 0;
    // Replacing the two hooks with counters keeps real windows from opening.
    editor->openFileBrowser = [&] { ++browsed; };
    editor->openSourceMenu = [&] { ++menus; };
    click ("src-load");
    click ("src-name");
    EXPECT_EQ (1, browsed);
    EXPECT_EQ (1, menus);

    // Clearing the memory tape is a request to the audio thread, not an undoable change.
    struct Counter : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    } changes;
    processor->addChangeListener (&changes);
    click ("clear");
    processor->removeChangeListener (&changes);
    EXPECT_TRUE (processor->clearMemoryRequest.load());
    EXPECT_EQ (0, changes.count);
}

TEST_F (EditorFixture, SourceBarTakesOnlyExistingAudioFiles)
{
    // The drop folder holds a directory named like a WAV, a text file and a real WAV with an
    // upper-case extension.
    const auto folder = home.folder.getChildFile ("drops");
    ASSERT_TRUE (folder.getChildFile ("a folder.wav").createDirectory());
    ASSERT_TRUE (folder.getChildFile ("notes.txt").replaceWithText ("not audio"));
    const auto wav = folder.getChildFile ("LOUD.WAV");
    {
        // The test tone is a 4800-sample mono sine at half amplitude, written as 16-bit at 48 kHz.
        juce::AudioBuffer<float> buffer (1, 4800);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (0, i, 0.5f * std::sin ((float) i * 0.05f));
        std::unique_ptr<juce::OutputStream> stream (wav.createOutputStream());
        ASSERT_NE (nullptr, stream);
        std::unique_ptr<juce::AudioFormatWriter> writer (
            juce::WavAudioFormat().createWriterFor (stream.get(), 48000.0, 1, 16, {}, 0));
        ASSERT_NE (nullptr, writer);
        // On success the JUCE writer owns the stream, so the unique_ptr gives it up. The writer is
        // destroyed at the end of the block, which finishes the file.
        stream.release();
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples()));
    }

    const auto path = [&] (const char* file) { return folder.getChildFile (file).getFullPathName(); };
    struct Case
    {
        juce::StringArray files;
        bool accepted;
    };
    // A list is accepted as soon as one file is an existing audio file, whatever the case of its
    // extension.
    const Case cases[] = {
        { { path ("a folder.wav") }, false },
        { { path ("missing.wav") }, false },
        { { path ("notes.txt") }, false },
        { { path ("notes.txt"), path ("LOUD.WAV") }, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.accepted, editor->sourceBar.isInterestedInFileDrag (c.files)) << c.files.joinIntoString (", ");

    const auto before = processor->sourcePicker.getCurrentId();
    // A drop with no usable file keeps the current source, and in the second drop the missing file
    // is passed over.
    editor->onSourceBarDrop ({ path ("notes.txt") }, "src-name");
    EXPECT_EQ (before, processor->sourcePicker.getCurrentId());
    editor->onSourceBarDrop ({ path ("missing.wav"), path ("LOUD.WAV") }, "src-name");
    EXPECT_EQ (wav.getFullPathName(), processor->sourcePicker.getCurrentId());

    // A drop anywhere on the window chooses the file too, and the highlight frames the work area.
    processor->sourcePicker.clear();
    // A point in the window's lower half; the highlight is the union of the orbit and the heads
    // view.
    editor->filesDropped ({ wav.getFullPathName() }, 400, 700);
    EXPECT_EQ (wav.getFullPathName(), processor->sourcePicker.getCurrentId());
    EXPECT_EQ (editor->orbit.getBounds().getUnion (editor->headsView.getBounds()), editor->getDropHighlightArea ({}));
}

TEST_F (EditorFixture, HeadPagesShowOnePageOfKnobsAtATime)
{
    // Joins the parameter ids of the widgets shown at a cell, in their order.
    const auto visible = [&] (const juce::String& cell)
    {
        juce::StringArray ids;
        for (auto* control : editor->controlsAt (cell))
            if (control->isVisible())
                ids.add (control->getProperties()[qm::props::parameterID].toString());
        return ids.joinIntoString (",");
    };
    EXPECT_EQ (juce::String ("h3pos"), visible ("h3-row0"));
    EXPECT_EQ (juce::String ("h3level"), visible ("h3-row3"));

    // Button 1 is the second page; the click arrives when the message loop runs.
    editor->headPageBar.getButton (1)->triggerClick();
    runMessages (20);
    EXPECT_EQ (juce::String ("h3speed"), visible ("h3-row0"));
    EXPECT_EQ (juce::String ("h6blend"), visible ("h6-row3"));
    EXPECT_EQ (juce::String (""), visible ("h3-rev"));
    // The third widget at the cell keeps non-empty bounds after the page switch.
    EXPECT_FALSE (editor->controlsAt ("h3-row0")[2]->getBounds().isEmpty());

    editor->headPageBar.getButton (2)->triggerClick();
    runMessages (20);
    EXPECT_EQ (juce::String ("h1pan"), visible ("h1-row0"));
    EXPECT_EQ (juce::String ("h1tone"), visible ("h1-row1"));
    // The third page fills only two rows per head.
    EXPECT_EQ (juce::String (""), visible ("h1-row2"));

    // The page walk visits all three pages and comes back to the one shown.
    juce::StringArray seen;
    // The callback runs once for each page in order, and the page that was shown is selected again
    // afterwards.
    editor->visitPages ([&] { seen.add (visible ("h1-row0")); });
    EXPECT_EQ (juce::String ("h1pos,h1speed,h1pan"), seen.joinIntoString (","));
    EXPECT_EQ (2, editor->headPageBar.getSelected());
    EXPECT_EQ (juce::String ("h1pan"), visible ("h1-row0"));
}

TEST_F (EditorFixture, ResizingPlacesTheWidgetsAtTheirScaledCells)
{
    for (const float wanted : { 0.6f, 1.5f, 2.5f })
    {
        // Sizes are rounded, so 0.6 gives 566 x 485 and the scale is only near the wanted one.
        editor->setSize ((int) std::lround (944.0f * wanted), (int) std::lround (808.0f * wanted));
        const auto scale = editor->getScale();
        EXPECT_NEAR (wanted, scale, 0.002f);
        EXPECT_EQ (editor->getLayout().boundsOf ("heads-orbit", scale), editor->orbit.getBounds());
        for (const auto* cell : { "volume", "h4-row2", "mode" })
        {
            juce::Component expected;
            // Placing a spare component gives the bounds the layout means for the cell at this
            // scale.
            editor->getLayout().place (expected, cell, scale);
            EXPECT_FALSE (expected.getBounds().isEmpty()) << cell;
            EXPECT_EQ (expected.getBounds(), editor->controlsAt (cell)[0]->getBounds()) << cell;
        }
        // The orbit and heads view draw in units of the editor's scale.
        EXPECT_FLOAT_EQ (scale, editor->orbit.unit);
        EXPECT_FLOAT_EQ (scale, editor->headsView.unit);
    }
}

// The window at scale 1 and 1.5 with a few heads sounding, for a person to look at.
TEST_F (EditorFixture, ContactSheet)
{
    sampler_halcyra::ViewSnapshot frame;
    frame.markerCount = 4;
    // Four heads sound with loops moved further along for each head, so all four markers can be
    // seen.
    for (int head = 0; head < 4; ++head)
        frame.markers[(size_t) head] = makeMarker (head, 0, 0.2f + 0.15f * (float) head, 0.1f * (float) head,
                                                   0.3f + 0.15f * (float) head, 0.7f);
    frame.newestVoice = 0;
    frame.outputPeak = 0.5f;
    deliver (frame);
    setRaw (*processor, "mode", 1.0f);
    editor->timerCallback();

    const auto one = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    EXPECT_TRUE (qm::test::writeContactSheet (one, "editor.png"));
    // 1.5 times the design size of 944 x 808.
    editor->setSize (1416, 1212);
    const auto large = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    EXPECT_TRUE (qm::test::writeContactSheet (large, "editor-1.5.png"));
}
} // namespace
