/*
 * The header's preset control. collectEntries rebuilds the list of programs and user preset files
 * for each step, menu and load; menu ids and step positions are indices into that list. One menu
 * flag, one owned dialog and one child process are the shared state. Asynchronous menu and dialog
 * callbacks hold weak references and compare the dialog pointer before acting. closePopups runs
 * before a new save dialog and on destruction, so at most one bar-owned dialog is live. resized
 * has two arrangements, switched by useLayout.
 */
#include "editor/bars/PresetBar.h"

#include "processor/state/UserPresets.h"
#include "ui/foundation/ComponentProperties.h"
#include "ui/foundation/Fonts.h"
#include "ui/foundation/Theme.h"

#include <map>

namespace lumora
{

PresetBar::NameButton::NameButton() : juce::Button ("preset") {}

void PresetBar::NameButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const auto h = (float) getHeight();
    // Worked sizes: in layout mode h = 44 gives 12.5 * 2 = 25; otherwise h = 20 gives 11.2, and h
    // = 52 gives 13.5 * 2 = 27.
    const float height = layoutMode ? 12.5f * h / 22.0f
                                    : juce::jmin (0.56f * h, 13.5f) * juce::jmax (1.0f, h / 26.0f);
    g.setColour (highlighted ? juce::Colours::white : qm::theme::text);
    g.setFont (qm::makeFont (qm::mediumTypeface(), height, juce::Font::bold));
    // Long names are squeezed horizontally down to 0.8 of their width before being cut short, on
    // one line.
    g.drawFittedText (getButtonText(), getLocalBounds(), juce::Justification::centred, 1, 0.8f);
}

PresetBar::PresetBar (lumora::BaseProcessor& p) : processor (p)
{
    // The default hooks are set here so tests can overwrite them after construction.
    openFolder = [this] (const juce::File& folder) { startFolderBrowser (folder); };
    reportSaveFailure = [this] (const juce::String& reason) { showSaveFailure (reason); };

    addAndMakeVisible (prevButton);
    addAndMakeVisible (nextButton);
    addAndMakeVisible (saveButton);
    addAndMakeVisible (nameButton);

    prevButton.onClick = [this] { step (-1); };
    nextButton.onClick = [this] { step (+1); };
    nameButton.onClick = [this] { showMenu(); };
    saveButton.onClick = [this] { showSaveDialog(); };

    qm::setHelp (nameButton, "Preset", "Click to browse factory and user presets");
    qm::setHelp (prevButton, "Previous preset", {});
    qm::setHelp (nextButton, "Next preset", {});
    qm::setHelp (saveButton, "Save preset", "Save the current sound as a user preset");

    processor.addChangeListener (this);
    // Shows the current name at once instead of waiting for the first change message.
    changeListenerCallback (nullptr);
}

PresetBar::~PresetBar()
{
    processor.removeChangeListener (this);
    closePopups();
    if (folderBrowser != nullptr)
        folderBrowser->isRunning(); // reaps a browser launcher that has finished
}

void PresetBar::closePopups()
{
    // The results of a dismissed menu or dialog still arrive, later: their callbacks hold weak
    // references and find this bar gone.
    if (menuShowing)
        juce::PopupMenu::dismissAllActiveMenus();
    menuShowing = false;

    if (dialog != nullptr)
    {
        // After the reset below the modal callback's pointer no longer matches dialog, so the late
        // result is ignored.
        dialog->exitModalState (0);
        dialog.reset();
    }
}

std::vector<PresetEntry> PresetBar::collectEntries() const
{
    std::vector<PresetEntry> entries;
    // Programs take list positions 0 to count - 1 and keep their program index; user presets
    // follow with -1 and their file.
    const int programCount = processor.getNumPrograms();
    for (int i = 0; i < programCount; ++i)
        entries.push_back ({ processor.getProgramName (i), i, {} });

    for (const auto& preset : listUserPresets())
        entries.push_back ({ preset.name, -1, preset.file });
    return entries;
}

bool PresetBar::loadEntry (const PresetEntry& entry)
{
    if (entry.programIndex >= 0)
    {
        // Setting a program counts as success; only file loads can report failure.
        processor.setCurrentProgram (entry.programIndex);
        return true;
    }
    return processor.loadUserPreset (entry.file);
}

void PresetBar::step (int delta)
{
    const auto entries = collectEntries();
    const int count = (int) entries.size();
    if (count == 0)
        return;

    const auto current = processor.getPresetName();
    // If the current name matches no entry, position stays 0, so next loads entry 1 and previous
    // loads the last one. With duplicate names the first match wins.
    int position = 0;
    for (int i = 0; i < count; ++i)
    {
        if (entries[(size_t) i].name == current)
        {
            position = i;
            break;
        }
    }

    // An entry that fails to load would leave the name, and so the next step's start, where it
    // was: go on past it in the same direction, at most once round the list.
    for (int tries = 1; tries <= count; ++tries)
    {
        // The added count keeps the index in range when delta is -1, because % keeps the sign of
        // the left operand: position 0, count 5, tries 1 gives ((-1 % 5) + 5) % 5 = 4.
        const int index = (((position + tries * delta) % count) + count) % count;
        if (loadEntry (entries[(size_t) index]))
            return;
    }
}

juce::PopupMenu PresetBar::buildMenu (const std::vector<PresetEntry>& entries) const
{
    const auto current = processor.getPresetName();

    juce::PopupMenu factory;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].programIndex >= 0)
            factory.addItem ((int) i + 1, entries[i].name, true, entries[i].name == current);

    std::map<juce::String, juce::PopupMenu, ByteWiseLess> categories;
    // User items are matched to list positions by file; a file listed now but absent from entries
    // gets no item, so an id always maps back to the list that menuItemChosen receives.
    for (const auto& preset : listUserPresets())
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].programIndex < 0 && entries[i].file == preset.file)
                categories[preset.category].addItem ((int) i + 1, preset.name, true, preset.name == current);

    juce::PopupMenu menu;
    menu.addSectionHeader ("Factory");
    menu.addSubMenu ("Factory", factory);
    if (! categories.empty())
    {
        menu.addSectionHeader ("User");
        for (auto& [category, submenu] : categories)
            menu.addSubMenu (category, submenu);
    }
    menu.addSeparator();
    menu.addItem (saveAsId, "Save as...");
    menu.addItem (openFolderId, "Open preset folder");
    return menu;
}

void PresetBar::showMenu()
{
    auto entries = collectEntries();
    auto menu = buildMenu (entries);
    // JUCE 7 draws menus with the default look-and-feel unless told otherwise.
    menu.setLookAndFeel (&getLookAndFeel());
    // Set before the menu opens; the callback clears it, and closePopups uses it to decide whether
    // to dismiss.
    menuShowing = true;

    juce::WeakReference<PresetBar> weak (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&nameButton),
                        [weak, entries = std::move (entries)] (int id)
                        {
                            if (auto* bar = weak.get())
                            {
                                bar->menuShowing = false;
                                bar->menuItemChosen (id, entries);
                            }
                        });
}

void PresetBar::menuItemChosen (int id, const std::vector<PresetEntry>& entries)
{
    // Id 0 (dismissed) matches no branch and does nothing.
    if (id == saveAsId)
        showSaveDialog();
    else if (id == openFolderId)
        openPresetFolder();
    else if (id >= 1 && id <= (int) entries.size())
        loadEntry (entries[(size_t) id - 1]);
}

void PresetBar::openPresetFolder()
{
    const auto folder = getUserPresetFolder();
    // Creates the folder on first use; gives up silently if it neither exists nor can be made.
    if (! folder.isDirectory() && ! folder.createDirectory().wasOk())
        return;
    if (folder.isDirectory() && openFolder != nullptr)
        openFolder (folder);
}

void PresetBar::startFolderBrowser (const juce::File& folder)
{
    if (folderBrowser != nullptr)
        folderBrowser->isRunning(); // reaps the one before
    folderBrowser = std::make_unique<juce::ChildProcess>();
    // No shell is involved: the folder path is passed as its own argument. When start fails the
    // object is dropped, so nothing later polls a process that never ran.
    if (! folderBrowser->start (juce::StringArray { "xdg-open", folder.getFullPathName() }, 0))
        folderBrowser.reset();
}

namespace
{
// A dialog above the plug-in's window: X11 window managers otherwise may stack it beneath the
// host's window, where its modal state blocks the editor unseen.
std::unique_ptr<juce::AlertWindow> makeDialog (juce::Component& owner, const juce::String& title,
                                               const juce::String& message)
{
    // The top-level component is passed as the dialog's associated component, so the dialog
    // relates to the editor's window rather than to this bar.
    auto* editor = owner.getTopLevelComponent();
    auto window = std::make_unique<juce::AlertWindow> (title, message, juce::MessageBoxIconType::NoIcon, editor);
    window->setLookAndFeel (&owner.getLookAndFeel());
    window->setAlwaysOnTop (true);
    return window;
}
} // namespace

void PresetBar::showSaveDialog()
{
    // Closing first replaces any earlier dialog; that dialog's callback then finds a different
    // pointer and does nothing.
    closePopups();
    dialog = makeDialog (*this, "Save preset", "Name and category");
    dialog->addTextEditor ("name", processor.getPresetName(), "Name");
    dialog->addTextEditor ("category", "User", "Category");
    dialog->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    juce::WeakReference<PresetBar> weak (this);
    auto* window = dialog.get();
    // The last argument keeps JUCE from deleting the window on dismissal; the unique_ptr in dialog
    // owns it.
    dialog->enterModalState (true, juce::ModalCallbackFunction::create ([weak, window] (int result)
    {
        // Only the dialog still held answers: a dialog closed by the bar, or replaced, is gone.
        if (auto* bar = weak.get())
            if (bar->dialog.get() == window)
                bar->saveDialogFinished (result);
    }), false);
}

void PresetBar::saveDialogFinished (int result)
{
    // Taking the window out of dialog first destroys it when this function returns on any path,
    // and leaves dialog free for the failure message that savePreset may open.
    const std::unique_ptr<juce::AlertWindow> closing = std::move (dialog);
    // Cancel, Escape and the 0 sent by closePopups all land here without saving.
    if (result != 1 || closing == nullptr || closing->getTextEditor ("name") == nullptr)
        return;

    const auto name = closing->getTextEditorContents ("name");
    const auto category = closing->getTextEditorContents ("category");
    savePreset (name, category);
}

bool PresetBar::savePreset (const juce::String& name, const juce::String& category)
{
    // A blank name counts as success, so no failure message is shown.
    if (name.trim().isEmpty())
        return true;
    const auto result = processor.saveUserPreset (name, category);
    if (result)
        return true;
    if (reportSaveFailure != nullptr)
        reportSaveFailure (result.error);
    return false;
}

void PresetBar::showSaveFailure (const juce::String& reason)
{
    if (! isShowing())
        return; // no window to show it over

    dialog = makeDialog (*this, "Save preset", reason);
    dialog->addButton ("OK", 0, juce::KeyPress (juce::KeyPress::returnKey));

    juce::WeakReference<PresetBar> weak (this);
    auto* window = dialog.get();
    dialog->enterModalState (true, juce::ModalCallbackFunction::create ([weak, window] (int)
    {
        if (auto* bar = weak.get())
            if (bar->dialog.get() == window)
                bar->dialog.reset();
    }), false);
}

void PresetBar::useLayout()
{
    // There is no way back to the classic arrangement.
    layoutMode = true;
    nameButton.layoutMode = true;
    resized();
}

void PresetBar::changeListenerCallback (juce::ChangeBroadcaster*)
{
    nameButton.setButtonText (processor.getPresetName());
    // In layout mode the centred group's width follows the name's text, so each new name needs a
    // fresh layout.
    if (layoutMode)
        resized();
    nameButton.repaint();
}

void PresetBar::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    if (! layoutMode)
    {
        // Classic arrangement, taken from the right edge. With w = 300 and h = 24: save at 276 (24
        // wide), gap 8, next at 252 (16), prev at 236 (16), gap 6, and the name fills 0 to 230.
        // jmin lets a narrow bar shrink buttons to zero instead of going negative.
        int x = w;
        const auto takeFromRight = [&x] (int wanted)
        {
            const int width = juce::jmin (wanted, x);
            x -= width;
            return width;
        };

        const int saveWidth = takeFromRight (h);
        saveButton.setBounds (x, 0, saveWidth, h);
        takeFromRight (h / 3);
        const int nextWidth = takeFromRight (2 * h / 3);
        nextButton.setBounds (x, 0, nextWidth, h);
        const int prevWidth = takeFromRight (2 * h / 3);
        prevButton.setBounds (x, 0, prevWidth, h);
        takeFromRight (h / 4);
        nameButton.setBounds (0, 0, x, h);
        return;
    }

    const float u = (float) h / 22.0f;
    const auto font = qm::makeFont (qm::mediumTypeface(), 12.5f * u, juce::Font::bold);
    // The name's width is its measured text plus 16 units of padding, with one unit per 22 pixels
    // of height.
    const int nameWidth = juce::roundToInt (font.getStringWidthFloat (nameButton.getButtonText()) + 16.0f * u);
    const int group = juce::jmin (w, nameWidth + 3 * h + h / 4);

    int rest = group;
    const auto take = [&rest] (int wanted)
    {
        const int width = juce::jmin (wanted, rest);
        rest -= width;
        return width;
    };
    // Widths are taken in this order, so in a narrow bar prev and save keep their size longest and
    // the name, taking what is left, shrinks first. With h = 22 and text 84 wide: group 171, prev
    // 22, save 22, gap 5, next 22, name 100.
    const int prevWidth = take (h);
    const int saveWidth = take (h);
    const int gap = take (h / 4);
    const int nextWidth = take (h);

    // Placed left to right as prev, name, next, gap, save, centred in the bar.
    int x = (w - group) / 2;
    prevButton.setBounds (x, 0, prevWidth, h);
    x += prevWidth;
    nameButton.setBounds (x, 0, rest, h);
    x += rest;
    nextButton.setBounds (x, 0, nextWidth, h);
    x += nextWidth + gap;
    saveButton.setBounds (x, 0, saveWidth, h);
}

} // namespace lumora
