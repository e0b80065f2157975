// The instrument as a DAW sees it through JUCE's VST3 hosting: description, buses, programs and
// the 93 parameters with their ids, ranges, defaults and texts.

#include "HostTestSupport.h"

#include <cmath>
#include <limits>
#include <vector>

namespace
{

using halcyra_host::PluginHost;

// Decides which range and text checks EveryParameterHasItsDefaultRangeAndText runs for a row.
enum class Kind { real, choice, toggle, integer };

// A centre that lies in no range: the parameter is linear.
const float linear = std::numeric_limits<float>::quiet_NaN();

// One expected parameter as the host should show it: plain range, plain default, skew and default
// text.
struct Row
{
    juce::String id;
    juce::String name;
    Kind kind;
    // Plain values in the parameter's own unit; for choices they are indexes, so def 0 is the
    // first choice.
    float min = 0.0f, max = 1.0f, def = 0.0f;
    float centre = linear;      // skew centre; outside (min, max) means linear
    juce::String defaultText;
    juce::StringArray choices;  // for choices
};

Row real (const juce::String& id, const juce::String& name, float min, float max, float def, float centre,
          const juce::String& text)
{
    // The choice list stays empty for real-valued parameters.
    return { id, name, Kind::real, min, max, def, centre, text, {} };
}

Row toggle (const juce::String& id, const juce::String& name, bool on)
{
    // A toggle's default text is derived from its default, so the table states only on or off.
    return { id, name, Kind::toggle, 0.0f, 1.0f, on ? 1.0f : 0.0f, linear, on ? "On" : "Off", {} };
}

Row choice (const juce::String& id, const juce::String& name, const juce::StringArray& choices)
{
    // The range runs over choice indexes, so max is one less than the count (Mode: 3 choices, max
    // 2); the default is always the first choice.
    return { id, name, Kind::choice, 0.0f, (float) (choices.size() - 1), 0.0f, linear, choices[0], choices };
}

Row integer (const juce::String& id, const juce::String& name, float min, float max, float def,
             const juce::String& text)
{
    // Integers are always linear here.
    return { id, name, Kind::integer, min, max, def, linear, text, {} };
}

// Per-head defaults as plain values, each paired with the text the host must show for it.
struct HeadDefaults
{
    bool on;
    float pos; const char* posText;
    float loop; const char* loopText;
    float pitch; const char* pitchText;
    float level; const char* levelText;
    bool rev;
    float pan; const char* panText;
};

// Row n - 1 holds head n's defaults; heads 5 and 6 start switched off.
const HeadDefaults headDefaults[6] = {
    { true,  10, "10.0 %", 3.1f, "3.10 s",   0, "0.00 st",  80, "80.0 %", false, -15, "-15.0 %" },
    { true,  35, "35.0 %", 2.3f, "2.30 s",   0, "0.00 st",  70, "70.0 %", false,  60, "60.0 %" },
    { true,  55, "55.0 %", 4.7f, "4.70 s",  12, "12.0 st",  55, "55.0 %", false, -60, "-60.0 %" },
    { true,  75, "75.0 %", 1.9f, "1.90 s",   0, "0.00 st",  60, "60.0 %", true,   30, "30.0 %" },
    { false, 20, "20.0 %", 0.6f, "0.60 s",   7, "7.00 st",  50, "50.0 %", false, -90, "-90.0 %" },
    { false, 50, "50.0 %", 5.3f, "5.30 s", -12, "-12.0 st", 60, "60.0 %", false,  90, "90.0 %" },
};

// The product's parameters in the order the host sees them.
std::vector<Row> productParameters()
{
    // Row order is checked against host parameter indexes, so a row must not move.
    std::vector<Row> rows;
    rows.push_back (choice ("mode", "Mode", { "Tape", "Constellation", "Memory" }));

    // First per-head block: six parameters for each of six heads, 36 rows.
    for (int n = 1; n <= 6; ++n)
    {
        const auto& d = headDefaults[n - 1];
        const auto id = "h" + juce::String (n);
        const auto name = "Head " + juce::String (n) + " ";
        rows.push_back (toggle (id + "on", name + "On", d.on));
        rows.push_back (real (id + "pos", name + "Position", 0, 100, d.pos, linear, d.posText));
        // Loop is skewed with its centre at 2 s inside 0.05 to 20 s.
        rows.push_back (real (id + "loop", name + "Loop", 0.05f, 20, d.loop, 2, d.loopText));
        rows.push_back (real (id + "pitch", name + "Pitch", -24, 24, d.pitch, linear, d.pitchText));
        rows.push_back (real (id + "level", name + "Level", 0, 100, d.level, linear, d.levelText));
        rows.push_back (toggle (id + "rev", name + "Reverse", d.rev));
    }

    // Twenty global parameters; together with Mode and both 36-row head blocks that makes 93.
    rows.push_back (real ("drift", "Drift", 0, 100, 30, linear, "30.0 %"));
    rows.push_back (real ("travel", "Travel", -100, 100, 0, linear, "0.00 %"));
    rows.push_back (real ("wow", "Wow", 0, 100, 20, linear, "20.0 %"));
    rows.push_back (real ("blend", "Blend", 0, 100, 35, linear, "35.0 %"));
    rows.push_back (choice ("key", "Key", { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" }));
    rows.push_back (choice ("scale", "Scale", { "Major", "Minor", "Dorian", "Lydian", "Mixolydian", "Pentatonic",
                                                "Minor Pent", "Whole Tone", "Chromatic" }));
    rows.push_back (real ("wander", "Wander", 0, 100, 20, linear, "20.0 %"));
    rows.push_back (real ("feedback", "Feedback", 0, 100, 35, linear, "35.0 %"));
    rows.push_back (real ("erode", "Erode", 0, 100, 30, linear, "30.0 %"));
    rows.push_back (real ("attack", "Attack", 0.005f, 10, 0.8f, 1, "0.80 s"));
    rows.push_back (real ("release", "Release", 0.05f, 20, 3, 3, "3.00 s"));
    rows.push_back (real ("velsens", "Velocity", 0, 100, 50, linear, "50.0 %"));
    rows.push_back (real ("tune", "Tune", -12, 12, 0, linear, "0.00 st"));
    rows.push_back (integer ("root", "Root", 36, 84, 60, "C4"));
    rows.push_back (integer ("seed", "Seed", 0, 999, 0, "Free"));
    rows.push_back (real ("spread", "Spread", 0, 100, 70, linear, "70.0 %"));
    rows.push_back (real ("tone", "Tone", 0, 100, 80, linear, "80.0 %"));
    rows.push_back (real ("space", "Space", 0, 100, 30, linear, "30.0 %"));
    rows.push_back (real ("size", "Size", 0, 100, 60, linear, "60.0 %"));
    rows.push_back (real ("volume", "Volume", -36, 6, 0, linear, "0.00 dB"));

    // Second per-head block, placed after Volume, so each head's parameters are split across two
    // separate runs of indexes.
    for (int n = 1; n <= 6; ++n)
    {
        const auto& d = headDefaults[n - 1];
        const auto id = "h" + juce::String (n);
        const auto name = "Head " + juce::String (n) + " ";
        rows.push_back (real (id + "speed", name + "Speed", 0.25f, 4, 1, 1, "1.00 x"));
        rows.push_back (real (id + "travel", name + "Travel", -100, 100, 0, linear, "0.00 %"));
        rows.push_back (real (id + "drift", name + "Drift", 0, 200, 100, linear, "100 %"));
        rows.push_back (real (id + "pan", name + "Pan", -100, 100, d.pan, linear, d.panText));
        rows.push_back (real (id + "blend", name + "Blend", 0, 200, 100, linear, "100 %"));
        // Tone is skewed with its centre at 2500 Hz inside 400 to 20000 Hz, and defaults to the
        // top of the range.
        rows.push_back (real (id + "tone", name + "Tone", 400, 20000, 20000, 2500, "20.00 kHz"));
    }
    return rows;
}

// Any comparison with NaN is false, so rows left at the linear centre are never skewed.
bool isSkewed (const Row& r) { return r.min < r.centre && r.centre < r.max; }

// Where a plain value sits in the normalised range, by the skew rule of the parameter helpers.
double normalisedOf (const Row& r, double plain)
{
    // Linear position in the range, from 0 at min to 1 at max.
    const double proportion = (plain - r.min) / ((double) r.max - r.min);
    if (! isSkewed (r))
        return proportion;
    // The exponent is chosen so the centre maps to 0.5. For tone, (2500 - 400) / 19600 = 0.107
    // gives a skew of about 0.31, and normalised 0.25 maps back to 400 + 0.25^(1/0.31) × 19600,
    // which is about 625 Hz.
    const double skew = std::log (0.5) / std::log (((double) r.centre - r.min) / ((double) r.max - r.min));
    return std::pow (proportion, skew);
}

// No members are added; every test uses the base fixture's hosted instance.
class ProductParametersHostTest : public halcyra_test::HostedPluginTest {};

TEST_F (ProductParametersHostTest, DescribesTheInstrumentAsADawSeesIt)
{
    // These fields are read from the description of the loaded plug-in.
    const auto& d = host().description();
    EXPECT_EQ (d.name, "Orvane Halcyra");
    EXPECT_EQ (d.manufacturerName, "Orvane Audio");
    EXPECT_TRUE (d.category.contains ("Instrument")) << d.category;
    EXPECT_EQ (d.version, "1.0.0");
    EXPECT_TRUE (d.isInstrument);

    const auto outputs = host().buses (false);
    ASSERT_EQ (outputs.size(), 1u);
    EXPECT_EQ (outputs[0].name, "Output");
    EXPECT_EQ (outputs[0].numChannels, 2);
    // An instrument with one stereo output and no input bus.
    EXPECT_TRUE (host().buses (true).empty());

    EXPECT_TRUE (host().acceptsMidi());
    EXPECT_FALSE (host().producesMidi());
    EXPECT_DOUBLE_EQ (host().tailSeconds(), 20.0);

    // The wrapper shows a program list only when there is more than one program; "Init" comes first.
    if (host().numPrograms() > 0)
    {
        // Every program must have a non-empty name, not only the first.
        const auto names = host().programNames();
        EXPECT_EQ (names[0], "Init");
        for (const auto& name : names)
            EXPECT_TRUE (name.isNotEmpty());
    }
}

TEST_F (ProductParametersHostTest, ExposesExactlyTheProductParametersInOrder)
{
    const auto rows = productParameters();
    // Guards the table itself, before any comparison with the host.
    ASSERT_EQ (rows.size(), 93u);

    // The wrapper's own parameters (bypass, program, MIDI controllers) carry no id of ours.
    std::vector<halcyra_host::ParameterInfo> ours;
    // Host order is kept, so ours[i] is compared with rows[i] by position.
    for (const auto& p : host().parameters())
        if (p.id.isNotEmpty())
            ours.push_back (p);
    ASSERT_EQ (ours.size(), rows.size());

    for (size_t i = 0; i < rows.size(); ++i)
    {
        SCOPED_TRACE (rows[i].id.toStdString());
        EXPECT_EQ (ours[i].id, rows[i].id);
        // Equality with i for every row requires our parameters to occupy host indexes 0 to 92,
        // ahead of the wrapper's own.
        EXPECT_EQ (ours[i].index, (int) i);
        // The host id must be the one derived from the string id.
        EXPECT_EQ (ours[i].hostId, PluginHost::hostIdFor (rows[i].id));
        EXPECT_EQ (ours[i].name, rows[i].name);
    }
}

TEST_F (ProductParametersHostTest, EveryParameterHasItsDefaultRangeAndText)
{
    for (const auto& row : productParameters())
    {
        SCOPED_TRACE (row.id.toStdString());
        // Parameters are looked up by string id, so a missing id fails here before any text check.
        auto& p = param (row.id);

        // 1024 is the maximum text length requested from the parameter.
        EXPECT_EQ (p.getText (p.getDefaultValue(), 1024), row.defaultText);
        // Checks the current value as well as the declared default.
        EXPECT_EQ (p.getText (p.getValue(), 1024), row.defaultText) << "a fresh instance sits at its default";
        // Compares in normalised units through the same skew rule; for example, release's default
        // of 3 s is also its centre and must sit at 0.5.
        EXPECT_NEAR (p.getDefaultValue(), normalisedOf (row, row.def), 1.0e-4);

        switch (row.kind)
        {
            case Kind::real:
                // The range ends and the skew centre, typed in, land where the range puts them.
                EXPECT_NEAR (p.getValueForText (juce::String (row.min)), 0.0, 1.0e-4);
                EXPECT_NEAR (p.getValueForText (juce::String (row.max)), 1.0, 1.0e-4);
                if (isSkewed (row))
                {
                    EXPECT_NEAR (p.getValueForText (juce::String (row.centre)), 0.5, 1.0e-4);
                }
                break;

            case Kind::choice:
                // Choice i sits at i / (count - 1): for Mode, 0, 0.5 and 1.
                for (int i = 0; i < row.choices.size(); ++i)
                    EXPECT_EQ (p.getText ((float) i / (float) (row.choices.size() - 1), 1024), row.choices[i]);
                break;

            case Kind::toggle:
                EXPECT_EQ (p.getText (0.0f, 1024), "Off");
                EXPECT_EQ (p.getText (1.0f, 1024), "On");
                break;

            case Kind::integer:
                // Only the top end is typed in; the integer's default text is already checked
                // above.
                EXPECT_NEAR (p.getValueForText (juce::String ((int) row.max)), 1.0, 1.0e-4);
                break;
        }
    }
}

TEST_F (ProductParametersHostTest, ShowsTextsAtOtherValues)
{
    struct Case { const char* id; float normalised; const char* text; };
    // Worked values: volume at 0.5 is -36 + 0.5 × 42 = -15 dB, travel at 0.25 is -50 %, root at
    // 0.25 is 36 + 12 = 48, shown as C3, and h2loop at 0.5 is its 2 s centre.
    const Case cases[] = {
        { "volume", 0.0f, "-36.0 dB" },  { "volume", 1.0f, "6.00 dB" },  { "volume", 0.5f, "-15.0 dB" },
        { "h1tone", 0.5f, "2.50 kHz" },  { "h1tone", 0.0f, "400 Hz" },   { "h3tone", 0.25f, "625 Hz" },
        { "travel", 0.0f, "-100 %" },    { "travel", 0.25f, "-50.0 %" }, { "drift", 1.0f, "100 %" },
        { "release", 1.0f, "20.0 s" },   { "h2loop", 0.5f, "2.00 s" },   { "h4speed", 1.0f, "4.00 x" },
        { "root", 0.0f, "C2" },          { "root", 1.0f, "C6" },         { "root", 0.25f, "C3" },
        { "seed", 1.0f, "999" },         { "seed", 17.0f / 999.0f, "17" },
        { "mode", 0.5f, "Constellation" }, { "mode", 1.0f, "Memory" },
    };

    // Each failure names the id and the normalised value.
    for (const auto& c : cases)
        EXPECT_EQ (host().textAt (c.id, c.normalised), c.text) << c.id << " at " << c.normalised;
}

// Every text the host shows, typed back into the host, lands where it shows that text again.
TEST_F (ProductParametersHostTest, EveryTextShownReadsBackAsItself)
{
    for (const auto& row : productParameters())
    {
        auto& p = param (row.id);
        // Covers both ends, round points and the uneven 0.37.
        for (const float at : { 0.0f, 0.1f, 0.25f, 0.37f, 0.5f, 0.75f, 0.9f, 1.0f })
        {
            const auto shown = p.getText (at, 1024);
            // Only the text has to repeat; the value read back may differ from the one shown.
            EXPECT_EQ (p.getText (p.getValueForText (shown), 1024), shown) << row.id << " at " << at;
        }
    }
}

// Forms a user types into a host's field and the text each lands on. A number is in the
// parameter's own unit, frequencies also in kHz, Root also a note name; choices and switches read
// in any letter case; a text without a number, or a non-finite one, reads as 0; the range clamps.
TEST_F (ProductParametersHostTest, ReadsTypedFormsAsTheTextTheyLandOn)
{
    struct Case { const char* id; const char* typed; const char* lands; };
    // More worked forms: 523.7 Hz shows as 524 Hz, 151.314 as 151 % and 99.94 as 99.9 %; "2.5k" on
    // drift lands on 2.50 %, and "1e38k" overflows a float and so lands on tone's 400 Hz minimum.
    const Case cases[] = {
        { "volume", "-6", "-6.00 dB" },           { "volume", "  -6 dB", "-6.00 dB" },   { "drift", "42.5 %", "42.5 %" },
        { "drift", "250", "100 %" },              { "travel", "-1000", "-100 %" },       { "drift", "2.5k", "2.50 %" },
        { "h1tone", "2500", "2.50 kHz" },         { "h1tone", "2500 Hz", "2.50 kHz" },   { "h1tone", "2.5 kHz", "2.50 kHz" },
        { "h2tone", "8.16kHz", "8.16 kHz" },      { "h3tone", "2.5k", "2.50 kHz" },      { "h4tone", "20 KHZ", "20.00 kHz" },
        { "h5tone", "1.5 K", "1.50 kHz" },        { "h6tone", "523.7 hz", "524 Hz" },    { "h1tone", "2.5 Hz", "400 Hz" },
        { "h1tone", "30k", "20.00 kHz" },         { "h1drift", "151.314", "151 %" },    { "h2blend", "199.6 %", "200 %" },
        { "h3drift", "99.94", "99.9 %" },
        { "root", "C4", "C4" },                   { "root", "c#3", "C#3" },              { "root", "Db5", "C#5" },
        { "root", "DB5", "C#5" },                 { "root", "bb2", "A#2" },              { "root", "B#3", "C4" },
        { "root", "Cb4", "B3" },                  { "root", " F#4 ", "F#4" },            { "root", "C-1", "C2" },
        { "root", "G9", "C6" },                   { "root", "62", "D4" },                { "root", "100", "C6" },
        { "root", "C", "C2" },                    { "root", "loud", "C2" },              { "root", "", "C2" },
        { "seed", "17", "17" },                   { "seed", "Free", "Free" },            { "seed", "free", "Free" },
        { "seed", "1500", "999" },
        { "mode", "memory", "Memory" },           { "mode", " CONSTELLATION ", "Constellation" }, { "mode", "Tapes", "Tape" },
        { "mode", "2", "Tape" },                  { "key", "f#", "F#" },                 { "scale", "lydian", "Lydian" },
        { "scale", "MINOR PENT", "Minor Pent" },  { "h1on", "off", "Off" },              { "h5on", "ON", "On" },
        { "volume", "loud", "0.00 dB" },          { "volume", "", "0.00 dB" },           { "volume", "nan", "0.00 dB" },
        { "volume", "inf", "0.00 dB" },           { "volume", "-inf", "0.00 dB" },       { "travel", "nan", "0.00 %" },
        { "drift", "inf", "0.00 %" },             { "h2tone", "nan", "400 Hz" },         { "h3tone", "1e38k", "400 Hz" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " \"" + c.typed + "\"");
        auto& p = param (c.id);
        const float v = p.getValueForText (c.typed);
        // A non-finite normalised value stops the case before any text is compared.
        ASSERT_TRUE (std::isfinite (v));
        EXPECT_EQ (p.getText (v, 1024), c.lands);
    }
}

TEST_F (ProductParametersHostTest, SettingsSurviveAStateRoundTrip)
{
    // With the @ prefix the value is normalised (mode at 1 is Memory); without it the text is read
    // in the parameter's unit.
    ASSERT_TRUE (host().applySetting ("volume=-6").wasOk());
    ASSERT_TRUE (host().applySetting ("mode=@1").wasOk());
    ASSERT_TRUE (host().applySetting ("h5on=On").wasOk());
    EXPECT_EQ (param ("volume").getText (param ("volume").getValue(), 1024), "-6.00 dB");

    // Both the saved block and its XML are taken while the three settings are changed.
    const auto saved = host().getState();
    auto tree = host().pluginStateXml();
    ASSERT_NE (tree, nullptr);
    // The plug-in state's root element is named PARAMS.
    EXPECT_EQ (tree->getTagName(), "PARAMS");

    // Every value is moved away from what was saved, so the restore is observable.
    ASSERT_TRUE (host().applySetting ("volume=0").wasOk());
    ASSERT_TRUE (host().applySetting ("mode=@0").wasOk());
    ASSERT_TRUE (host().applySetting ("h5on=@0").wasOk());
    // Restoring the saved block must bring all three settings back.
    ASSERT_TRUE (host().setState (saved).wasOk());

    EXPECT_EQ (host().textAt ("volume", param ("volume").getValue()), "-6.00 dB");
    EXPECT_EQ (host().textAt ("mode", param ("mode").getValue()), "Memory");
    EXPECT_EQ (host().textAt ("h5on", param ("h5on").getValue()), "On");

    // The failing settings are an unknown id, a setting with no value, and a normalised value
    // above 1; after them, a block that is not a state must be refused.
    EXPECT_TRUE (host().applySetting ("nosuch=1").failed());
    EXPECT_TRUE (host().applySetting ("volume").failed());
    EXPECT_TRUE (host().applySetting ("volume=@1.5").failed());
    EXPECT_TRUE (host().setState (juce::MemoryBlock ("junk", 4)).failed());
}

} // namespace
