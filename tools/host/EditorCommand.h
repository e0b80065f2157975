#pragma once

/*  The editor command: opens the hosted plug-in's editor in a real window on the X display, as a
    DAW does (JUCE's VST3 hosting embeds the plug-in's view), and runs a list of steps against it:
    screenshots, resizes as a user dragging the window's corner, clicks and drags through XTest,
    waits, closing and reopening. Every step reports on one line what it did and the sizes the
    window obtained.

    Steps, in order:
      shot=FILE.png   the window's pixels as the X server shows them
      size=WxH        ask for a window size; prints the size the plug-in's view accepted
      click=X,Y       a left click at window coordinates
      drag=X,Y,X2,Y2  press, move in steps, release
      wait=MS         run the message loop for MS milliseconds
      cpu=MS          the same, and print the share of one core, in percent, that the window's
                      work (the message thread), the audio thread, the process's other threads
                      and the X server took meanwhile:
                      "cpu ms=5000 window=2.10 audio=9.80 other=0.30 xserver=1.20"
      close | open    close the editor, open it again
      cycle=N         N times: close, open

    Threads: the message thread; with audio, a second thread plays the audio thread's part.
*/

#include "tools/host/PluginHost.h"

#include <ostream>

namespace halcyra_host
{

// Xlib threading and an error handler that reports instead of ending the process. Call before
// JUCE starts; false when there is no X display.
bool prepareX11();

juce::Result checkEditorStep (const juce::String& step);

// Runs the steps; with audio, the plug-in renders a held chord of eight notes in real time meanwhile.
juce::Result runEditorSteps (PluginHost& host, const juce::StringArray& steps, bool withAudio, std::ostream& out);

} // namespace halcyra_host
