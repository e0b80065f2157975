#pragma once

/*  The header's preset control: the current preset's name (a button that opens the preset
    menu), previous and next, and save. The programs and the user's preset files form one list,
    built afresh for every step, menu and load, so files changed outside the editor are seen at
    once. The shown name follows the processor's change messages.

    Threads: message thread only. Menu and dialog results arrive later on the message thread and
    may find the bar gone; they check, and the bar dismisses its own menu and dialogs when it is
    destroyed.
*/

#include "processor/state/BaseProcessor.h"
#include "ui/buttons/IconButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace lumora
{

// One row of the preset list: a program (index 0 and up, no file) or a user preset file (-1).
struct PresetEntry
{
    juce::String name;
    int programIndex = -1;
    juce::File file;
};

class PresetBar : public juce::Component,
                  public juce::ChangeListener
{
public:
    // The button that shows the preset name; paints its text itself.
    class NameButton : public juce::Button
    {
    public:
        NameButton();
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

        bool layoutMode = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NameButton)
    };

    static constexpr int saveAsId = 10000;
    static constexpr int openFolderId = 10001;

    explicit PresetBar (lumora::BaseProcessor& processor);
    ~PresetBar() override;

    // Programs in program order, then the user presets (sorted by category, then name).
    std::vector<lumora::PresetEntry> collectEntries() const;

    // Loads a program or a user preset file (undoable in the processor); false when the file
    // could not be loaded.
    bool loadEntry (const lumora::PresetEntry& entry);

    // Previous (-1) or next (+1), wrapping at both ends. Entries that fail to load are passed
    // over in the same direction.
    void step (int delta);

    // The preset menu for a list: ids are list positions + 1, then saveAsId and openFolderId.
    juce::PopupMenu buildMenu (const std::vector<lumora::PresetEntry>& entries) const;

    // What a menu result does, with the list the menu was built from.
    void menuItemChosen (int id, const std::vector<lumora::PresetEntry>& entries);

    // The save dialog's result: 1 saves the texts of its "name" and "category" editors.
    void saveDialogFinished (int result);

    // Saves under the name and category (trimmed; empty or "User" is the folder itself). A
    // blank name saves nothing and returns true; a refused name or a failed write reports the
    // save's reason and returns false.
    bool savePreset (const juce::String& name, const juce::String& category);

    // Switches the bar and its name button to the centred layout look, once, and lays out.
    void useLayout();

    // Whether one of the bar's own popups (menu, save dialog, failure message) is showing.
    bool isMenuShowing() const noexcept { return menuShowing; }
    juce::AlertWindow* getOpenDialog() const noexcept { return dialog.get(); }

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void resized() override;

    // Shows a folder in the system's file browser; by default xdg-open with the folder as its
    // one argument, no shell between. Tests replace it.
    std::function<void (const juce::File&)> openFolder;

    // Tells the user why a save wrote nothing; by default a message over the editor (none while
    // the bar is not on screen). Tests replace it.
    std::function<void (const juce::String& reason)> reportSaveFailure;

    lumora::BaseProcessor& processor;
    bool layoutMode = false;
    qm::IconButton prevButton { "prev", qm::IconButton::chevronUp };
    qm::IconButton nextButton { "next", qm::IconButton::chevronDown };
    qm::IconButton saveButton { "save", qm::IconButton::save };
    NameButton nameButton;

private:
    void showMenu();
    void showSaveDialog();
    void showSaveFailure (const juce::String& reason);
    void openPresetFolder();
    void startFolderBrowser (const juce::File& folder);
    void closePopups();

    std::unique_ptr<juce::AlertWindow> dialog;
    std::unique_ptr<juce::ChildProcess> folderBrowser;
    bool menuShowing = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PresetBar)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBar)
};

} // namespace lumora
