#pragma once

/*  The strip along the bottom of the editor that explains whatever the pointer is over. Twenty
    times a second it looks at the component under the main mouse pointer and, when the title,
    value or explanation changed, repaints. With nothing to explain it shows `defaultText`. It
    never takes mouse clicks, so the component beneath it is the one explained.

    The lookup is a pure function of the component under the pointer and the bar's owner
    (describe), so it can be checked without a mouse.

    Threads: message thread only.
*/

#include <juce_gui_basics/juce_gui_basics.h>

namespace qm
{

class HelpBar : public juce::Component,
                private juce::Timer
{
public:
    // What the bar shows for one component under the pointer.
    struct Help
    {
        juce::String name, text, value;

        bool operator== (const Help& other) const { return name == other.name && text == other.text && value == other.value; }
        bool operator!= (const Help& other) const { return ! operator== (other); }
    };

    HelpBar();
    ~HelpBar() override;

    /*  The help for the component under the pointer, looked up in this order: help tags
        ("qmHelpName", "qmHelpText") on the way up, else a tooltip; the slider on the way up
        gives its value (and its name when nothing else did); else a button's text or a combo
        box's name and current text; then an ALL-CAPS title is made readable and a title
        without an explanation gets the keyword table's. Only components inside `owner` (never
        the owner itself) are inspected; a null pointer, a null owner or a component outside
        it gives empty help.
    */
    static Help describe (juce::Component* underPointer, const juce::Component* owner);

    // The keyword table's explanation for a title, or empty. Where a matching keyword is part
    // of a longer matching one ("hold" in "threshold"), the longer one wins.
    static juce::String keywordText (const juce::String& title);

    // The lookup for the pointer as it is now: describe() of what is under JUCE's main mouse
    // source, with the parent as the owner, then show().
    void refresh();

    // Takes the help and repaints, only when something in it changed; returns whether it did.
    bool show (const Help& help);

    void paint (juce::Graphics& g) override;

    juce::String defaultText;
    juce::String name, text, value;
    float scale = 1.0f;

    static constexpr int intervalMs = 50;

private:
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HelpBar)
};

} // namespace qm
