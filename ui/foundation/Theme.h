#pragma once

/*  The interface's colours: the named theme colours every painter shares, the six-colour
    section palette, and the prettifier that turns ALL-CAPS names into titles.

    The theme colours are inline constants: read them in functions, not in the initialisers of
    other namespace-scope statics (their order of initialisation across files is not fixed).
    Threads: message thread (the palette is a function-level static, made on first use).
*/

#include <juce_graphics/juce_graphics.h>

namespace qm::theme
{

inline const juce::Colour background  { 0xff0c0d10 };  // window base; darkest readout shade
inline const juce::Colour text        { 0xfff3e7d8 };  // primary text, active icons
inline const juce::Colour textSoft    { 0xffd0bfa6 };  // resting labels and icons, text boxes
inline const juce::Colour textMuted   { 0xffa09689 };  // card titles, captions, secondary labels
inline const juce::Colour textDim     { 0xff6d665e };  // disabled icons, unlit badges, idle readouts
inline const juce::Colour helpText    { 0xffa29684 };  // help-bar text, badge disc and grip
inline const juce::Colour ink         { 0xff0b0c0f };  // dark lettering on light discs
inline const juce::Colour accent      { 0xffc9783f };  // fills, lit buttons, editing outlines, focus
inline const juce::Colour accentLight { 0xffe6a56e };  // glow lines and rims, highlights
inline const juce::Colour accentDeep  { 0xffb0602c };  // deep accent shades
inline const juce::Colour brand       { 0xffd9a679 };  // the maker's brand mark
inline const juce::Colour titleWarm   { 0xffcbb89f };  // card titles in their warm style
inline const juce::Colour line        { 0xff2d2e33 };  // hairlines and outlines
inline const juce::Colour control     { 0xff24252b };  // resting bodies of buttons and thumbs
inline const juce::Colour controlEdge { 0xff2a2b31 };  // control edges, rotary outline
inline const juce::Colour well        { 0xff0f1013 };  // sunken fields behind controls
inline const juce::Colour warmGrey    { 0xff6a5d50 };  // warm borders of controls

} // namespace qm::theme

namespace qm
{

// Palette entry ((index % 6) + 6) % 6: lavender, blue-green, green, amber, rose, sand.
juce::Colour sectionColour (int index);

// ALL-CAPS labels become titles ("FILTER LFO RATE" -> "Filter LFO Rate", known acronyms stay
// upper case); any other text comes back unchanged.
juce::String readableLabel (const juce::String& text);

} // namespace qm
