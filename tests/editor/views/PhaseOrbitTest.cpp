/*
 * Tests the orbit view in two layers. OrbitGeometry's centre, ring radii, angles and loop phase
 * are checked as plain numbers. PhaseOrbit is then driven through the fixture: publish writes a
 * ViewSnapshot into the shared view state, update takes only the newest frame, and paintToImage
 * renders it so pixels can be compared. The expected pixel positions come from the same geometry
 * the view uses.
 */
#include "editor/ViewTestSupport.h"

#include "editor/views/PhaseOrbit.h"
#include "editor/views/ViewPaint.h"
#include "ui/foundation/Theme.h"

#include <gtest/gtest.h>

namespace
{

using namespace halcyra_test;
using sampler_halcyra::HeadMarker;
using sampler_halcyra::OrbitGeometry;
using sampler_halcyra::PhaseOrbit;
using sampler_halcyra::ViewSnapshot;

// Angles are in radians and run clockwise from twelve o'clock, so kPi / 2 is three o'clock and kPi
// is six o'clock.
constexpr float kPi = juce::MathConstants<float>::pi;

// A 240-pixel view at unit 2: R = 120 - 22 = 98, rings from 0.32R = 31.36 every 12.544.
struct OrbitFixture : ViewFixture, ::testing::Test
{
    // viewState and processor come from the ViewFixture base, which is built before this member,
    // so both exist when the orbit takes them.
    PhaseOrbit orbit { viewState, *processor };

    OrbitFixture()
    {
        orbit.setSize (240, 240);
        // Every expected position below assumes this size and unit: a 22-pixel margin from the
        // half side gives R = 98.
        orbit.unit = 2.0f;
    }

    // Takes the frame as a display frame would, then paints.
    juce::Image show (const ViewSnapshot& frame)
    {
        publish (frame);
        // One 1/60 s update takes the frame just published, so the paint that follows shows it.
        orbit.update (1.0 / 60.0);
        return paintToImage (orbit);
    }
};

TEST (OrbitGeometryTest, RingsAndCentreFollowTheViewAndUnit)
{
    const auto square = OrbitGeometry::forView (240.0f, 240.0f, 2.0f);
    EXPECT_FLOAT_EQ (square.centre.x, 120.0f);
    EXPECT_FLOAT_EQ (square.centre.y, 120.0f);
    EXPECT_FLOAT_EQ (square.outerRadius, 98.0f);
    // Ring 0 sits at 0.32 * 98 = 31.36, and rings are 0.128R = 12.544 apart, so ring 5 is at 31.36
    // + 5 * 12.544 = 94.08.
    EXPECT_FLOAT_EQ (square.ringRadius (0), 31.36f);
    EXPECT_NEAR (square.ringRadius (5), 94.08f, 1.0e-4f);

    // The shorter side decides.
    const auto wide = OrbitGeometry::forView (300.0f, 200.0f, 2.0f);
    EXPECT_FLOAT_EQ (wide.centre.x, 150.0f);
    // For 300 x 200 the shorter side is 200, so R = 100 - 22 = 78, while the centre stays in the
    // middle of the wider side.
    EXPECT_FLOAT_EQ (wide.outerRadius, 78.0f);

    // Angles run clockwise from twelve o'clock.
    const auto right = square.pointAt (10.0f, kPi / 2.0f);
    // A quarter turn clockwise from twelve moves 10 pixels to the right: x = 120 + 10 and y is
    // unchanged.
    EXPECT_NEAR (right.x, 130.0f, 1.0e-4f);
    EXPECT_NEAR (right.y, 120.0f, 1.0e-4f);
}

TEST (OrbitGeometryTest, MarkerPhaseWithinItsLoop)
{
    struct Case { float read, start, end, phase; };
    // The phase is the distance from start divided by the span. A wrapped loop from 0.9 to 0.1
    // spans 0.2, so 0.95 is 0.05 in, giving 0.25. A read of 0.1 behind start 0.2 counts as 0.9 in,
    // and 0.9 / 0.4 = 2.25 clamps to 1. A span of 1e-7 still counts as empty.
    const Case cases[] = {
        { 0.3f, 0.2f, 0.6f, 0.25f },
        { 0.05f, 0.9f, 0.1f, 0.75f },   // past the wrap: span 0.2, 0.15 in
        { 0.95f, 0.9f, 0.1f, 0.25f },   // before the wrap
        { 0.5f, 0.4f, 0.4f, 0.0f },     // empty loop: twelve o'clock
        { 0.5f, 0.4f, 0.4000001f, 0.0f },
        { 0.1f, 0.2f, 0.6f, 1.0f },     // behind the start counts from the far side, clamped
    };
    for (const auto& c : cases)
        EXPECT_NEAR (sampler_halcyra::markerPhase (makeMarker (0, 0, c.read, c.start, c.end)), c.phase, 1.0e-5f)
            << c.read << " in " << c.start << ".." << c.end;
}

TEST_F (OrbitFixture, EachFrameIsTakenOnceAndAnnounced)
{
    int announced = 0;
    orbit.onNewFrame = [&] { ++announced; };

    // Nothing has been published yet, so there is no frame to take.
    orbit.update (1.0 / 60.0);
    EXPECT_EQ (announced, 0) << "a frame never written is not news";

    ViewSnapshot frame;
    frame.mode = 2;
    frame.markerCount = 1;
    frame.newestVoice = 3;
    frame.markers[0] = makeMarker (2, 3, 0.5f, 0.2f, 0.8f);
    publish (frame);
    orbit.update (1.0 / 60.0);
    EXPECT_EQ (announced, 1);
    // lastSequence records the fixture's sequence of the frame taken, which is how a repeated poll
    // sees there is nothing new.
    EXPECT_EQ (viewState.lastSequence, sequence);
    EXPECT_EQ (viewState.frame.mode, 2);
    EXPECT_EQ (viewState.frame.newestVoice, 3);
    EXPECT_EQ (viewState.frame.markers[0].head, 2);

    orbit.update (1.0 / 60.0);
    orbit.update (1.0 / 60.0);
    EXPECT_EQ (announced, 1) << "polling faster than frames arrive copies nothing";

    // Both publishes land before one update, so only the second is taken and one announcement
    // follows.
    publish (frame);
    publish (frame);
    orbit.update (1.0 / 60.0);
    EXPECT_EQ (announced, 2) << "only the newest of two frames is taken";
    EXPECT_EQ (viewState.lastSequence, sequence);
}

TEST_F (OrbitFixture, GlowJumpsWithThePeakAndFallsWithTheTimeBetweenFrames)
{
    ViewSnapshot loud;
    loud.outputPeak = 1.0f;
    ViewSnapshot silent;

    publish (loud);
    // The glow rises to the frame's peak at once.
    orbit.update (1.0 / 30.0);
    EXPECT_FLOAT_EQ (orbit.getGlow(), 1.0f);

    publish (silent);
    orbit.update (1.0 / 30.0);
    // With no peak, the glow decays by a factor of 1 - 2.5 * dt, here 1 - 2.5 / 30.
    EXPECT_NEAR (orbit.getGlow(), 1.0f - 2.5f / 30.0f, 1.0e-5f);

    // No new frame: the glow holds, and the waiting time counts towards the next fall.
    orbit.update (1.0 / 30.0);
    EXPECT_NEAR (orbit.getGlow(), 1.0f - 2.5f / 30.0f, 1.0e-5f);
    publish (silent);
    orbit.update (1.0 / 30.0);
    // The skipped 1/30 s adds to this frame's dt, so the factor uses 2/30 s: 1 - 5 / 30.
    EXPECT_NEAR (orbit.getGlow(), (1.0f - 2.5f / 30.0f) * (1.0f - 5.0f / 30.0f), 1.0e-5f);

    // A long gap lands on the peak at once.
    publish (silent);
    // With dt = 1 s the factor 1 - 2.5 is negative, so the glow stops at the peak, which is 0.
    orbit.update (1.0);
    EXPECT_FLOAT_EQ (orbit.getGlow(), 0.0f);
}

TEST_F (OrbitFixture, SwitchingAHeadOffDimsItsRingOnTheNextPaint)
{
    for (int head = 1; head <= 6; ++head)
        setHeadOn (head, true);
    const ViewSnapshot empty;
    const auto allOn = show (empty);
    setHeadOn (6, false);
    const auto sixOff = show (empty);

    const auto geometry = OrbitGeometry::forView (240.0f, 240.0f, 2.0f);
    // Head 6 is drawn on ring index 5. Sampling at twelve o'clock keeps the test clear of any
    // marker.
    const auto onRing = geometry.pointAt (geometry.ringRadius (5), 0.0f);
    // Six pixels inside ring 5 is about halfway to ring 4, since the spacing is 12.544, and that
    // spot should not change.
    const auto betweenRings = geometry.pointAt (geometry.ringRadius (5) - 6.0f, 0.0f);
    const auto innerRing = geometry.pointAt (geometry.ringRadius (4), 0.0f);

    EXPECT_GT (colourDistance (pixelAt (allOn, onRing), pixelAt (sixOff, onRing)), 25);
    EXPECT_GT (allOn.getPixelAt ((int) onRing.x, (int) onRing.y).getRed(),
               sixOff.getPixelAt ((int) onRing.x, (int) onRing.y).getRed());
    EXPECT_LE (colourDistance (pixelAt (allOn, betweenRings), pixelAt (sixOff, betweenRings)), 1);
    EXPECT_LE (colourDistance (pixelAt (allOn, innerRing), pixelAt (sixOff, innerRing)), 1);
}

TEST_F (OrbitFixture, MarkersSitOnTheirHeadsRingAtTheirPhase)
{
    struct Case { HeadMarker marker; int ring; float angle; };
    const Case cases[] = {
        { makeMarker (1, 0, 0.3f, 0.2f, 0.6f), 1, kPi / 2.0f },          // a quarter through: three o'clock
        { makeMarker (2, 0, 0.05f, 0.9f, 0.1f), 2, 1.5f * kPi },         // across the wrap: nine o'clock
        { makeMarker (0, 0, 0.5f, 0.4f, 0.4f), 0, 0.0f },                // empty loop: twelve o'clock
        { makeMarker (7, 0, 0.5f, 0.0f, 1.0f), 5, kPi },                 // head 7 drawn on the last ring
    };
    const auto geometry = OrbitGeometry::forView (240.0f, 240.0f, 2.0f);

    for (const auto& c : cases)
    {
        ViewSnapshot frame;
        frame.markerCount = 1;
        frame.newestVoice = 0;
        frame.markers[0] = c.marker;
        const auto image = show (frame);

        // The dot colour is the ring's section colour lightened by 0.625. The opposite side of the
        // ring must differ from it, so the match cannot come from the ring alone.
        const auto dot = sampler_halcyra::viewpaint::lightened (qm::sectionColour (c.ring), 0.625f);
        const auto r = geometry.ringRadius (c.ring);
        EXPECT_LE (colourDistance (pixelAt (image, geometry.pointAt (r, c.angle)), dot), 3)
            << "head " << (int) c.marker.head << " at " << c.angle;
        EXPECT_GT (colourDistance (pixelAt (image, geometry.pointAt (r, c.angle + kPi)), dot), 60);
    }
}

TEST_F (OrbitFixture, TheNewestVoiceTrailsATailBehindItsDirectionOfTravel)
{
    const auto geometry = OrbitGeometry::forView (240.0f, 240.0f, 2.0f);
    const auto r = geometry.ringRadius (3);
    const auto t = kPi / 2.0f;

    ViewSnapshot frame;
    frame.newestVoice = 0;
    // A frame without markers is the reference image for telling the tail apart from the
    // background.
    const auto bare = show (frame);

    for (const bool reverse : { false, true })
    {
        frame.markerCount = 1;
        frame.markers[0] = makeMarker (3, 0, 0.3f, 0.2f, 0.6f, 1.0f, false, reverse);
        const auto image = show (frame);

        // Going forward, the tail lies at smaller angles; in reverse it lies at larger ones. Both
        // samples sit 0.4 rad from the dot.
        const auto behind = geometry.pointAt (r, reverse ? t + 0.4f : t - 0.4f);
        const auto ahead = geometry.pointAt (r, reverse ? t - 0.4f : t + 0.4f);
        EXPECT_GT (colourDistance (pixelAt (image, behind), pixelAt (bare, behind)), 20) << "reverse " << reverse;
        EXPECT_LE (colourDistance (pixelAt (image, ahead), pixelAt (bare, ahead)), 1) << "reverse " << reverse;
    }

    // An older voice's marker has no tail.
    frame.newestVoice = 1;
    frame.markers[0] = makeMarker (3, 0, 0.3f, 0.2f, 0.6f);
    const auto older = show (frame);
    const auto behind = geometry.pointAt (r, t - 0.4f);
    EXPECT_LE (colourDistance (pixelAt (older, behind), pixelAt (bare, behind)), 1);
}

} // namespace
