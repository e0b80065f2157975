/*
 * Tests for HeadsView, its lane geometry HeadsLanes, and the waveform image helpers. Views are
 * painted into images from ViewSnapshot frames, and pixels are checked at hand-computed positions.
 * HeadsViewFixture builds a 600 x 200 view at unit 2 over the fixture's processor and view state.
 * show stores a frame in the shared view state and paints, so each check depends on the frame set
 * just before it. The last test paints HeadsView beside PhaseOrbit into a contact sheet without
 * checking its pixels.
 */
#include "editor/ViewTestSupport.h"

#include "editor/views/HeadsView.h"
#include "editor/views/PhaseOrbit.h"
#include "editor/views/ViewPaint.h"
#include "processor/sources/SampleData.h"
#include "ui/foundation/Theme.h"

#include <gtest/gtest.h>

namespace
{

using namespace halcyra_test;
using sampler_halcyra::HeadsLanes;
using sampler_halcyra::HeadsView;
using sampler_halcyra::ViewSnapshot;
using sampler_halcyra::viewpaint::lightened;

/*  A 600 x 200 view at unit 2. By hand: the area is (16, 14, 568, 172); the memory lane is its
    bottom 0.24, (16, 144.72, 568, 41.28); 14 more go to the gap, so the sample lane is
    (16, 14, 568, 116.72); the label takes 104 and the gap 12, so the tape lane is
    (132, 144.72, 452, 41.28).
*/
struct HeadsViewFixture : ViewFixture, ::testing::Test
{
    HeadsView view { *processor, viewState };

    HeadsViewFixture()
    {
        view.setSize (600, 200);
        view.unit = 2.0f;
    }

    // Replaces the frame in viewState before painting, so the image shows only that frame.
    juce::Image show (const ViewSnapshot& frame)
    {
        viewState.frame = frame;
        return paintToImage (view);
    }
};

// Allows 0.001 per edge, since lane edges come from fractions of the size such as 0.24 of the
// height.
void expectRect (juce::Rectangle<float> actual, juce::Rectangle<float> expected, const char* what)
{
    EXPECT_NEAR (actual.getX(), expected.getX(), 1.0e-3f) << what;
    EXPECT_NEAR (actual.getY(), expected.getY(), 1.0e-3f) << what;
    EXPECT_NEAR (actual.getWidth(), expected.getWidth(), 1.0e-3f) << what;
    EXPECT_NEAR (actual.getHeight(), expected.getHeight(), 1.0e-3f) << what;
}

TEST (HeadsLanesTest, SampleAboveTapeBelowLabelLeft)
{
    const auto lanes = HeadsLanes::forView ({ 0.0f, 0.0f, 600.0f, 200.0f }, 2.0f);
    expectRect (lanes.sample, { 16.0f, 14.0f, 568.0f, 116.72f }, "sample");
    expectRect (lanes.memory, { 16.0f, 144.72f, 568.0f, 41.28f }, "memory");
    expectRect (lanes.tape, { 132.0f, 144.72f, 452.0f, 41.28f }, "tape");

    // Too small for its margins: nothing goes negative.
    const auto tiny = HeadsLanes::forView ({ 0.0f, 0.0f, 10.0f, 10.0f }, 2.0f);
    EXPECT_GE (tiny.sample.getWidth(), 0.0f);
    EXPECT_GE (tiny.sample.getHeight(), 0.0f);
    EXPECT_GE (tiny.tape.getWidth(), 0.0f);
}

TEST_F (HeadsViewFixture, TheNewestVoicesLoopSpansTheLaneBetweenItsEdges)
{
    const auto colour = qm::sectionColour (0);
    ViewSnapshot frame;
    frame.newestVoice = 0;
    // A frame without markers gives baseline pixels for checking that nothing else was drawn.
    const auto bare = show (frame);

    // The read head stays clear of the edges (its glow column is 10 pixels wide).
    struct Case { float read, start, end; std::vector<float> inside, outside; };
    // Span x is 16 + 568 times the position, so 0.25 gives 158 and 0.5 gives 300. An end below the
    // start wraps: from 527.2 to the right edge, then from the left edge to 72.8. Inside points
    // avoid the read head at 229 and 555.6.
    const Case cases[] = {
        { 0.375f, 0.25f, 0.5f, { 159.0f, 200.0f, 298.5f }, { 155.0f, 302.0f, 40.0f } },     // x 158 .. 300
        { 0.95f, 0.9f, 0.1f, { 529.0f, 583.0f, 17.0f, 71.0f }, { 525.0f, 75.0f, 300.0f } },  // wraps: 527.2 .. 584, 16 .. 72.8
    };

    for (const auto& c : cases)
    {
        // One marker, on head 0 and voice 0, matches newestVoice each time round.
        frame.markerCount = 1;
        frame.markers[0] = makeMarker (0, 0, c.read, c.start, c.end);
        const auto image = show (frame);
        // The span's top edge: two pixels at the top of the sample lane in the head's colour.
        for (auto x : c.inside)
            EXPECT_LE (colourDistance (pixelAt (image, { x, 14.5f }), colour), 30) << "inside at " << x;
        for (auto x : c.outside)
            EXPECT_LE (colourDistance (pixelAt (image, { x, 14.5f }), pixelAt (bare, { x, 14.5f })), 1)
                << "outside at " << x;
    }

    // Another voice's marker draws no span.
    frame.newestVoice = 1;
    // With newestVoice 1, this voice-0 marker is not the newest.
    frame.markers[0] = makeMarker (0, 0, 0.25f, 0.25f, 0.5f);
    const auto older = show (frame);
    EXPECT_LE (colourDistance (pixelAt (older, { 200.0f, 14.5f }), pixelAt (bare, { 200.0f, 14.5f })), 1);
}

TEST_F (HeadsViewFixture, ReadHeadsStandInTheLaneOfWhatTheyRead)
{
    ViewSnapshot frame;
    frame.newestVoice = 0;
    const auto bare = show (frame);

    // The sample lane gives 16 + 568 x 0.4 = 243.2, and the tape lane gives 132 + 452 x 0.5 = 358.
    // The true flag puts the second head on the tape lane.
    frame.markerCount = 2;
    frame.markers[0] = makeMarker (1, 0, 0.4f, 0.3f, 0.6f);                   // sample: x 243.2
    frame.markers[1] = makeMarker (2, 0, 0.5f, 0.2f, 0.9f, 1.0f, true);       // tape: x 358
    const auto image = show (frame);

    // The expected colours are each head's section colour lightened by this factor; y 80 is in the
    // sample lane and y 178 in the tape lane.
    const auto sampleHead = lightened (qm::sectionColour (1), 0.7692308f);
    const auto tapeHead = lightened (qm::sectionColour (2), 0.7692308f);
    EXPECT_LE (colourDistance (pixelAt (image, { 243.2f, 80.0f }), sampleHead), 3);
    EXPECT_LE (colourDistance (pixelAt (image, { 358.0f, 178.0f }), tapeHead), 3);
    // Nothing of the tape head in the sample lane above it.
    EXPECT_LE (colourDistance (pixelAt (image, { 358.0f, 80.0f }), pixelAt (bare, { 358.0f, 80.0f })), 1);
}

TEST_F (HeadsViewFixture, TheWriteHeadIsBrightOnlyInMemoryMode)
{
    const auto head = lightened (juce::Colour (0xffdc8a88), 0.7692308f);
    ViewSnapshot frame;
    frame.memoryWritePosition = 0.25f;   // x = 132 + 113 = 245
    const juce::Point<float> onHead { 245.0f, 150.0f };

    // Mode 2 gives the head its bright colour, and 7 pixels to the right is already far from it,
    // so the head is narrow.
    frame.mode = 2;
    const auto memory = show (frame);
    EXPECT_LE (colourDistance (pixelAt (memory, onHead), head), 3);
    EXPECT_GT (colourDistance (pixelAt (memory, { 252.0f, 150.0f }), head), 60);

    // Mode 0 still draws the head, dimmer: far from the bright colour yet still distinct from the
    // background beside it.
    frame.mode = 0;
    const auto tape = show (frame);
    EXPECT_GT (colourDistance (pixelAt (tape, onHead), head), 30);
    EXPECT_GT (colourDistance (pixelAt (tape, onHead), pixelAt (tape, { 252.0f, 150.0f })), 20)
        << "still there, at 0.45";
}

// Pixels of a row between two x positions that differ between two pictures.
int differingPixels (const juce::Image& a, const juce::Image& b, int y, int fromX, int toX)
{
    // fromX is included and toX is not. Differences of 8 or less are not counted, so tiny colour
    // changes are ignored.
    int count = 0;
    for (int x = fromX; x < toX; ++x)
        if (colourDistance (a.getPixelAt (x, y), b.getPixelAt (x, y)) > 8)
            ++count;
    return count;
}

TEST_F (HeadsViewFixture, PicturesFollowTheCurrentSampleAndTheMode)
{
    const ViewSnapshot frame;
    // The first image is painted with whatever the source store holds at the start.
    auto& store = processor->sourcePicker.getStore();
    const auto builtin = show (frame);

    store.publish (nullptr);
    const auto none = show (frame);
    EXPECT_GT (differingPixels (builtin, none, 40, 16, 584), 50) << "the built-in source's bars reach 32 px above the centre";

    // Two channels of 4800 zeroed samples, with the overview built before publishing so it can be
    // drawn.
    auto silence = std::make_shared<lumora::SampleData>();
    silence->audio.setSize (2, 4800);
    silence->audio.clear();
    silence->buildOverview();
    store.publish (silence);
    const auto quiet = show (frame);
    // Row 72 is the sample lane's centre line, 14 + 116.72 / 2 = 72.36, while row 40 is well above
    // it.
    EXPECT_EQ (differingPixels (quiet, none, 40, 16, 584), 0);
    EXPECT_GT (differingPixels (quiet, none, 72, 40, 560), 50) << "silence still draws its bars on the centre line";

    ViewSnapshot memory;
    memory.mode = 2;
    const auto memoryImage = show (memory);
    // Rows 155 to 175 over x 16 to 119 lie in the label left of the tape lane at 132.
    int labelChanges = 0;
    for (int y = 155; y < 176; ++y)
        labelChanges += differingPixels (memoryImage, quiet, y, 16, 120);
    EXPECT_GT (labelChanges, 10) << "the label brightens in Memory mode";
}

TEST (WaveformImageTest, BarsAroundTheCentreLineWithFadedEnds)
{
    // A constant overview of -0.5 to 0.5 drawn as 200 x 100 with a bar every 4 columns.
    const std::vector<std::pair<float, float>> overview (2048, { -0.5f, 0.5f });
    const auto image = sampler_halcyra::makeWaveformImage (overview, 200, 100, 4);
    ASSERT_EQ (image.getWidth(), 200);
    ASSERT_EQ (image.getHeight(), 100);

    // 0.5 x 1.8 x 0.48 x 100 = 43.2 either side of 50: rows 6 .. 93, bars 2 wide every 4.
    EXPECT_GT (image.getPixelAt (100, 7).getAlpha(), 0);
    EXPECT_GT (image.getPixelAt (101, 92).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (100, 5).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (100, 94).getAlpha(), 0);
    // Column 102 lies in the gap after the 2-wide bar at column 100.
    EXPECT_EQ (image.getPixelAt (102, 50).getAlpha(), 0);

    // Faded over 12 columns at each end: transparent at the edge, half way at column 6.
    const auto full = image.getPixelAt (100, 50).getAlpha();
    EXPECT_EQ (image.getPixelAt (0, 50).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (199, 50).getAlpha(), 0);   // the last bar starts at 196: no bar here
    // Column 24 is past the 12-column fade, so it keeps full alpha. Columns 4 and 8 keep 4/12 and
    // 8/12 of it.
    EXPECT_NEAR (image.getPixelAt (24, 50).getAlpha(), full, 1);
    EXPECT_NEAR ((int) image.getPixelAt (4, 50).getAlpha(), full * 4 / 12, 1);
    EXPECT_NEAR ((int) image.getPixelAt (8, 50).getAlpha(), full * 8 / 12, 1);

    // An empty overview draws nothing, and a width of 1 still gives a 1-wide image.
    EXPECT_EQ (sampler_halcyra::makeWaveformImage ({}, 200, 100, 4).getPixelAt (100, 50).getAlpha(), 0);
    EXPECT_EQ (sampler_halcyra::makeWaveformImage (overview, 1, 100, 4).getWidth(), 1);
}

TEST (WaveformImageTest, FadeScalesEveryByteOfTheEdgeColumns)
{
    // Ten opaque pixels faded over 4 columns at each end. Alpha is 255 times the distance over 4,
    // truncated, e.g. 255 x 2 / 4 = 127.5 gives 127.
    juce::Image image (juce::Image::ARGB, 10, 1, true);
    image.clear (image.getBounds(), juce::Colour (0xffc08040));
    sampler_halcyra::fadeImageEdges (image, 4);

    const int expectedAlpha[] = { 0, 63, 127, 191, 255, 255, 191, 127, 63, 0 };
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ (image.getPixelAt (x, 0).getAlpha(), expectedAlpha[x]) << x;
    // Reads the raw pixel because the image stores premultiplied colour: red at column 2 must
    // halve along with alpha.
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    EXPECT_EQ (reinterpret_cast<const juce::PixelARGB*> (pixels.getPixelPointer (2, 0))->getRed(), 0xc0 * 2 / 4)
        << "premultiplied colour fades too";
}

// Both views side by side from a plausible frame, as the editor shows them: Tape mode with two
// voices on four heads, then Memory mode with three heads replaying the tape.
TEST_F (HeadsViewFixture, ContactSheet)
{
    // The orbit shares viewState and the processor with the heads view; both are drawn at unit 1
    // for the sheet.
    sampler_halcyra::PhaseOrbit orbit { viewState, *processor };
    orbit.setSize (200, 200);
    orbit.unit = 1.0f;
    view.setSize (720, 200);
    view.unit = 1.0f;

    // Two voices with four heads each. A read position is start plus phase times length, wrapped
    // into 0..1, and voice 1's phase is shifted by 0.37. In mode 2, heads 1 to 3 start at 0.2, 0.4
    // and 0.6 on the tape.
    const auto makeFrame = [] (int mode)
    {
        ViewSnapshot frame;
        frame.mode = mode;
        frame.soundingVoices = 2;
        frame.newestVoice = 1;
        const float starts[] = { 0.10f, 0.35f, 0.55f, 0.75f };
        const float lengths[] = { 0.16f, 0.12f, 0.24f, 0.10f };
        const float phases[] = { 0.62f, 0.18f, 0.41f, 0.83f };
        for (int voice = 0; voice < 2; ++voice)
            for (int head = 0; head < 4; ++head)
            {
                const auto tape = mode == 2 && head > 0;
                const auto start = tape ? 0.2f * (float) head : starts[head];
                const auto end = std::fmod (start + lengths[head], 1.0f);
                const auto phase = std::fmod (phases[head] + 0.37f * (float) voice, 1.0f);
                // markerCount advances as each marker is added, reaching 8.
                frame.markers[(size_t) frame.markerCount++] =
                    makeMarker (head, voice, std::fmod (start + phase * lengths[head], 1.0f), start, end,
                                voice == 1 ? 0.55f : 0.3f, tape, head == 3);
            }
        frame.memoryWritePosition = 0.58f;
        for (size_t j = 0; j < frame.memoryPicture.size(); ++j)
        {
            const auto x = (float) j / 256.0f;
            // With x = j / 256, the picture is a wavy level up to the write position at 0.58 and
            // near zero after it.
            frame.memoryPicture[j] = x < 0.58f ? 0.25f + 0.2f * std::sin (x * 40.0f) * std::sin (x * 7.0f) : 0.02f * x;
        }
        frame.outputPeak = 0.3f;
        return frame;
    };

    const float scale = 2.0f;
    // The sheet is 936 x 416 units at double resolution. Each of its two rows is 208 apart, with
    // the 200-wide orbit at x 4 and the 720-wide heads view at x 212.
    juce::Image sheet (juce::Image::ARGB, (int) (scale * 936), (int) (scale * 416), true);
    juce::Graphics g (sheet);
    g.fillAll (qm::theme::background);

    int row = 0;
    for (const int mode : { 0, 2 })
    {
        // The frame must be in viewState after publish and one update, or the row would paint the
        // previous mode.
        publish (makeFrame (mode));
        orbit.update (1.0 / 30.0);
        ASSERT_EQ (viewState.frame.mode, mode);

        g.drawImageAt (paintToImage (orbit, scale), (int) (scale * 4), (int) (scale * (float) (4 + 208 * row)));
        g.drawImageAt (paintToImage (view, scale), (int) (scale * 212), (int) (scale * (float) (4 + 208 * row)));
        ++row;
    }

    // The sheet is only written out to look at: its pixels are not checked.
    ASSERT_TRUE (qm::test::writeContactSheet (sheet, "views.png"));
}

} // namespace
