#pragma once

/*  Stand-ins for what the JUCE version we build against (7.0.5) lacks, and mends of its faults.
    Each stand-in mirrors the newer JUCE facility of the same name closely enough that moving up
    means replacing `qm::compat::X` by `juce::X` and deleting the piece; each mend says what it
    mends. Nothing else in ui/ works around a JUCE version.

    Threads: message thread only, like the JUCE classes they stand in for.
*/

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qm::compat
{

/*  Newer JUCE's juce::FontOptions: a description of a font that a juce::Font is made from.
    Converts implicitly to juce::Font, so `juce::Font font (options)` and `g.setFont (options)`
    read as they do there. A typeface given here is kept (the font draws with that face, its
    own weight and slant); style flags apply only to a font looked up by name.
*/
class FontOptions
{
public:
    FontOptions() = default;
    explicit FontOptions (float fontHeight);
    FontOptions (float fontHeight, int styleFlags);
    FontOptions (const juce::String& typefaceName, float fontHeight, int styleFlags);
    FontOptions (const juce::String& typefaceName, const juce::String& typefaceStyle, float fontHeight);
    explicit FontOptions (const juce::Typeface::Ptr& typeface);

    [[nodiscard]] FontOptions withName (const juce::String& x) const         { auto o = *this; o.name = x; return o; }
    [[nodiscard]] FontOptions withStyle (const juce::String& x) const        { auto o = *this; o.style = x; return o; }
    [[nodiscard]] FontOptions withStyleFlags (int x) const                   { auto o = *this; o.styleFlags = x; return o; }
    [[nodiscard]] FontOptions withTypeface (juce::Typeface::Ptr x) const     { auto o = *this; o.typeface = std::move (x); return o; }
    [[nodiscard]] FontOptions withHeight (float x) const                     { auto o = *this; o.height = x; o.pointHeight = -1.0f; return o; }
    [[nodiscard]] FontOptions withPointHeight (float x) const                { auto o = *this; o.pointHeight = x; o.height = -1.0f; return o; }
    [[nodiscard]] FontOptions withKerningFactor (float x) const              { auto o = *this; o.kerning = x; return o; }
    [[nodiscard]] FontOptions withHorizontalScale (float x) const            { auto o = *this; o.horizontalScale = x; return o; }
    [[nodiscard]] FontOptions withUnderline (bool x = true) const            { auto o = *this; o.underline = x; return o; }

    const juce::String& getName() const noexcept                { return name; }
    const juce::String& getStyle() const noexcept               { return style; }
    int getStyleFlags() const noexcept                          { return styleFlags; }
    juce::Typeface::Ptr getTypeface() const noexcept            { return typeface; }
    float getHeight() const noexcept                            { return height; }
    float getPointHeight() const noexcept                       { return pointHeight; }
    float getKerningFactor() const noexcept                     { return kerning; }
    float getHorizontalScale() const noexcept                   { return horizontalScale; }
    bool getUnderline() const noexcept                          { return underline; }

    operator juce::Font() const;

private:
    juce::String name, style;
    int styleFlags = juce::Font::plain;
    juce::Typeface::Ptr typeface;
    float height = -1.0f, pointHeight = -1.0f;
    float kerning = 0.0f, horizontalScale = 1.0f;
    bool underline = false;
};

/*  Newer JUCE's juce::TimedCallback: a timer that calls a function instead of a virtual.
    Stops itself on destruction.
*/
class TimedCallback final : private juce::Timer
{
public:
    TimedCallback() = default;
    explicit TimedCallback (std::function<void()> callbackIn) : callback (std::move (callbackIn)) {}
    ~TimedCallback() noexcept override { stopTimer(); }

    using juce::Timer::startTimer;
    using juce::Timer::startTimerHz;
    using juce::Timer::stopTimer;
    using juce::Timer::isTimerRunning;
    using juce::Timer::getTimerInterval;

    std::function<void()> callback;

private:
    void timerCallback() override { if (callback) callback(); }

    JUCE_DECLARE_NON_COPYABLE (TimedCallback)
};

/*  Newer JUCE's juce::VBlankAttachment with a time stamp: calls the function at each display
    refresh of the screen the component is on, with the refresh time in seconds. 7.0.5's
    attachment gives no time stamp, so the high-resolution clock is read when it fires. Nothing
    fires while the component has no window peer.
*/
class VBlankAttachment final
{
public:
    VBlankAttachment() = default;
    VBlankAttachment (juce::Component* component, std::function<void (double timestampSeconds)> callback);

    bool isEmpty() { return attachment.isEmpty(); }

private:
    juce::VBlankAttachment attachment;

    JUCE_DECLARE_NON_COPYABLE (VBlankAttachment)
};

// Newer JUCE's static juce::GlyphArrangement::getStringWidth: the width of the bounding box,
// whitespace included, of the text laid out as one line in the font.
float getStringWidth (const juce::Font& font, const juce::String& text);

/*  A font file on disk and the face in it (a collection holds several), as fontconfig names it.
    An empty file means none.
*/
struct FaceFile
{
    juce::File file;
    int index = 0;
};

// What a face is like, so that a face standing in for it can be chosen to match.
struct FaceTraits
{
    int weight = 400;        // the OpenType weight class, 100 to 900
    bool italic = false;
    bool monospaced = false;
};

// Names the installed face to draw a character with that a face of these traits lacks.
using FallbackFinder = std::function<FaceFile (juce::juce_wchar, const FaceTraits&)>;

/*  The installed face fontconfig prefers for the character, a sans-serif (or monospaced) face of
    the weight and slant as near as it has; empty when no installed face has the character.
*/
FaceFile findSystemFace (juce::juce_wchar character, const FaceTraits& traits);

/*  juce::Typeface::createSystemTypefaceFor on bytes, refusing what is not an sfnt font file
    (TrueType 00010000 or "true", "OTTO", "ttcf") or what FreeType cannot open: 7.0.5 crashes
    on any bytes FreeType refuses. Null when refused or when the platform makes no face of them.

    7.0.5 draws a character the face lacks as the face's empty box, where newer JUCE draws it in
    an installed face that has it. The face made here does the same: each such character is drawn
    from the face the finder names, at the same em size, and stays the box when the finder names
    none or the face it names lacks the character too. Characters the face has are its own glyphs,
    unchanged, and only the first use of a character asks the finder.
*/
juce::Typeface::Ptr createTypefaceFromMemory (const void* data, size_t size,
                                              const FallbackFinder& fallback = findSystemFace);

// True when the bytes start with one of the sfnt signatures above.
bool hasFontSignature (const void* data, size_t size) noexcept;

/*  A mend of 7.0.5's X11 layer rather than a newer facility: call before the first window is put
    on the desktop (the editors do it as they are made); harmless to call again, and it does
    nothing where there is no X display.

    When JUCE opens its display it looks up the window-manager atoms (WM_PROTOCOLS, WM_STATE,
    _NET_WM_STATE and six more) only if some client has made them already. On a display that no
    window manager or toolkit has used they stay None, and every window JUCE then makes sends
    requests with atom None, which the X server refuses: a host whose X error handler is Xlib's
    default (not JUCE's, which hides them) dies of the first. This makes those atoms on JUCE's
    own connection, which keeps them alive for as long as JUCE uses them (a server forgets the
    atoms made on connections that have all closed).
*/
void makeWindowManagerAtoms();

} // namespace qm::compat
