// The plug-in's editor in a real window on an X display, opened through JUCE's VST3 hosting by
// the host tool's editor command, as a DAW opens it. Without a DISPLAY the suite starts Xvfb.

#include "editor/base/EditorBase.h"
#include "host/FreshXDisplay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#ifndef HALCYRA_HOST_TOOL
 #error "HALCYRA_HOST_TOOL must name the built halcyra-host"
#endif

namespace
{

// The instrument's own window at its design size, and the cells of its layout that the checks
// below look at (layout units, which are pixels at scale 1).
constexpr int designWidth = 944;
constexpr int designHeight = 808;
const juce::Rectangle<int> orbitCell { 12, 96, 206, 206 };
const juce::Rectangle<int> headsViewCell { 226, 96, 706, 206 };
const juce::Rectangle<int> sourceBarCell { 12, 48, 920, 40 };
const juce::Rectangle<int> modeCell { 28, 342, 328, 24 };  // Tape, Constellation, Memory
const juce::Rectangle<int> feedbackCell { 24, 682, 64, 76 };
const juce::Rectangle<int> wanderCell { 128, 562, 64, 76 };
const juce::Rectangle<int> headPageCell { 768, 313, 130, 20 };  // Play, Move, Mix
const juce::Rectangle<int> head1Row0 { 404, 354, 64, 60 };
juce::Rectangle<int> headBadge (int n) { return { 396 + 88 * (n - 1), 336, 80, 16 }; }

struct ToolRun
{
    int exitCode = -1;
    juce::String output;
};

class EditorHostTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (std::getenv ("DISPLAY") == nullptr)
            xvfb = std::make_unique<halcyra_test::FreshXDisplay> ("2400x2400x24");
    }

    static void TearDownTestSuite() { xvfb.reset(); }

    void SetUp() override
    {
        ASSERT_NE (std::getenv ("DISPLAY"), nullptr) << "no X display and no Xvfb";
        dir = juce::File::createTempFile ("-editor-host");
        ASSERT_TRUE (dir.createDirectory());
        // The plug-in's preset folder lives under HOME: keep the tool's away from the user's.
        home = dir.getChildFile ("home");
        ASSERT_TRUE (home.createDirectory());
    }

    void TearDown() override { dir.deleteRecursively(); }

    ToolRun runEditor (const juce::StringArray& steps, bool audio = false) const
    {
        juce::StringArray command { "env", "HOME=" + home.getFullPathName(), HALCYRA_HOST_TOOL, "editor" };
        for (const auto& step : steps)
            command.addArray ({ "--step", step });
        if (audio)
            command.add ("--audio");

        juce::ChildProcess process;
        ToolRun run;
        if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return run;
        run.output = process.readAllProcessOutput();
        process.waitForProcessToFinish (120000);
        run.exitCode = (int) process.getExitCode();
        return run;
    }

    juce::String path (const char* name) const { return dir.getChildFile (name).getFullPathName(); }

    static void expectCleanEnd (const ToolRun& run)
    {
        EXPECT_EQ (run.exitCode, 0) << run.output;
        EXPECT_TRUE (run.output.trimEnd().endsWith ("closed")) << run.output;
        for (const char* bad : { "Leaked objects", "JUCE Assertion", "X error", "Segmentation", "halcyra-host:" })
            EXPECT_FALSE (run.output.contains (bad)) << bad << "\n" << run.output;
    }

    // The header's bars at the design size, by the editor's own rule.
    static lumora::EditorBase::HeaderBars headerBars()
    {
        return lumora::EditorBase::layoutHeaderBars ((float) designWidth, lumora::EditorBase::layoutTitleUnits (true),
                                                     lumora::EditorBase::layoutBrandUnits (true), 1.0f);
    }

    static juce::String at (juce::Point<int> p) { return juce::String (p.x) + "," + juce::String (p.y); }

    juce::File dir, home;
    static inline std::unique_ptr<halcyra_test::FreshXDisplay> xvfb;  // when the suite started one
};

float brightness (juce::Colour c) { return (c.getFloatRed() + c.getFloatGreen() + c.getFloatBlue()) / 3.0f; }

// Whether some pixel of the area is close to the colour.
int countNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            if (std::abs (p.getRed() - colour.getRed()) <= tolerance && std::abs (p.getGreen() - colour.getGreen()) <= tolerance
                && std::abs (p.getBlue() - colour.getBlue()) <= tolerance)
                ++count;
        }
    return count;
}

bool anyNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    return countNear (image, area, colour, tolerance) > 0;
}

float meanBrightness (const juce::Image& image, juce::Rectangle<int> area)
{
    double sum = 0.0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            sum += brightness (image.getPixelAt (x, y));
    return (float) (sum / juce::jmax (1, area.getWidth() * area.getHeight()));
}

int countDifferent (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area, int tolerance)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            if (std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen())
                    + std::abs (p.getBlue() - q.getBlue()) > tolerance)
                ++count;
        }
    return count;
}

juce::Image load (const juce::File& file) { return juce::ImageFileFormat::loadFrom (file); }

juce::String centreOf (juce::Rectangle<int> area, float scale = 1.0f)
{
    const auto c = (area.toFloat() * scale).getCentre().roundToInt();
    return juce::String (c.x) + "," + juce::String (c.y);
}

// The centre of the n-th of `count` equal parts of a row of buttons.
juce::String buttonOf (juce::Rectangle<int> row, int n, int count)
{
    const auto w = row.getWidth() / count;
    return centreOf (row.withX (row.getX() + n * w).withWidth (w));
}

TEST_F (EditorHostTest, OpensAtItsDesignSizeWithHeaderSectionsAndWorkArea)
{
    const auto run = runEditor ({ "shot=" + path ("open.png"), "size=1416x1212", "shot=" + path ("large.png") });
    expectCleanEnd (run);
    EXPECT_TRUE (run.output.startsWith ("opened 944 x 808")) << run.output;
    EXPECT_TRUE (run.output.contains ("size 1416 x 1212 -> 1416 x 1212")) << run.output;

    for (const float scale : { 1.0f, 1.5f })
    {
        SCOPED_TRACE (scale);
        const auto image = load (dir.getChildFile (scale == 1.0f ? "open.png" : "large.png"));
        ASSERT_EQ (image.getWidth(), juce::roundToInt (designWidth * scale));
        ASSERT_EQ (image.getHeight(), juce::roundToInt (designHeight * scale));
        const auto at = [scale] (juce::Rectangle<int> r) { return (r.toFloat() * scale).getSmallestIntegerContainer(); };

        // Header: dark band with the product name in the text colour at the left.
        EXPECT_LT (brightness (image.getPixelAt (juce::roundToInt (600 * scale), 4)), 0.09f);
        EXPECT_TRUE (anyNear (image, at ({ 14, 8, 110, 20 }), juce::Colour (0xfff3e7d8), 24));
        // The preset name in the compact preset bar.
        const auto bars = headerBars();
        EXPECT_TRUE (anyNear (image, at (bars.presetBar), juce::Colour (0xfff3e7d8), 40));
        // Source bar: the built-in source's name in light text on its card.
        EXPECT_TRUE (anyNear (image, at (sourceBarCell.withWidth (280)), juce::Colour (0xfff3e7d8), 40));
        // Sections: the mode row lights Tape (the default program) in the accent colour.
        EXPECT_TRUE (anyNear (image, at (modeCell.withWidth (100)), juce::Colour (0xffc9783f), 40));
        EXPECT_FALSE (anyNear (image, at (modeCell.withTrimmedLeft (120)), juce::Colour (0xffc9783f), 20));
        // Work area: the orbit's core glows brighter than its corners.
        EXPECT_GT (meanBrightness (image, at (orbitCell.withSizeKeepingCentre (20, 20))),
                   meanBrightness (image, at (orbitCell.withSize (20, 20))) + 0.05f);
        // The heads view's waveform: accent-coloured bars in its upper lane.
        EXPECT_GT (countNear (image, at (headsViewCell.withHeight (140)), juce::Colour (0xffc9783f), 60), 200);
        // The help bar's strip along the bottom.
        EXPECT_LT (brightness (image.getPixelAt (juce::roundToInt (designWidth * scale / 2),
                                                 juce::roundToInt ((designHeight - 13) * scale))), 0.12f);
    }
}

TEST_F (EditorHostTest, ResizingKeepsTheAspectRatioWithinTheLimits)
{
    const auto run = runEditor ({ "size=1416x1212", "size=1416x800", "size=100x100", "size=5000x9000", "size=700x1600" });
    expectCleanEnd (run);

    juce::StringArray lines;
    lines.addLines (run.output);
    int sizes = 0;
    for (const auto& line : lines)
    {
        if (! line.startsWith ("size "))
            continue;
        ++sizes;
        const auto got = line.fromFirstOccurrenceOf ("-> ", false, false);
        const int w = got.upToFirstOccurrenceOf (" x ", false, false).getIntValue();
        const int h = got.fromFirstOccurrenceOf (" x ", false, false).getIntValue();
        EXPECT_GE (w, 566) << line;
        EXPECT_LE (w, 2360) << line;
        EXPECT_GE (h, 485) << line;
        EXPECT_LE (h, 2020) << line;
        EXPECT_NEAR ((double) w / (double) h, (double) designWidth / designHeight, 2.0 / h) << line;
    }
    EXPECT_EQ (sizes, 5) << run.output;
    EXPECT_TRUE (run.output.contains ("size 1416 x 1212 -> 1416 x 1212")) << run.output;
    EXPECT_TRUE (run.output.contains ("size 5000 x 9000 -> 2360 x 2020")) << run.output;
}

TEST_F (EditorHostTest, WithNotesPlayingTheOrbitMovesAndOnlyTheDefaultHeadsLight)
{
    const auto run = runEditor ({ "wait=600", "shot=" + path ("a.png"), "wait=250", "shot=" + path ("b.png") }, true);
    expectCleanEnd (run);
    const auto a = load (dir.getChildFile ("a.png"));
    const auto b = load (dir.getChildFile ("b.png"));
    ASSERT_TRUE (a.isValid() && b.isValid());

    EXPECT_GT (countDifferent (a, b, orbitCell.reduced (10), 30), 20) << "the orbit's points stood still";

    // Heads 1-4 are on in the default program: their badges are lit pills, 5 and 6 dark outlines.
    for (int n = 1; n <= 4; ++n)
        for (const int off : { 5, 6 })
            EXPECT_GT (meanBrightness (b, headBadge (n)), meanBrightness (b, headBadge (off)) + 0.05f) << n << " vs " << off;
}

TEST_F (EditorHostTest, SwitchingTheModeDimsAndUndimsItsControls)
{
    const auto run = runEditor ({ "shot=" + path ("tape.png"), "click=" + buttonOf (modeCell, 2, 3), "wait=400",
                                  "shot=" + path ("memory.png"), "click=" + buttonOf (modeCell, 1, 3), "wait=400",
                                  "shot=" + path ("constellation.png"), "click=" + buttonOf (headPageCell, 1, 3),
                                  "wait=300", "shot=" + path ("move.png") });
    expectCleanEnd (run);
    const auto tape = load (dir.getChildFile ("tape.png"));
    const auto memory = load (dir.getChildFile ("memory.png"));
    const auto constellation = load (dir.getChildFile ("constellation.png"));
    const auto move = load (dir.getChildFile ("move.png"));
    ASSERT_TRUE (tape.isValid() && memory.isValid() && constellation.isValid() && move.isValid());

    // Feedback is dimmed in Tape, full in Memory, dimmed again in Constellation; Wander the other way.
    const auto feedback = [] (const juce::Image& i) { return meanBrightness (i, feedbackCell); };
    const auto wander = [] (const juce::Image& i) { return meanBrightness (i, wanderCell); };
    EXPECT_GT (feedback (memory), feedback (tape) * 1.15f);
    EXPECT_GT (feedback (memory), feedback (constellation) * 1.15f);
    EXPECT_GT (wander (constellation), wander (memory) * 1.15f);

    // The Move page puts other knobs into the head rows.
    EXPECT_GT (countDifferent (constellation, move, head1Row0, 60), 40) << "the head rows did not change page";
}

TEST_F (EditorHostTest, TwentyOpenAndCloseCyclesWithAudioRunning)
{
    const auto run = runEditor ({ "cycle=20", "wait=200" }, true);
    expectCleanEnd (run);
    EXPECT_TRUE (run.output.contains ("cycled 20, 944 x 808")) << run.output;
}

// The figures themselves are a benchmark's (bench/editor-cpu.sh); here only that the step measures
// the right threads over the time asked and prints a line a script can read.
TEST_F (EditorHostTest, CpuStepPrintsTheSharesOfTheWindowAndTheAudioThread)
{
    const auto run = runEditor ({ "wait=300", "cpu=800" }, true);
    expectCleanEnd (run);

    juce::StringArray lines;
    lines.addLines (run.output);
    juce::String cpuLine;
    for (const auto& l : lines)
        if (l.startsWith ("cpu "))
            cpuLine = l;
    ASSERT_TRUE (cpuLine.isNotEmpty()) << run.output;

    juce::StringArray fields;
    fields.addTokens (cpuLine.fromFirstOccurrenceOf ("cpu ", false, false), " ", {});
    const juce::StringArray keys { "ms", "window", "message", "timers", "audio", "other", "xserver" };
    ASSERT_EQ (fields.size(), keys.size()) << cpuLine;
    std::map<juce::String, double> value;
    for (int i = 0; i < keys.size(); ++i)
    {
        ASSERT_TRUE (fields[i].startsWith (keys[i] + "=")) << cpuLine;
        const auto number = fields[i].fromFirstOccurrenceOf ("=", false, false);
        if (keys[i] == "xserver" && number == "unknown")
            continue;
        ASSERT_TRUE (number.containsOnly ("0123456789.") && number.isNotEmpty()) << cpuLine;
        value[keys[i]] = number.getDoubleValue();
    }

    EXPECT_GE (value["ms"], 800.0) << cpuLine;
    EXPECT_LT (value["ms"], 5000.0) << cpuLine;
    EXPECT_GT (value["message"], 0.0) << "the window's thread was not the one measured: " << cpuLine;
    EXPECT_GT (value["timers"], 0.0) << "JUCE's timer threads were not found: " << cpuLine;
    EXPECT_NEAR (value["window"], value["message"] + value["timers"], 0.02) << "the window is both: " << cpuLine;
    EXPECT_GT (value["audio"], 0.0) << "the audio thread was not the one measured: " << cpuLine;
}

TEST_F (EditorHostTest, ClosingWithTheMenuOrTheSaveDialogOpenEndsCleanly)
{
    // The compact preset bar centres its buttons in the header: up, name, down, save.
    const juce::Point<int> name { 458, 18 };
    const juce::Point<int> save { 512, 18 };

    const auto run = runEditor ({ "click=" + at (name), "wait=300", "shot=" + path ("menu.png"), "close", "wait=200",
                                  "open", "click=" + at (save), "wait=300", "shot=" + path ("dialog.png"), "close",
                                  "wait=200", "open" },
                                true);
    expectCleanEnd (run);

    // The menu and the dialog really were open, drawn with the editor's look-and-feel: the menu
    // below the name button in the popup background, the dialog centred over the window in the
    // alert background.
    const auto menu = juce::ImageFileFormat::loadFrom (dir.getChildFile ("menu.png"));
    const auto dialog = juce::ImageFileFormat::loadFrom (dir.getChildFile ("dialog.png"));
    ASSERT_TRUE (menu.isValid() && dialog.isValid());
    EXPECT_GT (countNear (menu, { name.x - 10, 40, 100, 60 }, juce::Colour (0xff18191d), 4), 3000)
        << "no menu after a click at " << at (name);
    EXPECT_GT (countNear (dialog, juce::Rectangle<int> (300, 200).withCentre ({ designWidth / 2, designHeight / 2 }),
                          juce::Colour (0xff17181c), 4), 20000)
        << "no dialog after a click at " << at (save);
}

} // namespace
