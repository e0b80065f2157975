/*
 * Exercises SourcePicker, which chooses what the sampler plays: a built-in source (id
 * "builtin:N"), a file path or "none". It publishes the chosen sample into its SampleStore. Each
 * test gets a JUCE initialiser, a temporary home whose library folder the picker scans, and a test
 * processor. File loads run on the shared SampleLoader thread, and their results come back through
 * the message loop, so the tests pump that loop with pumpUntil. Calls from a host thread are
 * played out on a std::thread. The ids the picker reports can trail what the store already plays
 * until the message thread catches up.
 */
#include "SampleTestHelpers.h"
#include "ParameterTestSupport.h"

#include "processor/sources/BuiltinSources.h"
#include "processor/sources/SampleLoader.h"
#include "processor/sources/SourcePicker.h"
#include "processor/state/StateTags.h"

#include <thread>

using namespace lumora;
using halcyra_test::pumpUntil;

namespace
{
// Members are built in the order they are declared, so the JUCE initialiser exists before the home
// and the processor and is destroyed after them.
class SourcePickerTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
    halcyra_test::TempHome home;
    juce::WavAudioFormat wav;
    halcyra_test::TestProcessor processor;

    // The destructor body runs before any member goes, so the loader is drained while the message
    // manager still exists.
    ~SourcePickerTest() override { halcyra_test::drainLoader(); }

    // A WAV file in the library folder (sub is a folder below it, or empty).
    juce::String libraryFile (const juce::String& sub, const juce::String& name, int frames = 1000)
    {
        auto folder = home.libraryFolder();
        if (sub.isNotEmpty())
            folder = folder.getChildFile (sub);
        const auto file = folder.getChildFile (name);
        // EXPECT rather than ASSERT, because this helper returns a value; a failed write is
        // reported and the test goes on.
        EXPECT_TRUE (halcyra_test::writeAudioFile (file, wav, 2, 16, frames));
        return file.getFullPathName();
    }

    // A retired entry holding path means a sample of that file reached the store at some point;
    // null entries, left by publishing nothing, are skipped.
    static bool anyRetiredFrom (SourcePicker& picker, const juce::String& path)
    {
        for (const auto& r : picker.getStore().retired)
            if (r.sample != nullptr && r.sample->path == path)
                return true;
        return false;
    }
};
} // namespace

TEST_F (SourcePickerTest, NewPickerPlaysBuiltinZero)
{
    SourcePicker picker (processor);
    EXPECT_EQ (picker.getCurrentId(), "builtin:0");
    EXPECT_FALSE (picker.isMissing());
    EXPECT_FALSE (picker.isLoading());
    EXPECT_EQ (picker.getFallbackBuiltin(), 0);
    EXPECT_EQ (picker.getStore().getCurrent(), renderBuiltinSource (0));
    // audioSample is the raw pointer the audio thread reads, and it must match the shared current
    // sample.
    EXPECT_EQ (picker.getStore().audioSample.load(), renderBuiltinSource (0).get());
    EXPECT_EQ (picker.getLibrary().folder, home.libraryFolder());
}

TEST_F (SourcePickerTest, IdsNameBuiltinsByClampedNumber)
{
    // builtin:12 clamps to 7, the last of the eight built-ins; negative or non-numeric parts give
    // 0; digits followed by other text keep the digits.
    const std::pair<const char*, int> cases[] = {
        { "builtin:5", 5 }, { "builtin:12", 7 }, { "builtin:-3", 0 }, { "builtin:x", 0 },
        { "builtin:", 0 }, { "noColon", 0 }, { "builtin:3abc", 3 },
    };
    for (auto [id, index] : cases)
        EXPECT_EQ (builtinIndexFromId (id), index) << id;
    EXPECT_EQ (makeBuiltinId (6), "builtin:6");
    EXPECT_TRUE (isNoneSource ("none"));
    EXPECT_FALSE (isNoneSource ("None"));

    SourcePicker picker (processor);
    picker.setInternal ("builtin:12");
    // The id keeps exactly what was asked for, while the sample played is the clamped built-in 7.
    EXPECT_EQ (picker.getCurrentId(), "builtin:12");
    ASSERT_TRUE (pumpUntil ([&] { return ! picker.isLoading(); }));
    EXPECT_EQ (picker.getStore().getCurrent(), renderBuiltinSource (7));
}

TEST_F (SourcePickerTest, ChooseSkipsTheCurrentIdUnlessMissing)
{
    SourcePicker picker (processor);
    const int before = picker.getGeneration();
    picker.choose ("builtin:0");
    // Choosing the id that already plays bumps no generation, so no request is made.
    EXPECT_EQ (picker.getGeneration(), before);

    picker.choose ("builtin:2");
    EXPECT_EQ (picker.getGeneration(), before + 1);
    ASSERT_TRUE (pumpUntil ([&] { return ! picker.isLoading(); }));
    EXPECT_EQ (picker.getStore().getCurrent(), renderBuiltinSource (2));

    const auto absent = home.folder.getChildFile ("gone.wav").getFullPathName();
    picker.choose (absent);
    // A path that does not exist is marked missing at once, and built-in 0 plays in its place
    // without any load.
    EXPECT_TRUE (picker.isMissing());
    EXPECT_EQ (picker.getStore().getCurrent(), renderBuiltinSource (0));

    // Retrying a missing file loads it once it is there.
    ASSERT_TRUE (halcyra_test::writeAudioFile (juce::File (absent), wav, 1, 16, 100));
    picker.choose (absent);
    // The file now exists, so a load is queued, and loading stays set until its result is handled
    // on the message thread.
    EXPECT_TRUE (picker.isLoading());
    ASSERT_TRUE (pumpUntil ([&] { return ! picker.isLoading(); }));
    EXPECT_FALSE (picker.isMissing());
    EXPECT_EQ (picker.getStore().getCurrent()->path, absent);

    // Choosing it again while it plays does nothing.
    const int playing = picker.getGeneration();
    picker.choose (absent);
    EXPECT_EQ (picker.getGeneration(), playing);
}

TEST_F (SourcePickerTest, ClearPlaysNothing)
{
    SourcePicker picker (processor);
    picker.clear();
    EXPECT_EQ (picker.getCurrentId(), "none");
    EXPECT_EQ (picker.getStore().getCurrent(), nullptr);
    EXPECT_EQ (picker.getStore().audioSample.load(), nullptr);
    EXPECT_FALSE (picker.isMissing() || picker.isLoading());
}

TEST_F (SourcePickerTest, UnplayablePathsFallBackAndKeepTheirId)
{
    SourcePicker picker (processor);
    home.folder.getChildFile ("dir.wav").createDirectory();
    home.folder.getChildFile ("notes.txt").replaceWithText ("x");
    // None of these ids can be loaded: an empty id, a directory named .wav, a text file, a
    // relative path and a Windows-style path.
    for (const auto& id : { juce::String(), home.folder.getChildFile ("dir.wav").getFullPathName(),
                            home.folder.getChildFile ("notes.txt").getFullPathName(),
                            juce::String ("relative/file.wav"), juce::String ("C:\\Samples\\pad.wav") })
    {
        // Setting builtin:4 first makes each id a real change, so the fallback is applied anew
        // each round.
        picker.setInternal ("builtin:4");
        picker.setInternal (id);
        EXPECT_EQ (picker.getCurrentId(), id);
        EXPECT_TRUE (picker.isMissing()) << id;
        EXPECT_FALSE (picker.isLoading());
        // The fallback is always built-in 0, not the built-in that played just before.
        EXPECT_EQ (picker.getStore().getCurrent(), renderBuiltinSource (0));
    }
}

// The library's order and the step rule: wrap around; from outside the list +1 goes to the
// first entry and -1 to the last.
TEST_F (SourcePickerTest, StepWrapsThroughBuiltinsThenLibrary)
{
    const auto b = libraryFile ("Pads", "b10.wav");
    const auto a = libraryFile ("", "b9.WAV");
    SourcePicker picker (processor);
    ASSERT_EQ (picker.getLibrary().files, (std::vector<juce::String> { a, b }));

    struct Case { juce::String from; int direction; juce::String to; };
    // From builtin:0, -1 wraps to the last library file b. From builtin:7, +1 moves on into the
    // library at a. From b, +1 wraps to builtin:0. none and a path outside the list count as
    // outside, so +1 gives the first entry and -1 the last.
    const Case cases[] = {
        { "builtin:0", +1, "builtin:1" }, { "builtin:0", -1, b }, { "builtin:7", +1, a },
        { b, +1, "builtin:0" }, { "none", +1, "builtin:0" }, { "none", -1, b },
        { "/elsewhere/x.wav", +1, "builtin:0" },
    };
    for (const auto& c : cases)
    {
        picker.setInternal (c.from);
        picker.step (c.direction);
        EXPECT_EQ (picker.getCurrentId(), c.to) << c.from << " " << c.direction;
    }
    // Lets the file loads started by the steps finish before the fixture is torn down.
    ASSERT_TRUE (pumpUntil ([&] { return ! picker.isLoading(); }));
}

TEST_F (SourcePickerTest, StepWithEmptyLibraryStaysInBuiltins)
{
    SourcePicker picker (processor);
    picker.setInternal ("builtin:7");
    // With no library files the list holds only the eight built-ins, so +1 from 7 wraps to 0, and
    // -1 from none lands on 7.
    picker.step (+1);
    EXPECT_EQ (picker.getCurrentId(), "builtin:0");
    picker.setInternal ("none");
    picker.step (-1);
    EXPECT_EQ (picker.getCurrentId(), "builtin:7");
}

TEST_F (SourcePickerTest, StepRescansOnlyAfterThreeSeconds)
{
    SourcePicker picker (processor);
    picker.step (+1); // the first step scans
    libraryFile ("", "late.wav");
    picker.step (+1);
    // late.wav was written after the first scan, and this step came within the rescan interval, so
    // the list still has only the eight built-ins.
    EXPECT_EQ (picker.listSourceIds().size(), 8);

    juce::Thread::sleep ((int) SourcePicker::kRescanIntervalMs + 100);
    picker.step (+1);
    // Past the interval, the step rescans and finds late.wav: eight built-ins plus one file.
    EXPECT_EQ (picker.listSourceIds().size(), 9);
}

TEST_F (SourcePickerTest, NewerRequestOvertakesAnOlderLoad)
{
    // 400000 frames keep the first load running while the second request arrives.
    const auto first = libraryFile ("", "first.wav", 400000);
    const auto second = libraryFile ("", "second.wav", 500);
    SourcePicker picker (processor);

    picker.choose (first);
    picker.choose (second);
    ASSERT_TRUE (pumpUntil ([&] { return ! picker.isLoading(); }));
    // Extra loop time lets a stale result from the first load arrive, and it must be dropped.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100); // any late result
    EXPECT_EQ (picker.getStore().getCurrent()->path, second);
    // No retired entry from first shows that its sample never reached the store, not even briefly.
    EXPECT_FALSE (anyRetiredFrom (picker, first));

    // A built-in chosen during a load clears loading at once (once synthesised); the file never
    // plays.
    renderBuiltinSource (3);
    picker.choose (first);
    EXPECT_TRUE (picker.isLoading());
    picker.choose ("builtin:3");
    EXPECT_FALSE (picker.isLoading());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    EXPECT_EQ (picker.getStore().getCurrent(), renderBuiltinSource (3));
    EXPECT_FALSE (anyRetiredFrom (picker, first));
}

// A host that changes programs or loads states on its own thread, in a burst: the newest request
// is in the store before the host's call returns, and the message thread brings the id up to date.
TEST_F (SourcePickerTest, ABurstOfHostRequestsPlaysTheNewestAtOnce)
{
    SourcePicker picker (processor);
    const int before = picker.getGeneration();
    std::thread ([&]
                 {
                     // Seven setInternal calls (1 to 7) plus the read make kNumBuiltinSources
                     // requests, and each one bumps the generation.
                     for (int n = 1; n < kNumBuiltinSources; ++n)
                         picker.setInternal (makeBuiltinId (n));
                     picker.read (juce::ValueTree (lumora::kExtraTag).setProperty ("source", "builtin:3", nullptr), "source");
                 }).join();
    // The id to save already names the newest request, while getCurrentId trails until the message
    // thread runs.
    EXPECT_EQ (picker.getIdToSave(), "builtin:3");
    EXPECT_EQ (picker.getStore().getCurrent(), renderBuiltinSource (3));
    // The built-ins were published straight from the host thread, so no request is left waiting.
    EXPECT_FALSE (picker.isRequestInFlight());
    EXPECT_EQ (picker.getGeneration(), before + kNumBuiltinSources);

    ASSERT_TRUE (pumpUntil ([&] { return picker.getCurrentId() == "builtin:3"; }));
    // More loop time lets posts left over from the earlier requests run, which must not roll the
    // id back.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (picker.getCurrentId(), "builtin:3");
    EXPECT_FALSE (picker.isLoading() || picker.isMissing());
    EXPECT_EQ (picker.getStore().getCurrent(), renderBuiltinSource (3));
}

// Synthesis takes up to a tenth of a second, too long for the message thread: the first choice
// of a built-in source returns at once, the sample before plays on, and the synthesis arrives
// from the loader thread.
TEST_F (SourcePickerTest, FirstChoiceOfABuiltinIsSynthesisedOnTheLoaderThread)
{
    SourcePicker picker (processor);
    const int n = 6;
    {
        // The cache is guarded by its mutex; clearing entry 6 forces the next choice of it to be
        // synthesised.
        std::lock_guard<std::mutex> lock (builtinSourceCacheMutex());
        builtinSourceCache()[n].reset();
    }
    auto gate = std::make_shared<juce::WaitableEvent>();
    // The gate job keeps the loader thread busy, so the synthesis job waits behind it and the
    // state below can be observed.
    SampleLoader::addJob ([gate] { gate->wait (10000); }); // holds the loader thread meanwhile

    const auto before = picker.getStore().getCurrent();
    picker.choose (makeBuiltinId (n));
    EXPECT_EQ (picker.getCurrentId(), makeBuiltinId (n));
    EXPECT_TRUE (picker.isLoading());
    EXPECT_EQ (cachedBuiltinSource (n), nullptr);
    EXPECT_EQ (picker.getStore().getCurrent(), before);

    // An offline block waits for the request once, for a bounded time, then renders on.
    EXPECT_TRUE (picker.isRequestInFlight());
    const auto waitFrom = juce::Time::getMillisecondCounter();
    // The first wait blocks for the full 150 ms, since the request is stuck behind the gate. The
    // second returns quickly, because the wait is made only once per request. 140 leaves some
    // slack for timer granularity.
    std::thread ([&] { picker.awaitRequestedSource (150); }).join();
    EXPECT_GE (juce::Time::getMillisecondCounter() - waitFrom, 140u);
    const auto againFrom = juce::Time::getMillisecondCounter();
    std::thread ([&] { picker.awaitRequestedSource (150); }).join();
    EXPECT_LT (juce::Time::getMillisecondCounter() - againFrom, 100u);

    // The loader thread hands the sample to the store itself; the message thread only clears
    // the flags after.
    gate->signal();
    // Polls without pumping the message loop, which shows that the loader thread put the sample
    // into the store on its own.
    for (int tries = 0; tries < 500 && picker.isRequestInFlight(); ++tries)
        juce::Thread::sleep (10);
    EXPECT_EQ (picker.getStore().getCurrent(), cachedBuiltinSource (n));
    ASSERT_TRUE (pumpUntil ([&] { return ! picker.isLoading(); }));
    EXPECT_FALSE (picker.isMissing());
    ASSERT_NE (cachedBuiltinSource (n), nullptr);
    EXPECT_EQ (picker.getStore().getCurrent(), cachedBuiltinSource (n));
}

// Named AfterDestruction*: the test command runs it under AddressSanitizer, which sees a
// result delivered to a freed picker.
TEST_F (SourcePickerTest, AfterDestructionResultsAreDropped)
{
    // A long file keeps its load running past the picker's destruction.
    const auto file = libraryFile ("", "slow.wav", 400000);
    {
        SourcePicker picker (processor);
        picker.choose (file);
        // The read and the host-thread setInternal both leave work posted to the message thread,
        // aimed at this picker.
        picker.read (juce::ValueTree (lumora::kExtraTag).setProperty ("source", "builtin:2", nullptr), "source");
        std::thread ([&] { picker.setInternal ("builtin:5"); }).join();
    }
    // Posted callbacks run after the picker is gone; they must do nothing, and AddressSanitizer
    // would flag any use of the freed object.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (500);
}

// State loading: a missing file's id survives into the next save; an absent property means the
// fallback; an invalid tree changes nothing; off the message thread the sample plays at once and
// the id follows on the message thread.
TEST_F (SourcePickerTest, ReadAppliesTheStatesSource)
{
    SourcePicker picker (processor);
    const juce::Identifier key ("source");
    const auto absent = home.folder.getChildFile ("Samples/lost pad.wav").getFullPathName();

    // The missing file's path stays the current id, so a later save writes it back, while built-in
    // 0 plays.
    picker.read (juce::ValueTree (lumora::kExtraTag).setProperty (key, absent, nullptr), key);
    EXPECT_TRUE (picker.isMissing());
    EXPECT_EQ (picker.getCurrentId(), absent);
    EXPECT_EQ (picker.getStore().getCurrent(), renderBuiltinSource (0));

    // An invalid tree is ignored and the id is left as it was.
    picker.read (juce::ValueTree(), key);
    EXPECT_EQ (picker.getCurrentId(), absent);

    picker.setInternal ("builtin:6");
    // A valid tree without the property falls back to builtin:0.
    picker.read (juce::ValueTree (lumora::kExtraTag), key);
    EXPECT_EQ (picker.getCurrentId(), "builtin:0");

    std::thread host ([&]
                      {
                          picker.read (juce::ValueTree (lumora::kExtraTag).setProperty (key, "builtin:4", nullptr), key);
                          // Off the message thread the id is not updated yet, even though the
                          // store already plays built-in 4.
                          EXPECT_EQ (picker.getCurrentId(), "builtin:0"); // guarded read off the message thread
                      });
    host.join();
    EXPECT_EQ (picker.getCurrentId(), "builtin:0");
    EXPECT_EQ (picker.getIdToSave(), "builtin:4");
    EXPECT_EQ (picker.getStore().getCurrent(), renderBuiltinSource (4));
    // Once the message thread runs, the id catches up with what the store already plays.
    ASSERT_TRUE (pumpUntil ([&] { return picker.getCurrentId() == "builtin:4" && ! picker.isLoading(); }));

    std::thread ([&] { picker.setInternal ("none"); }).join();
    EXPECT_EQ (picker.getStore().getCurrent(), nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return picker.getCurrentId() == "none"; }));
}

TEST_F (SourcePickerTest, LibraryScanIgnoresCaseAndSurvivesLinkCycles)
{
    const auto root = home.libraryFolder();
    const auto upper = libraryFile ("", "Drum2.FLAC");
    const auto mixed = libraryFile ("Sub", "drum10.Wav");
    const auto ogg = libraryFile ("Sub", "drum1.ogg");
    root.getChildFile ("readme.txt").replaceWithText ("x");
    // Sub/loop links back to the library root, so a scan that followed it would never end.
    ASSERT_TRUE (root.createSymbolicLink (root.getChildFile ("Sub/loop"), true));

    SourcePicker picker (processor);
    // readme.txt is skipped, extensions match whatever their case, and each file appears once
    // despite the link cycle.
    EXPECT_EQ (picker.getLibrary().files, (std::vector<juce::String> { upper, ogg, mixed }));
}

TEST_F (SourcePickerTest, MenuGroupsLibraryBySubFolder)
{
    const auto pad = libraryFile ("Pads", "pad.wav");
    const auto loose = libraryFile ("", "loose.wav");
    SourcePicker picker (processor);
    // Playing pad.wav makes its menu item the ticked one.
    picker.setInternal (pad);
    ASSERT_TRUE (pumpUntil ([&] { return ! picker.isLoading(); }));

    picker.rescan();
    const auto menu = picker.buildMenu (picker.getLibrary().files);
    std::vector<juce::String> top;
    std::vector<std::pair<juce::String, bool>> builtinItems;
    std::map<juce::String, std::vector<std::tuple<int, juce::String, bool>>> sub;
    bool emptyEnabled = false;
    // Headers and separators are skipped, so top lists only the item texts in menu order.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSectionHeader || item.isSeparator)
            continue;
        top.push_back (item.text);
        if (item.itemID == SourcePicker::kMenuEmpty)
            emptyEnabled = item.isEnabled;
        if (item.subMenu == nullptr)
            continue;
        for (juce::PopupMenu::MenuItemIterator s (*item.subMenu); s.next();)
        {
            const auto& entry = s.getItem();
            if (item.text == "Built-in")
                builtinItems.push_back ({ entry.text, entry.isTicked });
            else
                sub[item.text].push_back ({ entry.itemID, entry.text, entry.isTicked });
        }
    }

    EXPECT_EQ (top, (std::vector<juce::String> { "Built-in", "Pads", "Uncategorised", "Load file...",
                                                  "Empty", "Open library folder", "Rescan library" }));
    ASSERT_EQ (builtinItems.size(), 8u);
    EXPECT_EQ (builtinItems[0].first, "Felt Piano  (Keys)");
    // No built-in is ticked while a library file plays.
    EXPECT_FALSE (builtinItems[0].second);
    EXPECT_TRUE (emptyEnabled);
    // loose.wav sorts first in the library, so it is item 1000.
    EXPECT_EQ (sub["Uncategorised"], (std::vector<std::tuple<int, juce::String, bool>> { { 1000, "loose", false } }));
    // pad is item 1001, one past loose; library items are numbered from 1000 in library order.
    EXPECT_EQ (sub["Pads"], (std::vector<std::tuple<int, juce::String, bool>> { { 1001, "pad", true } }));
    (void) loose;
}

TEST_F (SourcePickerTest, MenuOfEmptyLibrary)
{
    SourcePicker picker (processor);
    picker.clear();
    const auto menu = picker.buildMenu ({});
    bool sawEmptyNote = false;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        // Item id -1 is the note shown in place of library entries, and it is disabled.
        if (item.itemID == -1)
        {
            sawEmptyNote = true;
            EXPECT_EQ (item.text, "Library empty: add files to Documents/Quillmere/Library/Sampler Halcyra");
            EXPECT_FALSE (item.isEnabled);
        }
        if (item.itemID == SourcePicker::kMenuEmpty)
        {
            // Empty is disabled because nothing plays already after clear().
            EXPECT_FALSE (item.isEnabled);
        }
        if (item.text == "Built-in")
        {
            // With nothing playing, no built-in is ticked.
            for (juce::PopupMenu::MenuItemIterator s (*item.subMenu); s.next();)
                EXPECT_FALSE (s.getItem().isTicked);
        }
    }
    EXPECT_TRUE (sawEmptyNote);
}

TEST_F (SourcePickerTest, MenuResultsAct)
{
    SourcePicker picker (processor);
    int loadFileCalls = 0;
    const std::function<void()> onLoad = [&] { ++loadFileCalls; };
    std::vector<juce::String> files;
    // 4003 files take ids 1000 to 5002, which overlap the ids of the action items.
    for (int k = 0; k < 4003; ++k)
        files.push_back ("/library/file" + juce::String (k) + ".wav");

    // Built-in items are numbered from 1, so id 3 chooses builtin:2.
    picker.handleMenuResult (3, {}, onLoad);
    EXPECT_EQ (picker.getCurrentId(), "builtin:2");
    picker.handleMenuResult (SourcePicker::kMenuEmpty, {}, onLoad);
    EXPECT_EQ (picker.getCurrentId(), "none");
    picker.handleMenuResult (SourcePicker::kMenuLoadFile, {}, onLoad);
    EXPECT_EQ (loadFileCalls, 1);
    // An empty callback is skipped, and loadFileCalls stays 1.
    picker.handleMenuResult (SourcePicker::kMenuLoadFile, {}, {});
    // Each of these ids matches no item: 0, -1, 9 (past the eight built-ins), 999 (below the first
    // library id) and 5005 (no files given).
    for (int ignored : { 0, -1, 9, 999, 5005 })
        picker.handleMenuResult (ignored, {}, onLoad);
    EXPECT_EQ (picker.getCurrentId(), "none");
    EXPECT_EQ (loadFileCalls, 1);

    // With over 4000 files, the file items win over the actions.
    picker.handleMenuResult (SourcePicker::kMenuLoadFile, files, onLoad);
    // The load-file id lands on file 4001 (id minus 1000), so the callback does not run.
    EXPECT_EQ (picker.getCurrentId(), files[4001]);
    EXPECT_EQ (loadFileCalls, 1);

    libraryFile ("", "new.wav");
    // Rescan picks up the new file right away, without waiting for the rescan interval.
    picker.handleMenuResult (SourcePicker::kMenuRescan, {}, onLoad);
    EXPECT_EQ (picker.getLibrary().files.size(), 1u);
}

// "Load" opens where a file can be picked at once: the library, else the Music folder, else the
// nearest folder above that exists (a missing folder would open at its parent with its name typed
// in as the file name).
TEST_F (SourcePickerTest, LoadDialogStartsInTheNearestFolderThatExists)
{
    SourcePicker picker (processor);
    const auto music = juce::File::getSpecialLocation (juce::File::userMusicDirectory);
    // The temporary home starts with neither the Music folder nor the library folder.
    ASSERT_FALSE (music.exists());
    ASSERT_FALSE (home.libraryFolder().exists());

    auto existing = music.getParentDirectory();
    // Walks up from the Music folder's parent until it reaches a folder that exists.
    while (! existing.isDirectory())
        existing = existing.getParentDirectory();
    EXPECT_EQ (picker.getBrowseStartFolder(), existing);

    ASSERT_TRUE (music.createDirectory());
    // Once the Music folder exists it is used, because the library is still missing.
    EXPECT_EQ (picker.getBrowseStartFolder(), music);

    ASSERT_TRUE (home.libraryFolder().createDirectory());
    // The library folder comes first as soon as it exists.
    EXPECT_EQ (picker.getBrowseStartFolder(), home.libraryFolder());
}
