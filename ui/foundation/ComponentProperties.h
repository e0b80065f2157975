#pragma once

/*  The tags widgets carry in their component properties. Writers and readers never call each
    other; an absent key always means the default. The key texts are fixed. Like the theme
    colours, the identifiers are inline constants: use them in functions, not in the
    initialisers of other namespace-scope statics.

    Threads: message thread only, like all component access.
*/

#include <juce_gui_basics/juce_gui_basics.h>

namespace qm::props
{

inline const juce::Identifier helpName      { "qmHelpName" };       // string: help-bar title
inline const juce::Identifier helpText      { "qmHelpText" };       // string: help-bar text
inline const juce::Identifier onDark        { "qmOnDark" };         // bool: this subtree sits on dark
inline const juce::Identifier darkTop       { "qmDarkTop" };        // int px: dark band at the top
inline const juce::Identifier knobRole      { "qmKnobRole" };       // int 0..2: knob size class
inline const juce::Identifier varyRange     { "qmVaryRange" };      // double 0..0.5: vary depth
inline const juce::Identifier varyLive      { "qmVaryLive" };       // double: latest vary draw
inline const juce::Identifier arcColour     { "arcColour" };        // int ARGB: value-arc colour
inline const juce::Identifier compactChoice { "qmCompactChoice" };  // bool: in a row of choices
inline const juce::Identifier parameterID   { "qmParameterID" };    // string: the parameter edited
inline const juce::Identifier parameterIDs  { "qmParameterIDs" };   // array of strings
inline const juce::Identifier layoutCell    { "qmLayoutCell" };     // string: the layout cell
inline const juce::Identifier secondaryView { "qmSecondaryView" };  // bool, written, never read
inline const juce::Identifier choiceValue   { "qmChoiceValue" };    // int, written, never read
inline const juce::Identifier boxed         { "qmBoxed" };          // bool, written, never read

} // namespace qm::props

namespace qm
{

// Sets the help-bar title and text; empty texts still count (the keys are present). No repaint.
void setHelp (juce::Component& component, const juce::String& name, const juce::String& text);

// Marks the component and everything inside it as sitting on a dark ground, and repaints it.
void markOnDark (juce::Component& component);

/*  Whether the component sits on a dark ground: the nearest component on the way up (itself
    first) with "qmOnDark" decides by that value; an ancestor with "qmDarkTop" decides by
    whether the component's bottom edge lies within that many pixels (plus one) of the
    ancestor's top. Null, or no key on the way up: false.
*/
bool isOnDark (const juce::Component* component);

} // namespace qm
