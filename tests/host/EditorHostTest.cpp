// The plug-in's editor in a real window on an X display, opened through JUCE's VST3 hosting by
// the host tool's editor command, as a DAW opens it. Without a DISPLAY the suite starts Xvfb.

#include "editor/EditorBase.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>

#ifndef HALCYRA_HOST_TOOL
 #error "HALCYRA_HOST_TOOL must name the built halcyra-host"
#endif

namespace
{

// The product's generic editor: 93 parameters in 6 columns and 16 rows.
constexpr int designWidth = 900;
constexpr int designHeight = 2054;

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
        if (std::getenv ("DISPLAY") != nullptr)
            return;

        // Xvfb picks a free display itself and writes its number to stdout: tests running side by
        // side each get their own server.
        xvfb = std::make_unique<juce::ChildProcess>();
        if (! xvfb->start (juce::StringArray { "Xvfb", "-displayfd", "1", "-screen", "0", "2400x2400x24", "-nolisten", "tcp" },
                           juce::ChildProcess::wantStdOut))
            return;

        juce::String number;
        char c = 0;
        while (xvfb->readProcessOutput (&c, 1) == 1 && c != '\n')
            number += c;
        if (number.trim().containsOnly ("0123456789") && number.trim().isNotEmpty())
            setenv ("DISPLAY", (":" + number.trim()).toRawUTF8(), 1);
    }

    static void TearDownTestSuite()
    {
        if (xvfb != nullptr)
        {
            xvfb->kill();
            xvfb.reset();
            unsetenv ("DISPLAY");
        }
    }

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
        return lumora::EditorBase::genericHeaderBars (designWidth, designHeight, 1.0f,
                                                      lumora::EditorBase::genericTitleWidth (1.0f));
    }

    static juce::String at (juce::Point<int> p) { return juce::String (p.x) + "," + juce::String (p.y); }

    juce::File dir, home;
    static inline std::unique_ptr<juce::ChildProcess> xvfb;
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

TEST_F (EditorHostTest, OpensAtItsDesignSizeWithTheFramesColours)
{
    const auto run = runEditor ({ "shot=" + path ("open.png") });
    expectCleanEnd (run);
    EXPECT_TRUE (run.output.startsWith ("opened 900 x 2054")) << run.output;

    const auto image = juce::ImageFileFormat::loadFrom (dir.getChildFile ("open.png"));
    ASSERT_EQ (image.getWidth(), designWidth);
    ASSERT_EQ (image.getHeight(), designHeight);

    // Header band: black at alpha 0xa8 over the shaded backdrop, darker than the content below it.
    const auto band = image.getPixelAt (600, 4);
    EXPECT_LT (brightness (band), 0.09f);

    // Title: the product name in the theme text colour, left in the header.
    EXPECT_TRUE (anyNear (image, { 14, 8, 110, 20 }, juce::Colour (0xfff3e7d8), 24));

    // The preset name in the preset bar, the random amount bar in green.
    const auto bars = headerBars();
    EXPECT_TRUE (anyNear (image, bars.presetBar.withWidth (bars.presetBar.getWidth() - 60), juce::Colour (0xfff3e7d8), 40));
    bool green = false;
    for (int x = bars.randomBar.getX(); x < bars.randomBar.getRight(); ++x)
    {
        const auto p = image.getPixelAt (x, bars.randomBar.getCentreY());
        green = green || (p.getGreen() > p.getRed() + 15 && p.getGreen() > p.getBlue() + 15 && brightness (p) > 0.25f);
    }
    EXPECT_TRUE (green) << "the random amount's green track";

    // Help bar strip: dark, with the tagline in the help text colour.
    const juce::Rectangle<int> help (0, designHeight - 26, designWidth, 26);
    EXPECT_LT (brightness (image.getPixelAt (designWidth / 2, designHeight - 13)), 0.12f);
    EXPECT_TRUE (anyNear (image, help.withTrimmedLeft (30).withWidth (200), juce::Colour (0xffa29684), 40));

    // A knob's value arc in the accent colour: the first knob is the third control, in the cell
    // at column 2 of a grid centred in 900 (x0 = 138), one row down from the header.
    const juce::Rectangle<int> firstKnob (138 + 2 * 104 + 5, 36 + 16 + 5, 94, 112);
    EXPECT_TRUE (anyNear (image, firstKnob, juce::Colour (0xffc9783f), 30));
    EXPECT_FALSE (anyNear (image, { 20, 60, 100, 100 }, juce::Colour (0xffc9783f), 20)); // backdrop left of the grid
}

TEST_F (EditorHostTest, ResizingKeepsTheAspectRatioWithinTheLimits)
{
    const auto run = runEditor ({ "size=1350x3081", "size=1350x1000", "size=100x100", "size=5000x9000", "size=700x1600" });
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
        EXPECT_GE (w, 540) << line;
        EXPECT_LE (w, 2250) << line;
        EXPECT_GE (h, 1232) << line;
        EXPECT_LE (h, 5135) << line;
        EXPECT_NEAR ((double) w / (double) h, (double) designWidth / designHeight, 2.0 / h) << line;
    }
    EXPECT_EQ (sizes, 5) << run.output;
    EXPECT_TRUE (run.output.contains ("size 1350 x 3081 -> 1350 x 3081")) << run.output;
}

TEST_F (EditorHostTest, TwentyOpenAndCloseCyclesWithAudioRunning)
{
    const auto run = runEditor ({ "cycle=20", "wait=200" }, true);
    expectCleanEnd (run);
    EXPECT_TRUE (run.output.contains ("cycled 20, 900 x 2054")) << run.output;
}

TEST_F (EditorHostTest, ClosingWithTheMenuOrTheSaveDialogOpenEndsCleanly)
{
    const auto bars = headerBars();
    const auto name = bars.presetBar.getCentre().withX (bars.presetBar.getX() + 40);
    const auto save = bars.presetBar.getCentre().withX (bars.presetBar.getRight() - 11);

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
    EXPECT_GT (countNear (menu, { name.x, 40, 100, 60 }, juce::Colour (0xff18191d), 4), 3000)
        << "no menu after a click at " << at (name);
    EXPECT_GT (countNear (dialog, juce::Rectangle<int> (300, 200).withCentre ({ designWidth / 2, designHeight / 2 }),
                          juce::Colour (0xff17181c), 4), 20000)
        << "no dialog after a click at " << at (save);
}

} // namespace
