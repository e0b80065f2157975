// The X11 piece of ui/Compat.h, in a file of its own: JUCE's X11 declarations bring Xlib's macros
// (None, Bool, Status, ...) along, which must not reach the rest of the library.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "ui/Compat.h"

namespace qm::compat
{

void makeWindowManagerAtoms()
{
   #if JUCE_LINUX || JUCE_BSD
    auto* windowSystem = juce::XWindowSystem::getInstance();
    auto* display = windowSystem->getDisplay();
    if (display == nullptr)
        return;

    using Atoms = juce::XWindowSystemUtilities::Atoms;
    // Not const in JUCE's own object: it only hands it out as const.
    auto& atoms = const_cast<Atoms&> (windowSystem->getAtoms());

    const juce::XWindowSystemUtilities::ScopedXLock xLock;
    const auto make = [display] (Atom& atom, const char* name)
    {
        if (atom == None)
            atom = Atoms::getCreating (display, name);
    };
    make (atoms.protocols, "WM_PROTOCOLS");
    make (atoms.protocolList[Atoms::TAKE_FOCUS], "WM_TAKE_FOCUS");
    make (atoms.protocolList[Atoms::DELETE_WINDOW], "WM_DELETE_WINDOW");
    make (atoms.protocolList[Atoms::PING], "_NET_WM_PING");
    make (atoms.changeState, "WM_CHANGE_STATE");
    make (atoms.state, "WM_STATE");
    make (atoms.windowType, "_NET_WM_WINDOW_TYPE");
    make (atoms.windowState, "_NET_WM_STATE");
    make (atoms.windowStateHidden, "_NET_WM_STATE_HIDDEN");
   #endif
}

} // namespace qm::compat
