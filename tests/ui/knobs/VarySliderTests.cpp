// The vary gestures of the knob's slider, driven by synthetic mouse events with the modifiers
// held, in process (a window manager may take Alt-drag for itself on a real display).

#include "ui/foundation/ComponentProperties.h"
#include "ui/knobs/VarySlider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using juce::ModifierKeys;

// Alt with the left button held starts a vary drag. Adding Shift, per the cases below, moves the
// range at a finer rate.
constexpr int altMods = ModifierKeys::altModifier | ModifierKeys::leftButtonModifier;
constexpr int shiftAltMods = altMods | ModifierKeys::shiftModifier;
constexpr int plainMods = ModifierKeys::leftButtonModifier;

// A slider wired to a plain range value, logging every callback in order.
struct VaryFixture
{
    // The slider sits at 50, 50 in a 200 by 200 parent with its value fixed at 0.5, so any value
    // change comes from a gesture. Passing false installs no range hooks, which exercises the
    // plain-slider fallback.
    explicit VaryFixture (float startRange, bool withCallbacks = true)
        : range (startRange)
    {
        parent.setSize (200, 200);
        parent.addAndMakeVisible (slider);
        slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        slider.setRange (0.0, 1.0);
        slider.setValue (0.5, juce::dontSendNotification);
        slider.setBounds (50, 50, 60, 60);

        if (withCallbacks)
        {
            slider.getVaryRange = [this] { return range; };
            // Each write is logged with three decimals, so the log records start, every set, and
            // end in call order.
            slider.setVaryRange = [this] (float r) { range = r; log.push_back ("set " + juce::String (r, 3).toStdString()); };
            slider.onVaryDragStart = [this] { log.push_back ("start"); };
            slider.onVaryDragEnd = [this] { log.push_back ("end"); };
        }
    }

    // The event is at x 30 and the given y, with the press at downY. The final flag reports
    // movement since the press whenever y differs from downY. const_cast lets a const fixture name
    // its own slider as source and target.
    juce::MouseEvent event (float y, int mods, float downY, int clicks = 1) const
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 30.0f, y }, ModifierKeys (mods),
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                 const_cast<qm::VarySlider*> (&slider), const_cast<qm::VarySlider*> (&slider),
                                 now, { 30.0f, downY }, now, clicks, y != downY);
    }

    // Down at y 30, drags through the given offsets (each with its own modifiers), then up.
    void drag (int downMods, std::vector<std::pair<float, int>> steps)
    {
        // Every press is at y 30 and each step's offset counts from there, not from the previous
        // step. So two steps of -40 leave the pointer in the same place.
        slider.mouseDown (event (30.0f, downMods, 30.0f));
        int lastMods = downMods;
        float lastY = 30.0f;

        for (auto [dy, mods] : steps)
        {
            lastY = 30.0f + dy;
            lastMods = mods;
            slider.mouseDrag (event (lastY, mods, 30.0f));
        }

        // The release drops the left-button flag from the last step's modifiers, as a real
        // button-up reports.
        slider.mouseUp (event (lastY, lastMods & ~ModifierKeys::leftButtonModifier, 30.0f));
    }

    // -1 stands for a missing property; every range these tests expect lies between 0 and 0.5.
    double rangeProperty() const { return slider.getProperties().getWithDefault (qm::props::varyRange, -1.0); }

    juce::Component parent;
    qm::VarySlider slider;
    float range;
    std::vector<std::string> log;
};

struct DragCase
{
    const char* what;
    float startRange;
    std::vector<std::pair<float, int>> steps;  // pointer offset from the press, modifiers
    float expected;
};

TEST (VarySlider, AltDragSetsTheRangeByDistanceAndRate)
{
    // From 0.1, 40 up with Alt adds 0.1 (0.0025 per unit) and with Shift adds 0.02, a fifth as
    // fast. 100 down would give -0.15 and is clamped to 0; 1000 up is clamped to 0.5. Offsets
    // count from the press, so releasing Shift mid-drag still ends at 0.2.
    const DragCase cases[] = {
        { "40 up", 0.1f, { { -40.0f, altMods } }, 0.2f },
        { "40 up with Shift", 0.1f, { { -40.0f, shiftAltMods } }, 0.12f },
        { "100 down stops at 0", 0.1f, { { 100.0f, altMods } }, 0.0f },
        { "far up stops at 0.5", 0.1f, { { -1000.0f, altMods } }, 0.5f },
        { "Shift released mid-drag: full rate from the same start", 0.1f,
          { { -40.0f, shiftAltMods }, { -40.0f, altMods } }, 0.2f },
        { "Alt may be let go once the drag runs", 0.1f, { { -20.0f, altMods }, { -40.0f, plainMods } }, 0.2f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        VaryFixture f (c.startRange);
        f.drag (altMods, c.steps);

        EXPECT_NEAR (f.range, c.expected, 1.0e-5f);
        EXPECT_NEAR (f.rangeProperty(), c.expected, 1.0e-5);
        EXPECT_DOUBLE_EQ (f.slider.getValue(), 0.5) << "a vary drag never turns the value";
        ASSERT_GE (f.log.size(), 3u);
        EXPECT_EQ (f.log.front(), "start");
        EXPECT_EQ (f.log.back(), "end");
        EXPECT_EQ (f.log.size(), c.steps.size() + 2) << "one set per drag step between start and end";
        EXPECT_FALSE (f.slider.isVaryDragging());
    }
}

TEST (VarySlider, PlainDragAndLateAltTurnOnlyTheValue)
{
    // Both runs press without Alt. In the second, Alt appears only on the drag events, and the
    // drag still turns the value, not the range.
    for (const int dragMods : { plainMods, altMods })
    {
        SCOPED_TRACE (dragMods == plainMods ? "plain drag" : "Alt pressed after the mouse went down");
        VaryFixture f (0.1f);
        f.drag (plainMods, { { -20.0f, dragMods }, { -60.0f, dragMods } });

        EXPECT_GT (f.slider.getValue(), 0.5) << "dragging up turns the value up";
        EXPECT_FLOAT_EQ (f.range, 0.1f);
        EXPECT_TRUE (f.log.empty());
        EXPECT_FALSE (f.slider.getProperties().contains (qm::props::varyRange));
    }
}

TEST (VarySlider, DisabledSliderStartsNoVaryDragButAltDoubleClickStillResets)
{
    VaryFixture f (0.3f);
    // The slider is disabled through its parent; the fixture never disables the slider itself.
    f.parent.setEnabled (false);

    f.drag (altMods, { { -40.0f, altMods } });
    EXPECT_FLOAT_EQ (f.range, 0.3f);
    EXPECT_TRUE (f.log.empty());

    f.slider.mouseDoubleClick (f.event (30.0f, altMods, 30.0f, 2));
    EXPECT_FLOAT_EQ (f.range, 0.0f);
    EXPECT_EQ (f.log, (std::vector<std::string> { "start", "set 0.000", "end" }));
}

TEST (VarySlider, AltDoubleClickResetsOnceWithOneStartAndEnd)
{
    VaryFixture f (0.3f);
    // A value reset of 0.25 is armed, so the test can show that an Alt double-click skips it and a
    // plain one uses it.
    f.slider.setDoubleClickReturnValue (true, 0.25);
    f.slider.mouseDoubleClick (f.event (30.0f, altMods, 30.0f, 2));

    EXPECT_FLOAT_EQ (f.range, 0.0f);
    EXPECT_DOUBLE_EQ (f.rangeProperty(), 0.0);
    EXPECT_EQ (f.log, (std::vector<std::string> { "start", "set 0.000", "end" }));
    EXPECT_DOUBLE_EQ (f.slider.getValue(), 0.5) << "the value's own reset is not triggered";

    f.slider.mouseDoubleClick (f.event (30.0f, plainMods, 30.0f, 2));
    EXPECT_DOUBLE_EQ (f.slider.getValue(), 0.25) << "a plain double-click returns the value";
}

TEST (VarySlider, WithoutRangeCallbacksAltGesturesArePlainSliderGestures)
{
    VaryFixture f (0.0f, false);
    f.drag (plainMods, { { -40.0f, altMods } });
    f.slider.mouseDoubleClick (f.event (30.0f, altMods, 30.0f, 2));
    // The refresh is run by hand rather than waiting for a timer, so the property and text are
    // checked synchronously.
    f.slider.timerCallback();

    EXPECT_FALSE (f.slider.getProperties().contains (qm::props::varyRange));
    EXPECT_EQ (f.slider.getVaryText(), juce::String::fromUTF8 ("Vary \xc2\xb1" "0 %"));
}

TEST (VarySlider, RefreshMirrorsRangeAndLiveDrawAndVaryTextIsUtf8)
{
    VaryFixture f (0.25f);
    float live = -0.5f;
    // The live getter is set after construction; the fixture installs only the range hooks.
    f.slider.getVaryLive = [&] { return live; };

    f.slider.timerCallback();
    EXPECT_DOUBLE_EQ (f.rangeProperty(), 0.25);
    EXPECT_DOUBLE_EQ ((double) f.slider.getProperties()[qm::props::varyLive], -0.5);
    EXPECT_EQ (f.slider.getVaryText(), juce::String::fromUTF8 ("Vary \xc2\xb1" "25 %"));
    EXPECT_EQ (f.slider.getVaryText().length(), 10) << "the plus-minus sign is one character";

    live = 0.75f;
    // 0.126 is 12.6 percent, which the text rounds to 13. The property keeps the float as read,
    // hence the comparison against (double) 0.126f.
    f.range = 0.126f;
    f.slider.timerCallback();
    EXPECT_DOUBLE_EQ (f.rangeProperty(), (double) 0.126f);
    EXPECT_DOUBLE_EQ ((double) f.slider.getProperties()[qm::props::varyLive], 0.75);
    EXPECT_EQ (f.slider.getVaryText(), juce::String::fromUTF8 ("Vary \xc2\xb1" "13 %"));
}

} // namespace
