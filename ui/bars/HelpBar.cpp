/*
 * Explains the component under the mouse in a strip. A timer calls refresh every intervalMs.
 * refresh finds the mouse source and passes the component under it, with the parent as owner, to
 * describe. describe builds a Help from help tags, tooltips, sliders, buttons or combo boxes, and
 * falls back to a keyword table for the explanation. show stores it and repaints only on change,
 * and paint lays out a badge, the name, the value and the text left to right.
 */
#include "ui/bars/HelpBar.h"

#include "ui/Compat.h"
#include "ui/foundation/ComponentProperties.h"
#include "ui/foundation/Fonts.h"
#include "ui/foundation/Theme.h"

#include <iterator>

namespace qm
{

namespace
{
// One table entry: a lower-case substring to look for in a title, and the explanation it gives.
struct Keyword
{
    const char* keyword;
    const char* text;
};

// In search order: the first keyword found in a lower-cased title explains it.
constexpr Keyword keywords[] = {
    { "pre-delay", "Time before the reverb starts" },
    { "predelay", "Time before the reverb starts" },
    { "pitch drift", "Slow random pitch drift" },
    { "pitch rand", "Random pitch variation" },
    { "key track", "How much the sound follows the played note" },
    { "keytrack", "How much the sound follows the played note" },
    { "random", "Random variation" },
    { "rev size", "Size of the reverb space" },
    { "rev damp", "High-frequency damping of the reverb" },
    { "rev width", "Stereo width of the reverb" },
    { "rev mix", "Amount of reverb" },
    { "reverb", "Amount of reverb" },
    { "delay time", "Delay time" },
    { "delay mix", "Amount of delay" },
    { "delay feedback", "How many delay repeats you hear" },
    { "feedback", "How much of the output is fed back: more repeats" },
    { "lfo depth", "How much the LFO moves its target" },
    { "lfo rate", "Speed of the LFO" },
    { "depth", "Amount of modulation" },
    { "rate", "Speed" },
    { "attack", "Time to fade in after a note starts" },
    { "decay", "Time to fall from the peak to the sustain level" },
    { "sustain", "Level held while the note is down" },
    { "release", "Time to fade out after the note ends" },
    { "hold", "Time the level is held before it falls" },
    { "cutoff", "Filter cutoff frequency" },
    { "resonance", "Filter resonance: emphasis around the cutoff" },
    { "reso", "Filter resonance: emphasis around the cutoff" },
    { "high-pass", "Removes frequencies below this point" },
    { "highpass", "Removes frequencies below this point" },
    { "low-pass", "Removes frequencies above this point" },
    { "lowpass", "Removes frequencies above this point" },
    { "lp / hp", "Filter: low-pass to the left, high-pass to the right" },
    { "low cut", "Removes low frequencies" },
    { "high cut", "Removes high frequencies" },
    { "filter", "Filter setting" },
    { "drive", "Saturation: adds harmonics and warmth" },
    { "saturation", "Saturation: adds harmonics and warmth" },
    { "crush", "Bit and sample-rate reduction" },
    { "bits", "Bit depth: fewer bits, rougher sound" },
    { "downsample", "Sample-rate reduction" },
    { "dry/wet", "Balance between the dry and processed signal" },
    { "dry / wet", "Balance between the dry and processed signal" },
    { "mix", "Balance between the dry and processed signal" },
    { "master", "Output level" },
    { "output", "Output level" },
    { "input", "Input level" },
    { "gain", "Level" },
    { "volume", "Level" },
    { "level", "Level" },
    { "pan", "Stereo position" },
    { "width", "Stereo width" },
    { "spread", "Stereo spread" },
    { "fine", "Fine tuning in cents" },
    { "octave", "Octave shift" },
    { "transpose", "Pitch shift in semitones" },
    { "pitch", "Pitch shift" },
    { "tune", "Tuning" },
    { "glide", "Time to slide from one note to the next" },
    { "velocity", "How much velocity changes the sound" },
    { "voices", "Maximum number of notes at once" },
    { "density", "How many grains or events per second" },
    { "size", "Size" },
    { "spray", "Random position offset" },
    { "position", "Playback position" },
    { "scan", "Speed of movement through the sample" },
    { "window", "Shape of each grain" },
    { "reverse", "Play backwards" },
    { "loop", "Repeat the playback" },
    { "sync", "Lock the timing to the host tempo" },
    { "division", "Timing as a note value" },
    { "div", "Timing as a note value" },
    { "duty", "How long the gate stays open in each step" },
    { "gate", "Rhythmic gate" },
    { "shutter", "Rhythmic cut of the sound" },
    { "tape", "Tape effect" },
    { "vinyl", "Vinyl noise and wear" },
    { "grain", "Granular effect" },
    { "chance", "Probability of the effect on each slice" },
    { "intensity", "Strength of the effect" },
    { "slices", "Number of slices" },
    { "smooth", "Smoothing between changes" },
    { "morph", "Blend between the sources" },
    { "freeze", "Hold the current sound" },
    { "mono", "Play one note at a time" },
    { "choke", "Pads in the same group cut each other off" },
    { "sensitiv", "Detection sensitivity" },
    { "threshold", "Level above which the effect reacts" },
    { "time", "Time" },
    { "amount", "Amount" },
};

// Pins the table's size, so adding or removing an entry fails the build until this count is
// updated.
static_assert (std::size (keywords) == 90);

// True for the owner itself as well as its descendants. The owner must be non-null, which describe
// checks first.
bool isInside (const juce::Component* c, const juce::Component* owner)
{
    return c == owner || owner->isParentOf (c);
}
} // namespace

HelpBar::HelpBar()
{
    // With clicks off for the bar and its children, the component beneath gets hit-tested instead,
    // so the bar never explains itself.
    setInterceptsMouseClicks (false, false);
    startTimer (intervalMs);
}

HelpBar::~HelpBar()
{
    stopTimer();
}

// Lower-cases the title, then takes the first entry in table order whose keyword appears in it.
juce::String HelpBar::keywordText (const juce::String& title)
{
    const auto lower = title.toLowerCase();

    const Keyword* found = nullptr;
    for (const auto& k : keywords)
    {
        if (lower.contains (k.keyword))
        {
            found = &k;
            break;
        }
    }

    // A keyword that sits inside a longer one ("hold" in "threshold") would otherwise shadow
    // it for good: when the longer one occurs too, it is the better explanation.
    for (bool moved = found != nullptr; moved;)
    {
        // Example "Threshold": the first pass stops at "hold", and this pass moves to "threshold".
        // The next pass finds no longer keyword containing "threshold" and stops. The loop ends
        // because each move strictly lengthens the keyword.
        moved = false;
        const juce::String shorter (found->keyword);
        for (const auto& k : keywords)
        {
            const juce::String candidate (k.keyword);
            if (candidate.length() > shorter.length() && candidate.contains (shorter) && lower.contains (candidate))
            {
                found = &k;
                moved = true;
                break;
            }
        }
    }

    // No match gives an empty string.
    return found != nullptr ? juce::String (found->text) : juce::String();
}

HelpBar::Help HelpBar::describe (juce::Component* underPointer, const juce::Component* owner)
{
    Help help;
    // Any null input or a component outside the owner gives empty help.
    if (owner == nullptr || underPointer == nullptr || ! isInside (underPointer, owner))
        return help;

    juce::Slider* slider = nullptr;
    // Walks up from the pointed component, stopping before the owner. It remembers the innermost
    // slider and stops at the first help tag or non-empty tooltip, so a slider above that point is
    // never seen.
    for (auto* c = underPointer; c != nullptr && c != owner; c = c->getParentComponent())
    {
        if (slider == nullptr)
            slider = dynamic_cast<juce::Slider*> (c);

        const auto& properties = c->getProperties();
        if (properties.contains (props::helpName))
        {
            help.name = properties[props::helpName].toString();
            help.text = properties[props::helpText].toString();
            break;
        }

        if (auto* client = dynamic_cast<juce::TooltipClient*> (c))
        {
            const auto tip = client->getTooltip();
            if (tip.isNotEmpty())
            {
                help.name = c->getName();
                // The name falls back from the component name to a button's text.
                if (help.name.isEmpty())
                    if (auto* button = dynamic_cast<const juce::Button*> (c))
                        help.name = button->getButtonText();

                help.text = tip;
                // A tooltip on a component with no name becomes the title itself, and the text is
                // left for the keyword lookup.
                if (help.name.isEmpty())
                    std::swap (help.name, help.text);
                break;
            }
        }
    }

    if (slider != nullptr)
    {
        if (help.name.isEmpty())
            help.name = slider->getName();
        // The value is formatted by the slider, just as it displays it.
        help.value = slider->getTextFromValue (slider->getValue());
    }

    // Runs only while no name was found. A combo box always supplies one ("Choice" at worst), but
    // a button with empty text and name lets the walk continue upward.
    for (auto* c = underPointer; help.name.isEmpty() && c != nullptr && c != owner; c = c->getParentComponent())
    {
        if (auto* button = dynamic_cast<const juce::Button*> (c))
        {
            help.name = button->getButtonText();
            if (help.name.isEmpty())
                help.name = button->getName();
        }
        else if (auto* box = dynamic_cast<const juce::ComboBox*> (c))
        {
            help.name = box->getName();
            if (help.name.isEmpty())
                help.name = "Choice";
            help.value = box->getText();
        }
    }

    // Applied to the name from whichever source it came, before the keyword lookup.
    help.name = readableLabel (help.name);

    // The keyword table fills the explanation only when neither tags nor a tooltip gave one.
    if (help.text.isEmpty() && help.name.isNotEmpty())
        help.text = keywordText (help.name);

    return help;
}

void HelpBar::refresh()
{
    auto& desktop = juce::Desktop::getInstance();
    const juce::MouseInputSource* source = nullptr;
    // Prefers the first real mouse over touch or pen sources, and falls back to source 0 when none
    // is a mouse.
    for (int i = 0; i < desktop.getNumMouseSources() && source == nullptr; ++i)
        if (auto* s = desktop.getMouseSource (i); s != nullptr && s->isMouse())
            source = s;
    if (source == nullptr)
        source = desktop.getMouseSource (0);

    auto* under = source != nullptr ? source->getComponentUnderMouse() : nullptr;
    // With no parent, the owner is null and the help is empty, so defaultText shows.
    show (describe (under, getParentComponent()));
}

bool HelpBar::show (const Help& help)
{
    // An unchanged result returns without repainting, so polling 20 times a second costs no
    // redraws.
    if (help == Help { name, text, value })
        return false;

    name = help.name;
    text = help.text;
    value = help.value;
    repaint();
    return true;
}

void HelpBar::timerCallback()
{
    refresh();
}

void HelpBar::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto s = scale;

    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 0x8c));
    g.setColour (theme::accentLight.withAlpha ((juce::uint8) 0x1f));
    // A top edge line at least 1 px thick.
    g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, w, juce::jmax (0.75f * s, 1.0f)));

    // The "i" badge is 14 units across, shrunk to 55% of the height on short bars and centred
    // vertically.
    const auto d = juce::jmin (14.0f * s, 0.55f * h);
    const juce::Rectangle<float> badge (14.0f * s, h / 2.0f - d / 2.0f, d, d);
    g.setColour (theme::helpText);
    g.fillEllipse (badge);
    g.setColour (theme::ink);
    g.setFont (makeFont (mediumTypeface(), 0.78f * d, juce::Font::bold));
    g.drawText ("i", badge, juce::Justification::centred, false);

    g.setColour (theme::helpText.withAlpha ((juce::uint8) 0x99));
    for (int i = 0; i < 3; ++i)
    {
        // Three diagonal grip lines in the bottom-right corner, reaching 5, 9 and 13 units from
        // it.
        const auto reach = (float) (4 * i + 5) * s;
        g.drawLine (w - reach, h - 3.0f * s, w - 3.0f * s, h - reach, juce::jmax (1.3f * s, 1.0f));
    }

    const auto left = 14.0f * s + d + 10.0f * s;
    // Text starts after the badge and a 10-unit gap; 28 units on the right are kept clear for the
    // grip, and the width never goes negative.
    const auto available = juce::jmax (juce::jmax (w - left, 0.0f) - 28.0f * s, 0.0f);
    const auto body = makeFont (regularTypeface(), juce::jmin (h / 2.0f, 12.5f * s));

    if (name.isEmpty())
    {
        g.setColour (theme::helpText);
        g.setFont (body);
        g.drawText (defaultText, juce::Rectangle<float> (left, 0.0f, available, h), juce::Justification::centredLeft, true);
        return;
    }

    const auto strong = makeFont (mediumTypeface(), body.getHeight(), juce::Font::bold);
    auto x = left;
    auto rest = available;
    // Hands out consecutive slices from the left, each capped at what remains, so later boxes
    // shrink to zero width instead of running past the grip.
    const auto take = [&] (float width)
    {
        width = juce::jmin (rest, width);
        const juce::Rectangle<float> box (x, 0.0f, width, h);
        x += width;
        rest -= width;
        return box;
    };

    g.setFont (strong);
    g.setColour (theme::accentLight);
    // Name and value get boxes fitted to their width plus 2 px without ellipsis; only the
    // explanation gets the remaining width and is shortened with an ellipsis.
    g.drawText (name, take (compat::getStringWidth (strong, name) + 2.0f), juce::Justification::centredLeft, false);
    take (10.0f * s);

    if (value.isNotEmpty())
    {
        g.setColour (theme::text);
        g.drawText (value, take (compat::getStringWidth (strong, value) + 2.0f), juce::Justification::centredLeft, false);
        take (12.0f * s);
    }

    g.setColour (theme::helpText);
    g.setFont (body);
    g.drawText (text, take (rest), juce::Justification::centredLeft, true);
}

} // namespace qm
