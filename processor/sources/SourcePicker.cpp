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
} // namespace

juce::String makeBuiltinId (int n)
{
    return builtinPrefix + juce::String (n);
}

bool isNoneSource (const juce::String& id)
{
    return id == noneId;
}

int builtinIndexFromId (const juce::String& id)
{
    const int colon = id.indexOfChar (':');
    if (colon < 0)
        return 0;
    return juce::jlimit (0, kNumBuiltinSources - 1, std::atoi (id.toRawUTF8() + colon + 1));
}

SourcePicker::SourcePicker (BaseProcessor& owner) : processor (&owner)
{
    library.scan();
    // The picker is not shared yet, so it may publish on whichever thread builds it: the
    // instrument must have its sound before the first block, so the fallback is synthesised
    // here (the host's thread) when no instance has needed it yet. From then on it is cached.
    renderBuiltinSource (fallbackBuiltin);
    apply (makeBuiltinId (fallbackBuiltin));
}

SourcePicker::~SourcePicker()
{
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
    return pendingTicket != 0 ? pendingId : currentId;
}

void SourcePicker::postApply (const juce::String& id)
{
    juce::uint32 ticket = 0;
    {
        const juce::ScopedLock lock (idLock);
        pendingId = id;
        if (++postCount == 0) // 0 means nothing pending
            ++postCount;
        ticket = postCount;
        pendingTicket = ticket;
    }
    post ([id, ticket] (SourcePicker& p)
    {
        {
            // Of a burst of posts only the newest applies: the others would be replaced at once.
            const juce::ScopedLock lock (p.idLock);
            if (p.pendingTicket != ticket)
                return;
            p.pendingTicket = 0;
        }
        p.apply (id);
    });
}

void SourcePicker::post (std::function<void (SourcePicker&)> call)
{
    juce::MessageManager::callAsync ([picker = this, weak = std::weak_ptr<bool> (alive),
                                      call = std::move (call)]
                                     {
                                         if (auto flag = weak.lock(); flag != nullptr && *flag)
                                             call (*picker);
                                     });
}

void SourcePicker::choose (const juce::String& id)
{
    if (! onMessageThread())
        return post ([id] (SourcePicker& p) { p.choose (id); });

    if (id != currentId || missing)
        processor->performUndoable ([this, id] { setInternal (id); });
}

void SourcePicker::step (int direction)
{
    const auto now = juce::Time::getMillisecondCounter();
    if ((juce::uint32) (now - lastScanMs) > kRescanIntervalMs)
        rescan();

    const auto ids = listSourceIds();
    const int count = ids.size();
    int index = ids.indexOf (currentId);
    if (index < 0)
        index = direction > 0 ? -1 : 0;
    choose (ids[((count + index + direction) % count + count) % count]);
}

juce::StringArray SourcePicker::listSourceIds() const
{
    juce::StringArray ids;
    for (int n = 0; n < kNumBuiltinSources; ++n)
        ids.add (makeBuiltinId (n));
    for (const auto& file : library.files)
        ids.add (file);
    return ids;
}

void SourcePicker::clear()
{
    choose (noneId);
}

void SourcePicker::rescan()
{
    library.scan();
    lastScanMs = juce::Time::getMillisecondCounter();
}

void SourcePicker::browse()
{
    const auto start = library.folder.isDirectory()
                         ? library.folder
                         : juce::File::getSpecialLocation (juce::File::userMusicDirectory);
    fileChooser = std::make_unique<juce::FileChooser> ("Load source", start, SampleLibrary::kWildcards);
    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [this, weak = std::weak_ptr<bool> (alive)] (const juce::FileChooser& chooser)
                              {
                                  auto flag = weak.lock();
                                  if (flag == nullptr || ! *flag)
                                      return;
                                  const auto result = chooser.getResult();
                                  if (result.getFullPathName().isNotEmpty() && result.existsAsFile())
                                      choose (result.getFullPathName());
                              });
}

void SourcePicker::read (const juce::ValueTree& extra, const juce::Identifier& key)
{
    if (! extra.isValid())
        return;

    const auto id = extra.hasProperty (key) ? extra[key].toString() : makeBuiltinId (fallbackBuiltin);
    if (onMessageThread())
    {
        if (id != currentId || missing)
            apply (id);
    }
    else
    {
        postApply (id);
    }
}

void SourcePicker::setInternal (const juce::String& id)
{
    if (onMessageThread())
        apply (id);
    else
        postApply (id);
}

void SourcePicker::publishFallback()
{
    // Cached since the constructor, so this never synthesises.
    store.publish (renderBuiltinSource (fallbackBuiltin));
}

void SourcePicker::loadOnLoaderThread (std::function<std::shared_ptr<SampleData>()> make)
{
    loading = true;
    SampleLoader::addJob ([picker = this, weak = std::weak_ptr<bool> (alive), make = std::move (make),
                           jobGeneration = generation]
                          {
                              try
                              {
                                  auto result = make();
                                  juce::MessageManager::callAsync (
                                      [picker, weak, result = std::move (result), jobGeneration]() mutable
                                      {
                                          if (auto flag = weak.lock(); flag != nullptr && *flag)
                                              picker->finishLoad (std::move (result), jobGeneration);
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
    {
        const juce::ScopedLock lock (idLock);
        currentId = id;
    }
    missing = false;
    ++generation;

    if (isNoneSource (id))
    {
        loading = false;
        store.publish (nullptr);
    }
    else if (id.startsWith (builtinPrefix))
    {
        const int n = builtinIndexFromId (id);
        if (auto cached = cachedBuiltinSource (n))
        {
            loading = false;
            store.publish (std::move (cached));
        }
        else
        {
            // A first synthesis takes up to a tenth of a second: on this thread it would stall
            // the window, and hold up whatever the host queued behind it.
            loadOnLoaderThread ([n] { return renderBuiltinSource (n); });
        }
    }
    else
    {
        // A relative path (or one from another system) names no file here.
        const auto file = juce::File::isAbsolutePath (id) ? juce::File (id) : juce::File();
        if (file == juce::File() || ! file.existsAsFile() || ! SampleLibrary::hasAudioExtension (file))
        {
            missing = true;
            loading = false;
            publishFallback();
        }
        else
        {
            loadOnLoaderThread ([file] { return SampleLoader::decode (file); });
        }
    }

    processor->sendChangeMessage();
}

void SourcePicker::finishLoad (std::shared_ptr<SampleData> result, int jobGeneration)
{
    if (jobGeneration != generation)
        return;

    loading = false;
    if (result != nullptr)
    {
        store.publish (std::move (result));
    }
    else
    {
        missing = true;
        publishFallback();
    }
    processor->sendChangeMessage();
}

juce::PopupMenu SourcePicker::buildMenu (const std::vector<juce::String>& files) const
{
    juce::PopupMenu builtin;
    for (int n = 0; n < kNumBuiltinSources; ++n)
        builtin.addItem (n + 1,
                         juce::String (builtinSources[n].name) + "  (" + builtinSources[n].category + ")",
                         true, currentId == makeBuiltinId (n));

    std::map<juce::String, juce::PopupMenu, ByteWiseLess> groups;
    const auto libraryPath = library.folder.getFullPathName();
    for (size_t k = 0; k < files.size(); ++k)
    {
        const juce::File file (files[k]);
        const auto parent = file.getParentDirectory();
        const auto group = parent.getFullPathName().equalsIgnoreCase (libraryPath)
                             ? juce::String ("Uncategorised")
                             : parent.getRelativePathFrom (library.folder);
        groups[group].addItem (kMenuFirstFile + (int) k, file.getFileNameWithoutExtension(), true,
                               currentId == files[k]);
    }

    juce::PopupMenu menu;
    menu.addSectionHeader ("Source");
    menu.addSubMenu ("Built-in", builtin);
    for (auto& [name, items] : groups)
        menu.addSubMenu (name, items);
    if (files.empty())
        menu.addItem (-1, juce::String ("Library empty: add files to Documents/Quillmere/Library/")
                              + "Sampler Halcyra",
                      false);
    menu.addSeparator();
    menu.addItem (kMenuLoadFile, "Load file...");
    menu.addItem (kMenuEmpty, "Empty", ! isNoneSource (currentId));
    menu.addItem (kMenuOpenFolder, "Open library folder");
    menu.addItem (kMenuRescan, "Rescan library");
    return menu;
}

void SourcePicker::handleMenuResult (int result, const std::vector<juce::String>& files,
                                     const std::function<void()>& onLoadFile)
{
    if (result <= 0)
        return;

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
    auto files = library.files;
    auto menu = buildMenu (files);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&target).withDeletionCheck (target),
                        [this, weak = std::weak_ptr<bool> (alive), files = std::move (files),
                         onLoadFile = std::move (onLoadFile)] (int result)
                        {
                            if (auto flag = weak.lock(); flag != nullptr && *flag)
                                handleMenuResult (result, files, onLoadFile);
                        });
}

} // namespace lumora
