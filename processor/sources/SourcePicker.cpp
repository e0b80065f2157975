/*
 * Chooses what the instrument plays, named by a string id: "none", "builtin:" with an index, or an
 * absolute file path. Each change bumps generation under idLock, and publishFor lets only the
 * request holding the newest generation reach the store, so a slow load that finishes late is
 * dropped. On the message thread apply sets the id and calls start, which publishes a cached
 * built-in at once and sends decoding or a first synthesis to the loader thread. Off the message
 * thread, request claims a pending id and either posts the work to the message thread or builds
 * the sample in place. Posted callbacks check the alive flag first, so none of them touches a
 * destroyed picker.
 */
#include "processor/sources/SourcePicker.h"

#include "processor/Compat.h"
#include "processor/sources/BuiltinSources.h"
#include "processor/sources/SampleLoader.h"
#include "processor/state/MessageThread.h"

#include <cstdlib>
#include <map>

namespace lumora
{

namespace
{
const juce::String noneId ("none");
const juce::String builtinPrefix ("builtin:");

// The file an id names when it may be played: an absolute path (one from another system names
// no file here) of an existing file with an audio extension. Otherwise an empty File.
juce::File playableFile (const juce::String& id)
{
    // A relative path, or one from another system, gives an empty File, which start treats as
    // missing.
    const auto file = juce::File::isAbsolutePath (id) ? juce::File (id) : juce::File();
    return file.existsAsFile() && SampleLibrary::hasAudioExtension (file) ? file : juce::File();
}
} // namespace

juce::String makeBuiltinId (int n)
{
    // For example, 3 gives "builtin:3".
    return builtinPrefix + juce::String (n);
}

bool isNoneSource (const juce::String& id)
{
    return id == noneId;
}

int builtinIndexFromId (const juce::String& id)
{
    // Any id with a colon is parsed, so callers test for the built-in prefix first. Text after the
    // colon goes through atoi and is clamped: "builtin:99" gives the last built-in, and
    // "builtin:x" gives 0.
    const int colon = id.indexOfChar (':');
    if (colon < 0)
        return 0;
    return juce::jlimit (0, kNumBuiltinSources - 1, std::atoi (id.toRawUTF8() + colon + 1));
}

SourcePicker::SourcePicker (BaseProcessor& owner) : processor (&owner)
{
    // Scanned here so that listSourceIds and step have the library files before any menu is
    // opened.
    library.scan();
    // The picker is not shared yet, so it may publish on whichever thread builds it: the
    // instrument must have its sound before the first block, so the fallback is synthesised
    // here (the host's thread) when no instance has needed it yet. From then on it is cached.
    renderBuiltinSource (fallbackBuiltin);
    // The fallback was rendered just above, so start takes the cached branch and publishes
    // synchronously.
    apply (makeBuiltinId (fallbackBuiltin));
}

SourcePicker::~SourcePicker()
{
    {
        // A loader job holds this mutex while it publishes, so once alive is false under it no job
        // can publish into this picker; a publish already underway finishes first. Clearing the
        // shared flag afterwards stops any posted callbacks.
        const std::lock_guard<std::mutex> guard (lifetime->mutex);
        lifetime->alive = false;
    }
    *alive = false;
}

juce::String SourcePicker::getCurrentId() const
{
    const juce::ScopedLock lock (idLock);
    return currentId;
}

juce::String SourcePicker::getIdToSave() const
{
    const juce::ScopedLock lock (idLock);
    // While an off-thread request is still the newest, its id is saved, so a state saved right
    // after a host sets a source keeps that source before the message thread catches up.
    return pendingGeneration == generation.load() ? pendingId : currentId;
}

void SourcePicker::post (std::function<void (SourcePicker&)> call)
{
    // Only a weak pointer to the flag is captured; the raw picker pointer is used only after the
    // flag is found alive.
    juce::MessageManager::callAsync ([picker = this, weak = std::weak_ptr<bool> (alive),
                                      call = std::move (call)]
                                     {
                                         if (auto flag = weak.lock(); flag != nullptr && *flag)
                                             call (*picker);
                                     });
}

void SourcePicker::choose (const juce::String& id)
{
    // Reposting keeps performUndoable and setInternal on the message thread.
    if (! onMessageThread())
        return post ([id] (SourcePicker& p) { p.choose (id); });

    // The same id is taken again only when its file was missing, which lets the user retry it.
    if (id != currentId || missing)
        processor->performUndoable ([this, id] { setInternal (id); });
}

void SourcePicker::step (int direction)
{
    // Unsigned subtraction keeps the interval right across a wrap of the millisecond counter.
    const auto now = juce::Time::getMillisecondCounter();
    if ((juce::uint32) (now - lastScanMs) > kRescanIntervalMs)
        rescan();

    const auto ids = listSourceIds();
    const int count = ids.size();
    // An id not in the list, such as "none", steps to the first entry going forward or the last
    // going back. With count = 5 and direction = -1: index 0 gives ((5 + 0 - 1) % 5 + 5) % 5 = 4.
    // The outer modulo keeps the result non-negative.
    int index = ids.indexOf (currentId);
    if (index < 0)
        index = direction > 0 ? -1 : 0;
    choose (ids[((count + index + direction) % count + count) % count]);
}

juce::StringArray SourcePicker::listSourceIds() const
{
    // Built-ins come first in index order and library files after them, so step walks through both
    // in that order.
    juce::StringArray ids;
    for (int n = 0; n < kNumBuiltinSources; ++n)
        ids.add (makeBuiltinId (n));
    for (const auto& file : library.files)
        ids.add (file);
    return ids;
}

void SourcePicker::clear()
{
    // Going through choose makes clearing undoable like any other change.
    choose (noneId);
}

void SourcePicker::rescan()
{
    library.scan();
    lastScanMs = juce::Time::getMillisecondCounter();
}

juce::File SourcePicker::getBrowseStartFolder() const
{
    if (library.folder.isDirectory())
        return library.folder;

    // A folder that does not exist would open at its parent with its name typed in as a file.
    auto folder = juce::File::getSpecialLocation (juce::File::userMusicDirectory);
    // The loop climbs from the music folder until it reaches a folder that exists, and it stops at
    // the root, whose parent is itself.
    while (! folder.isDirectory() && folder.getParentDirectory() != folder)
        folder = folder.getParentDirectory();
    return folder;
}

void SourcePicker::browse()
{
    // The chooser is held as a member so that it outlives this call while the dialog is open.
    fileChooser = std::make_unique<juce::FileChooser> ("Load source", getBrowseStartFolder(), SampleLibrary::kWildcards);
    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [this, weak = std::weak_ptr<bool> (alive)] (const juce::FileChooser& chooser)
                              {
                                  auto flag = weak.lock();
                                  if (flag == nullptr || ! *flag)
                                      return;
                                  const auto result = chooser.getResult();
                                  // A cancelled dialog gives an empty path.
                                  if (result.getFullPathName().isNotEmpty() && result.existsAsFile())
                                      choose (result.getFullPathName());
                              });
}

void SourcePicker::read (const juce::ValueTree& extra, const juce::Identifier& key)
{
    if (! extra.isValid())
        return;

    // A state without the key falls back to the built-in default.
    const auto id = extra.hasProperty (key) ? extra[key].toString() : makeBuiltinId (fallbackBuiltin);
    // Off the message thread the id is always requested, without comparing it to currentId; on
    // that thread the same id is applied again only when it was missing.
    if (! onMessageThread())
        request (id);
    else if (id != currentId || missing)
        apply (id);
}

void SourcePicker::setInternal (const juce::String& id)
{
    // This is the path an undo or redo takes, so it can arrive on either kind of thread.
    if (onMessageThread())
        apply (id);
    else
        request (id);
}

void SourcePicker::publishFor (int requestNumber, std::shared_ptr<SampleData> sample)
{
    // The generation check and the publish happen under the same lock that apply and
    // claimOffThread take to bump generation, so no newer request can start between the two.
    const juce::ScopedLock lock (idLock);
    if (generation.load() != requestNumber)
        return;
    store.publish (std::move (sample));
    publishedGeneration.store (requestNumber);
}

void SourcePicker::awaitRequestedSource (int timeoutMs) noexcept
{
    // Each generation is waited for at most once: a later call for the same stuck request returns
    // at once instead of sleeping again.
    const int newest = generation.load();
    if (! isRequestInFlight() || newest == awaitedGeneration)
        return;

    awaitedGeneration = newest;
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    // The signed difference keeps the deadline test right across a counter wrap; the loop polls
    // every millisecond.
    while (isRequestInFlight() && (juce::int32) (deadline - juce::Time::getMillisecondCounter()) > 0)
        juce::Thread::sleep (1);
    awaitedGeneration = generation.load();
}

SourcePicker::Made SourcePicker::makeNow (const juce::String& id, int fallback)
{
    // None gives an empty sample that is not marked missing. An unplayable or undecodable file
    // gives the fallback built-in with missing set.
    if (isNoneSource (id))
        return {};
    if (id.startsWith (builtinPrefix))
        return { renderBuiltinSource (builtinIndexFromId (id)), false };

    const auto file = playableFile (id);
    auto sample = file != juce::File() ? SampleLoader::decode (file) : nullptr;
    if (sample == nullptr)
        return { renderBuiltinSource (fallback), true };
    return { std::move (sample), false };
}

int SourcePicker::claimOffThread (const juce::String& id)
{
    const juce::ScopedLock lock (idLock);
    pendingId = id;
    // pendingGeneration matches generation until a newer change bumps it or takeOffThread clears
    // it, and getIdToSave relies on that match.
    pendingGeneration = ++generation;
    return pendingGeneration;
}

void SourcePicker::request (const juce::String& id)
{
    // The claim comes first so that getIdToSave reports the new id immediately.
    const int requestNumber = claimOffThread (id);

    // A block must not wait for a synthesis or a decoding: the audio thread leaves the request to
    // the message thread.
    if (processor->isAudioThread())
        return post ([id, requestNumber] (SourcePicker& p)
        {
            // Only the newest of a burst survives takeOffThread; start then runs on the message
            // thread, which may hand the work on to the loader thread.
            if (p.takeOffThread (id, requestNumber))
                p.start (id, requestNumber);
        });

    // A host's thread loading a state or choosing a program: the next block plays the new sample,
    // and the message thread only brings the id and the flags up to date.
    auto made = makeNow (id, fallbackBuiltin);
    const bool fileMissing = made.missing;
    // Published here so that the next block plays the new sample; the posted call then updates
    // currentId and the flags.
    publishFor (requestNumber, std::move (made.sample));
    post ([id, requestNumber, fileMissing] (SourcePicker& p) { p.finishOffThread (id, requestNumber, fileMissing); });
}

bool SourcePicker::takeOffThread (const juce::String& id, int requestNumber)
{
    // Of a burst of requests only the newest is taken: the others were superseded.
    const juce::ScopedLock lock (idLock);
    // A superseded request changes nothing.
    if (generation.load() != requestNumber)
        return false;
    currentId = id;
    // Clearing pendingGeneration makes getIdToSave fall back to currentId.
    pendingGeneration = 0;
    return true;
}

void SourcePicker::finishOffThread (const juce::String& id, int requestNumber, bool fileMissing)
{
    if (! takeOffThread (id, requestNumber))
        return;
    missing = fileMissing;
    loading = false;
    processor->sendChangeMessage();
}

void SourcePicker::loadOnLoaderThread (const juce::String& id, int requestNumber)
{
    // loading stays true until finishLoad, finishOffThread or a later start clears it.
    loading = true;
    SampleLoader::addJob ([picker = this, weak = std::weak_ptr<Lifetime> (lifetime),
                           weakAlive = std::weak_ptr<bool> (alive), id, fallback = fallbackBuiltin, requestNumber]
                          {
                              try
                              {
                                  // The sample is made before the mutex is taken, so only the
                                  // publish, and not the decode, blocks the destructor.
                                  auto made = makeNow (id, fallback);
                                  // When the lifetime is already gone the publish is skipped; the
                                  // posted call below is still guarded by the alive flag.
                                  if (auto life = weak.lock())
                                  {
                                      const std::lock_guard<std::mutex> guard (life->mutex);
                                      if (! life->alive)
                                          return;
                                      picker->publishFor (requestNumber, std::move (made.sample));
                                  }
                                  juce::MessageManager::callAsync ([picker, weakAlive, fileMissing = made.missing, requestNumber]
                                  {
                                      if (auto flag = weakAlive.lock(); flag != nullptr && *flag)
                                          picker->finishLoad (fileMissing, requestNumber);
                                  });
                              }
                              catch (...)
                              {
                                  // Nothing could be posted; the loader thread must go on.
                              }
                          });
}

void SourcePicker::apply (const juce::String& id)
{
    int requestNumber = 0;
    {
        const juce::ScopedLock lock (idLock);
        // The id and its generation change together under idLock, so a reader never sees one
        // without the other.
        currentId = id;
        requestNumber = ++generation;
    }
    start (id, requestNumber);
}

void SourcePicker::start (const juce::String& id, int requestNumber)
{
    // The flag is cleared on every start, and only the unplayable-file branch sets it again.
    missing = false;

    if (isNoneSource (id))
    {
        loading = false;
        // Publishing null means no source.
        publishFor (requestNumber, nullptr);
    }
    else if (id.startsWith (builtinPrefix))
    {
        const int n = builtinIndexFromId (id);
        // A built-in that is already cached is published synchronously, with no loader job.
        if (auto cached = cachedBuiltinSource (n))
        {
            loading = false;
            publishFor (requestNumber, std::move (cached));
        }
        else
        {
            // A first synthesis takes up to a tenth of a second: on this thread it would stall
            // the window, and hold up whatever the host queued behind it.
            loadOnLoaderThread (id, requestNumber);
        }
    }
    else if (playableFile (id) == juce::File())
    {
        // currentId keeps the file's id while the fallback plays, so choosing the same file again
        // retries it.
        missing = true;
        loading = false;
        // Cached since the constructor, so this never synthesises.
        publishFor (requestNumber, renderBuiltinSource (fallbackBuiltin));
    }
    else
    {
        loadOnLoaderThread (id, requestNumber);
    }

    // Listeners hear both the start, while loading may be true, and the later finish.
    processor->sendChangeMessage();
}

void SourcePicker::finishLoad (bool fileMissing, int requestNumber)
{
    // A stale completion is ignored; its sample was already refused by publishFor.
    if (requestNumber != generation.load())
        return;

    loading = false;
    missing = fileMissing;
    processor->sendChangeMessage();
}

juce::PopupMenu SourcePicker::buildMenu (const std::vector<juce::String>& files) const
{
    juce::PopupMenu builtin;
    // Built-in item ids are n + 1, which keeps 0, the id of a dismissed menu, unused.
    for (int n = 0; n < kNumBuiltinSources; ++n)
        builtin.addItem (n + 1,
                         juce::String (builtinSources[n].name) + "  (" + builtinSources[n].category + ")",
                         true, currentId == makeBuiltinId (n));

    // Files are grouped by their folder relative to the library, with submenus ordered by
    // ByteWiseLess; files directly in the library go under "Uncategorised".
    std::map<juce::String, juce::PopupMenu, ByteWiseLess> groups;
    const auto libraryPath = library.folder.getFullPathName();
    for (size_t k = 0; k < files.size(); ++k)
    {
        const juce::File file (files[k]);
        const auto parent = file.getParentDirectory();
        const auto group = parent.getFullPathName().equalsIgnoreCase (libraryPath)
                             ? juce::String ("Uncategorised")
                             : parent.getRelativePathFrom (library.folder);
        // The item id encodes the index into files, and handleMenuResult decodes it against the
        // same vector.
        groups[group].addItem (kMenuFirstFile + (int) k, file.getFileNameWithoutExtension(), true,
                               currentId == files[k]);
    }

    juce::PopupMenu menu;
    menu.addSectionHeader ("Source");
    menu.addSubMenu ("Built-in", builtin);
    for (auto& [name, items] : groups)
        menu.addSubMenu (name, items);
    // This disabled hint has id -1, which handleMenuResult ignores.
    if (files.empty())
        menu.addItem (-1, juce::String ("Library empty: add files to Documents/Quillmere/Library/")
                              + "Sampler Halcyra",
                      false);
    menu.addSeparator();
    menu.addItem (kMenuLoadFile, "Load file...");
    // Empty is disabled when nothing is loaded.
    menu.addItem (kMenuEmpty, "Empty", ! isNoneSource (currentId));
    menu.addItem (kMenuOpenFolder, "Open library folder");
    menu.addItem (kMenuRescan, "Rescan library");
    return menu;
}

void SourcePicker::handleMenuResult (int result, const std::vector<juce::String>& files,
                                     const std::function<void()>& onLoadFile)
{
    // Zero means the menu was dismissed.
    if (result <= 0)
        return;

    // The file range is bounds-checked against the vector the menu was built from.
    if (result <= kNumBuiltinSources)
        choose (makeBuiltinId (result - 1));
    else if (result >= kMenuFirstFile && (size_t) (result - kMenuFirstFile) < files.size())
        choose (files[(size_t) (result - kMenuFirstFile)]);
    else if (result == kMenuLoadFile)
    {
        if (onLoadFile)
            onLoadFile();
    }
    else if (result == kMenuOpenFolder)
    {
        // Created first so that opening the folder works before it exists.
        library.folder.createDirectory();
        compat::openFolderInFileBrowser (library.folder);
    }
    else if (result == kMenuRescan)
        rescan();
    else if (result == kMenuEmpty)
        clear();
}

void SourcePicker::showMenu (juce::Component& target, std::function<void()> onLoadFile)
{
    library.scan();
    // The file list is copied into the callback so that a rescan while the menu is open does not
    // shift the indices its items encode.
    auto files = library.files;
    auto menu = buildMenu (files);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&target).withDeletionCheck (target),
                        [this, weak = std::weak_ptr<bool> (alive), files = std::move (files),
                         onLoadFile = std::move (onLoadFile)] (int result)
                        {
                            // The menu result is ignored once the picker has been destroyed.
                            if (auto flag = weak.lock(); flag != nullptr && *flag)
                                handleMenuResult (result, files, onLoadFile);
                        });
}

} // namespace lumora
